// Icon theme caches: any bytes read as a cache give answers and never a read
// past their end; and a well-formed cache, written here from the fuzzer's
// names by a writer of the format of its own, lists exactly those names.

#include "FuzzInput.h"

#include "filelist/model/IconCache_p.h"

#include <QList>
#include <QSet>

using platform::detail::IconCache;

namespace {

void put32(QByteArray &out, quint32 offset, quint32 value)
{
    out[offset] = char(value >> 24);
    out[offset + 1] = char(value >> 16);
    out[offset + 2] = char(value >> 8);
    out[offset + 3] = char(value);
}

quint32 append32(QByteArray &out, quint32 value)
{
    const quint32 at = quint32(out.size());
    out.append(4, '\0');
    put32(out, at, value);
    return at;
}

// Tables start on 4-byte boundaries, as GTK's writer puts them.
void align(QByteArray &out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

quint32 appendString(QByteArray &out, const QByteArray &text)
{
    const quint32 at = quint32(out.size());
    out.append(text).append('\0');
    return at;
}

// A cache of version 1.0 listing `names` in the folder "apps", with
// `buckets` hash buckets.
QByteArray writeCache(const QList<QByteArray> &names, quint32 buckets)
{
    QByteArray out;
    append32(out, 0x0001'0000);
    const quint32 hashOffsetAt = append32(out, 0);
    const quint32 listOffsetAt = append32(out, 0);

    put32(out, listOffsetAt, quint32(out.size()));
    append32(out, 1);
    const quint32 folderAt = append32(out, 0);
    put32(out, folderAt, appendString(out, "apps"));

    align(out);
    put32(out, hashOffsetAt, quint32(out.size()));
    append32(out, buckets);
    const quint32 bucketsAt = quint32(out.size());
    for (quint32 i = 0; i < buckets; ++i)
        append32(out, 0xFFFFFFFF);
    for (const QByteArray &name : names) {
        // Each icon goes to the front of its bucket's chain.
        const quint32 bucket = bucketsAt + 4 * (IconCache::hash(name) % buckets);
        align(out);
        const quint32 icon = append32(out, 0);
        append32(out, 0); // name
        append32(out, 0); // image list
        put32(out, icon, quint32(uchar(out[bucket])) << 24 | quint32(uchar(out[bucket + 1])) << 16
                             | quint32(uchar(out[bucket + 2])) << 8 | uchar(out[bucket + 3]));
        put32(out, bucket, icon);
        put32(out, icon + 4, appendString(out, name));
        align(out);
        put32(out, icon + 8, quint32(out.size()));
        append32(out, 1); // one image: folder 0, PNG, no data
        out.append("\0\0\0\x04", 4);
        append32(out, 0);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const uchar mode = input.takeByte();
    if (mode % 2 == 0) {
        // Any bytes: answers only, the same each time.
        const QByteArray bytes = input.takeRest();
        const IconCache cache(bytes);
        for (const QByteArray &name : {QByteArray("folder"), QByteArray(), bytes.left(8)}) {
            const bool listed = cache.lists(name);
            FUZZ_CHECK(cache.lists(name) == listed);
            FUZZ_CHECK(cache.isValid() || listed);
        }
        return 0;
    }

    // Names (without NUL, not empty, each once) into a cache of their own.
    QList<QByteArray> names;
    QSet<QByteArray> seen;
    for (const QByteArray &name : input.takeRest().split('\n')) {
        if (!name.isEmpty() && !name.contains('\0') && !seen.contains(name)) {
            names << name;
            seen.insert(name);
        }
    }
    const IconCache cache(writeCache(names, 1 + mode / 2 % 64));
    FUZZ_CHECK(cache.isValid());
    FUZZ_CHECK(cache.directories() == QList<QByteArray>{"apps"});
    for (const QByteArray &name : names) {
        FUZZ_CHECK(cache.lists(name));
        FUZZ_CHECK(seen.contains(name + "x") == cache.lists(name + "x"));
        FUZZ_CHECK(seen.contains(name.chopped(1)) == cache.lists(name.chopped(1)));
    }
    return 0;
}
