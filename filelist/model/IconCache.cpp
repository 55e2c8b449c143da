/*
 * Reads an icon theme cache held in memory, whose words are big-endian 32-bit values and whose
 * offsets point into the same buffer. The constructor checks the version and collects the
 * directory list, marking the cache valid only when every directory name can be read. lists() then
 * looks a name up in the hash table, and answers true whenever the cache is invalid or a table or
 * chain looks damaged.
 */
#include "IconCache_p.h"

namespace platform::detail {

namespace {

constexpr quint32 NoOffset = 0xFFFFFFFF; // the end of a chain

} // namespace

IconCache::IconCache(const QByteArray &data)
    : m_data(data)
{
    const quint32 size = quint32(m_data.size());
    if (size < 12 || read32(0) != 0x0001'0000) // major 1, minor 0
        return;
    // Tables lie on 4-byte boundaries; a cache with one elsewhere is damaged.
    const quint32 listOffset = read32(8);
    // size is at least 12 here, so size - 4 cannot wrap, and the count word must fit inside the
    // data.
    if (listOffset > size - 4 || listOffset % 4 != 0)
        return;
    const quint32 count = read32(listOffset);
    // Each directory offset takes 4 bytes after the count word, so a count too large for the rest
    // of the data is refused.
    if (count > (size - listOffset - 4) / 4)
        return;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray name = string(read32(listOffset + 4 + 4 * i));
        if (name.isEmpty())
            return;
        m_directories << name;
    }
    m_valid = true;
}

quint32 IconCache::read32(quint32 offset) const
{
    const auto *p = reinterpret_cast<const uchar *>(m_data.constData()) + offset;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

QByteArray IconCache::string(quint32 offset) const
{
    if (offset >= quint32(m_data.size()))
        return {};
    const qsizetype end = m_data.indexOf('\0', offset);
    return end < 0 ? QByteArray() : m_data.mid(offset, end - offset);
}

quint32 IconCache::hash(const QByteArray &name)
{
    quint32 hash = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Bytes above 0x7F are sign-extended, so they add negative values.
        const quint32 c = quint32(qint32(static_cast<signed char>(name.at(i))));
        // Amounts to hash * 31 + c after the first byte, so "ab" gives 97, then 97 * 31 + 98 =
        // 3105.
        hash = i == 0 ? c : (hash << 5) - hash + c;
    }
    return hash;
}

bool IconCache::lists(const QByteArray &name) const
{
    if (!m_valid)
        return true;
    // A hash table: buckets holding chains of icons.
    const quint32 size = quint32(m_data.size());
    const quint32 hashOffset = read32(4);
    if (hashOffset > size - 4 || hashOffset % 4 != 0)
        return true;
    const quint32 buckets = read32(hashOffset);
    if (buckets == 0 || buckets > (size - hashOffset - 4) / 4)
        return true;
    quint32 icon = read32(hashOffset + 4 + 4 * (hash(name) % buckets));
    // An icon takes 12 bytes: a chain longer than the file could hold loops.
    for (quint32 steps = 0; icon != NoOffset; ++steps) {
        // The 12-byte bound keeps both the next-link word and the name offset at icon + 4 inside
        // the data.
        if (icon > size - 12 || icon % 4 != 0 || steps > size / 12)
            return true;
        if (string(read32(icon + 4)) == name)
            return true;
        icon = read32(icon);
    }
    return false;
}

} // namespace platform::detail
