#include "SubItemTexts_p.h"

#include <algorithm>

namespace platform::detail {

SubItemTexts::SubItemTexts()
{
    m_texts.emplace_back(); // text 0
}

SubItemTexts::~SubItemTexts() = default;

const QString &SubItemTexts::at(const Range &range, int index) const
{
    if (index < 0 || index >= range.count)
        return m_texts.front();
    return m_texts[number(range.first + quint32(index))];
}

void SubItemTexts::append(Range &range, const QString &text)
{
    if (range.count == MaxCount)
        return;
    if (range.count == range.capacity)
        reserve(range, std::min(MaxCount, std::max(4, 2 * int(range.capacity))));
    number(range.first + range.count) = textNumber(text);
    ++range.count;
}

void SubItemTexts::reserve(Range &range, int count)
{
    count = std::min(count, MaxCount);
    if (count <= range.capacity)
        return;
    // A range that ends where the free numbers begin grows in place.
    const bool last = range.capacity > 0 && range.first + range.capacity == m_used && m_used % ChunkSize != 0;
    if (last && range.first % ChunkSize + quint32(count) <= ChunkSize) {
        m_used = range.first + quint32(count);
        range.capacity = quint16(count);
        return;
    }
    const quint32 first = allocate(count);
    for (quint32 i = 0; i < range.count; ++i)
        number(first + i) = number(range.first + i);
    range.first = first;
    range.capacity = quint16(count);
}

quint32 SubItemTexts::allocate(int count)
{
    const quint32 inChunk = m_used % ChunkSize;
    if (m_used == quint32(m_chunks.size()) * ChunkSize || inChunk + quint32(count) > ChunkSize) {
        // The last chunk's tail is too short: it stays unused.
        m_used = quint32(m_chunks.size()) * ChunkSize;
        // Not cleared: only the numbers written are ever read, and pages
        // never written cost no memory.
        m_chunks.emplace_back(new quint32[ChunkSize]);
    }
    const quint32 first = m_used;
    m_used += quint32(count);
    return first;
}

quint32 SubItemTexts::keep(const QString &text)
{
    m_texts.push_back(text);
    return quint32(m_texts.size() - 1);
}

quint32 SubItemTexts::textNumber(const QString &text)
{
    if (text.isNull())
        return 0;
    // A string nobody else holds cannot be one already kept here.
    if (!text.data_ptr().isShared())
        return keep(text);
    const QChar *data = text.constData();
    auto &recent = m_recent[(quintptr(data) >> 4) % m_recent.size()];
    if (recent.first == data && m_texts[recent.second].size() == text.size())
        return recent.second;
    quint32 found = 0;
    const auto it = m_shared.constFind(data);
    if (it != m_shared.cend() && m_texts[*it].size() == text.size()) {
        found = *it;
    } else {
        // Also a part of a longer shared string at the same address: kept
        // as a text of its own.
        found = keep(text);
        m_shared.insert(data, found);
    }
    recent = {data, found};
    return found;
}

bool SubItemTexts::release(const QDeadlineTimer &deadline)
{
    m_shared.clear();
    m_recent = {};
    constexpr int slice = 1024; // texts freed between two looks at the clock
    while (m_texts.size() > 1) {
        for (int i = 0; i < slice && m_texts.size() > 1; ++i)
            m_texts.pop_back();
        if (deadline.hasExpired())
            return false;
    }
    m_chunks.clear();
    m_used = 0;
    return true;
}

} // namespace platform::detail
