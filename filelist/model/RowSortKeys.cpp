#include "RowSortKeys.h"

#include "filelist/core/FileListTypes.h"
#include "Sorting.h"
#include "filelist/core/TextOrder_p.h"
#include "ListItemModel.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

bool isTimeColumn(int param, const TColumnTable &columns)
{
    const auto &defs = columns.ColumnDefs;
    return param >= 1
           && (param == defs[fiCreated].ListIndex || param == defs[fiModified].ListIndex
               || param == defs[fiLastAccess].ListIndex);
}

// A UTF-16 unit's place in code point order (see CompareCodePoints); fits in
// 16 bits.
quint64 codePointRank(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c >= 0xE000 ? c - 0x800 : c + 0x2000;
}

} // namespace

RowSortKeys::RowSortKeys(const platform::ListItemModel &items, int param, const TColumnTable &columns,
                         TNameOrder nameOrder)
    : RowSortKeys(param, columns, nameOrder)
{
    addRows(items, items.count());
}

RowSortKeys::RowSortKeys(int param, const TColumnTable &columns, TNameOrder nameOrder)
    : m_param(param)
    , m_byColumn(param >= 1)
    , m_valueSlot(SortValueOfColumn(param, columns))
    , m_natural(nameOrder == noNatural)
{
    m_direction = (columns.SortDescending ? -1 : 1) * (isTimeColumn(param, columns) ? -1 : 1);
}

void RowSortKeys::addRows(const platform::ListItemModel &items, int end)
{
    m_items = &items;
    const int first = count();
    const bool byText = this->byText();
    if (first == 0) {
        // Room for every row's keys at once: growing in slices would copy
        // them again and again.
        const size_t n = size_t(items.count());
        m_folders.reserve(n);
        m_wideName.reserve(n);
        if (byText)
            m_wideColumn.reserve(n);
        if (byValue())
            m_values.reserve(n);
    }
    for (int row = first; row < end; ++row) {
        // The rows and their texts lie all over the heap: ask for them a few
        // rows ahead, one level deeper each time.
        if (row + 16 < end)
            __builtin_prefetch(items.at(row + 16));
        if (row + 8 < end)
            __builtin_prefetch(items.at(row + 8)->caption().constData());
        if (byText && row + 4 < end)
            __builtin_prefetch(subItem(row + 4).constData());

        const TListItem *item = items.at(row);
        // Sub-item 0 is the size text, empty exactly for folders.
        m_folders.push_back(item->subItem(0).isEmpty());
        addText(row, item->caption(), m_wideName, m_wideNames);
        if (byValue())
            m_values.push_back(item->sortValue(m_valueSlot));
        else if (byText)
            addText(row, subItem(row), m_wideColumn, m_wideColumns);
    }
}

void RowSortKeys::addRows(const RowSortSource &source, int end)
{
    m_source = &source;
    const int first = count();
    const bool byText = this->byText();
    if (first == 0) {
        m_folders.reserve(size_t(end));
        m_wideName.reserve(size_t(end));
        if (byValue())
            m_values.reserve(size_t(end));
    }
    for (int row = first; row < end; ++row) {
        m_folders.push_back(source.isFolder(row));
        addText(row, source.name(row), m_wideName, m_wideNames);
        if (byValue())
            m_values.push_back(source.sortValue(row, m_valueSlot));
        else if (byText)
            addText(row, source.columnText(row, m_param), m_wideColumn, m_wideColumns);
    }
}

RowSortSource::~RowSortSource() = default;

const QString &RowSortKeys::caption(int row) const
{
    return m_source ? m_source->name(row) : m_items->at(row)->caption();
}

const QString &RowSortKeys::subItem(int row) const
{
    return m_source ? m_source->columnText(row, m_param) : m_items->at(row)->subItem(m_param - 1);
}

void RowSortKeys::addText(int row, const QString &text, std::vector<bool> &isWide, std::vector<WideText> &wide)
{
    const char16_t *units = QStringView(text).utf16();
    const qsizetype size = text.size();
    // All units looked at, with no branch a unit (names are short).
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= units[i];
    const bool ascii = any < 0x80;
    isWide.push_back(!ascii);
    if (ascii)
        return; // read from the row and upper-cased as compared
    const QString upper = text.toUpper();
    wide.push_back(WideText{row, quint32(m_wide.size()), quint32(upper.size())});
    const QStringView view(upper);
    m_wide.insert(m_wide.end(), view.utf16(), view.utf16() + view.size());
}

RowSortKeys::Text RowSortKeys::text(int row, const std::vector<bool> &isWide, const std::vector<WideText> &wide,
                                    const QString &live) const
{
    if (!isWide[size_t(row)])
        return Text{QStringView(live).utf16(), live.size(), false};
    const auto it = std::lower_bound(wide.begin(), wide.end(), row,
                                     [](const WideText &text, int row) { return text.row < row; });
    return Text{m_wide.data() + it->offset, qsizetype(it->length), true};
}

quint64 RowSortKeys::rank(const Text &text, qsizetype i)
{
    if (i >= text.length)
        return 0;
    const char16_t c = text.units[i];
    if (text.upper)
        return codePointRank(c);
    return char16_t(c - u'a') < 26 ? c - 0x20 : c;
}

int RowSortKeys::compareTexts(const Text &a, const Text &b)
{
    if (a.upper && b.upper)
        return CompareCodePoints(QStringView(a.units, a.length), QStringView(b.units, b.length));
    const qsizetype common = std::min(a.length, b.length);
    for (qsizetype i = 0; i < common; ++i) {
        const quint64 ra = rank(a, i), rb = rank(b, i);
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    if (a.length == b.length)
        return 0;
    return a.length < b.length ? -1 : 1;
}

int RowSortKeys::compareNames(const Text &a, const Text &b) const
{
    if (!m_natural)
        return compareTexts(a, b);
    const int result = CompareNaturalRanks(
        a.length, [&a](qsizetype i) { return rank(a, i); }, //
        b.length, [&b](qsizetype i) { return rank(b, i); });
    return result != 0 ? result : compareTexts(a, b);
}

int RowSortKeys::compare(int row1, int row2) const
{
    const size_t a = size_t(row1), b = size_t(row2);
    // Folders first, whatever the direction.
    if (m_folders[a] != m_folders[b])
        return m_folders[a] ? -1 : 1;
    int result = 0;
    if (byValue())
        result = m_values[a] == m_values[b] ? 0 : (m_values[a] < m_values[b] ? -1 : 1);
    else if (m_byColumn)
        result = compareTexts(column(row1), column(row2));
    if (result == 0)
        result = compareNames(name(row1), name(row2));
    return result * m_direction;
}

std::vector<int> RowSortKeys::order() const
{
    RowOrdering ordering(*this);
    ordering.step(QDeadlineTimer(QDeadlineTimer::Forever));
    return ordering.takeOrder();
}

// Sorted as compact records that carry what decides most comparisons: the
// folder flag, then the value (by Size or a time) and the first characters
// of the name, or the first characters of the deciding text (the column's,
// or the name when sorting by name), so most comparisons read no key and no
// text. Folders come first (bit 63 of `major` clear); values and characters
// are reversed with the direction. Records that tie fall back on the whole
// texts, and rows that compare equal keep their order, as in a stable sort:
// the order is total, so any correct sort gives the same result. The three
// words compare as 20 bytes, most significant first, which is what the
// radix sort splits ranges by.
struct RowOrdering::Entry // 24 bytes a row while the order is worked out
{
    quint64 major; // folder flag and the first characters, or the value
    quint64 middle; // the next characters, or the value's last bit and the name's first characters
    quint32 minor; // and the next characters
    int row;

    static constexpr int Bytes = 20;
    // Byte `byte` (0 .. Bytes - 1) of the words, the most significant first.
    unsigned byteAt(int byte) const
    {
        if (byte < 8)
            return unsigned(major >> (56 - 8 * byte)) & 0xFF;
        if (byte < 16)
            return unsigned(middle >> (120 - 8 * byte)) & 0xFF;
        return unsigned(minor >> (152 - 8 * byte)) & 0xFF;
    }
};

namespace {

// Records that tie in all their bytes, sorted at once before they are
// merged: a few milliseconds' work.
constexpr std::size_t RunLength = 16384;
// Records handled between two looks at the deadline.
constexpr std::size_t Slice = 4096;
// Ranges sorted by comparison (insertion) rather than split again.
constexpr std::size_t SmallRange = 24;

} // namespace

RowOrdering::RowOrdering(const RowSortKeys &keys)
    : m_keys(keys)
    // ASCII texts (the usual case) take 8 bits a character, so 19 characters
    // fit, enough for most names; others take 16 bits, 9 characters.
    , m_bits(keys.m_wide.empty() ? 8 : 16)
    , m_byText(keys.byText())
    , m_naturalNames(keys.m_natural)
{
}

RowOrdering::~RowOrdering()
{
    // The records live in an int vector's memory, which new aligns for them.
    static_assert(sizeof(Entry) == IntsPerEntry * sizeof(int) && alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

inline bool RowOrdering::less(const Entry &a, const Entry &b) const
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.middle != b.middle)
        return a.middle < b.middle;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    return lessTied(a, b);
}

bool RowOrdering::lessTied(const Entry &a, const Entry &b) const
{
    // The records tie: the whole deciding texts, then the names.
    int result = 0;
    if (m_byText) {
        result = RowSortKeys::compareTexts(m_keys.column(a.row), m_keys.column(b.row));
        if (result == 0)
            result = m_keys.compareNames(m_keys.name(a.row), m_keys.name(b.row));
    } else {
        result = m_keys.compareNames(m_keys.name(a.row), m_keys.name(b.row));
    }
    if (result != 0)
        return result * m_keys.m_direction < 0;
    return a.row < b.row;
}

bool RowOrdering::step(const QDeadlineTimer &deadline)
{
    const std::size_t n = m_keys.m_folders.size();
    const int bits = m_bits;
    const qsizetype perWord = 64 / bits;
    const qsizetype perMinor = 32 / bits;
    constexpr quint64 prefixBits = (quint64(1) << 63) - 1;

    // The buffers are large (24 bytes a row): each is made in a step of its
    // own, which ends there.
    if (m_storage.size() != n * IntsPerEntry) {
        m_storage.resize(n * IntsPerEntry);
        m_entries = reinterpret_cast<Entry *>(m_storage.data()); // each made by a placement new below
        if (n > Slice && deadline.hasExpired())
            return false;
    }

    while (m_phase == Phase::Entries) {
        const std::size_t end = std::min(n, m_next + Slice);
        const bool byValue = m_keys.byValue();
        // The characters a record holds.
        const qsizetype wanted = byValue ? perWord - 1 + perMinor : 2 * perWord - 1 + perMinor;
        for (std::size_t row = m_next; row < end; ++row) {
            const RowSortKeys::Text text = m_byText ? m_keys.column(int(row)) : m_keys.name(int(row));
            const qsizetype known = std::min(text.length, wanted);
            // Names in the natural order: characters count up to the first
            // digit, which stands for its whole number as the rank of "0"
            // (no other character lies between two digits), and nothing after
            // it; names that agree so far are told apart by less().
            const bool natural = m_naturalNames && !m_byText;
            Entry entry;
            if (bits == 8) {
                // Every text is ASCII: the characters upper-cased, a byte
                // each, read as words.
                unsigned char chars[24] = {};
                for (qsizetype i = 0; i < known; ++i) {
                    const char16_t c = text.units[i];
                    chars[i] = static_cast<unsigned char>(char16_t(c - u'a') < 26 ? c - 0x20 : c);
                }
                if (natural) {
                    for (qsizetype i = 0; i < known; ++i) {
                        if (chars[i] >= '0' && chars[i] <= '9') {
                            chars[i] = '0';
                            std::fill(chars + i + 1, chars + known, 0);
                            break;
                        }
                    }
                }
                const auto word = [&chars](int at) { return qFromBigEndian<quint64>(chars + at); };
                const auto half = [&chars](int at) { return qFromBigEndian<quint32>(chars + at); };
                if (byValue) {
                    const quint64 value = quint64(m_keys.m_values[row]) ^ (quint64(1) << 63);
                    entry = Entry{value >> 1, (value << 63) | (word(0) >> 8), half(7), int(row)};
                } else {
                    entry = Entry{word(0) >> 8, word(7), half(15), int(row)};
                }
            } else {
                quint64 ranks[RowOrdering::Entry::Bytes] = {};
                if (text.upper) {
                    for (qsizetype i = 0; i < known; ++i)
                        ranks[i] = codePointRank(text.units[i]);
                } else {
                    for (qsizetype i = 0; i < known; ++i) {
                        const char16_t c = text.units[i];
                        ranks[i] = char16_t(c - u'a') < 26 ? c - 0x20 : c;
                    }
                }
                if (natural) {
                    for (qsizetype i = 0; i < known; ++i) {
                        if (ranks[i] >= u'0' && ranks[i] <= u'9') {
                            ranks[i] = u'0';
                            std::fill(ranks + i + 1, ranks + known, 0);
                            break;
                        }
                    }
                }
                const auto packed = [&ranks, bits](qsizetype first, qsizetype count) {
                    quint64 word = 0;
                    for (qsizetype i = first; i < first + count; ++i)
                        word = (word << bits) | ranks[i];
                    return word;
                };
                if (byValue) {
                    // The value's bits in unsigned order (the sign bit
                    // flipped), all but the last in `major` beside the folder
                    // flag, the last on top of the name's first characters in
                    // `middle`: rows of equal value (sizes repeat often) are
                    // then told apart by the keys rather than their texts.
                    const quint64 value = quint64(m_keys.m_values[row]) ^ (quint64(1) << 63);
                    entry = Entry{value >> 1, (value << 63) | packed(0, perWord - 1),
                                  quint32(packed(perWord - 1, perMinor)), int(row)};
                } else {
                    entry = Entry{packed(0, perWord - 1), packed(perWord - 1, perWord),
                                  quint32(packed(2 * perWord - 1, perMinor)), int(row)};
                }
            }
            if (m_keys.m_direction < 0) {
                entry.major = ~entry.major & prefixBits;
                entry.middle = ~entry.middle;
                entry.minor = ~entry.minor;
            }
            if (!m_keys.m_folders[row])
                entry.major |= ~prefixBits;
            new (m_entries + row) Entry(entry);
        }
        m_next = end;
        if (m_next == n) {
            m_phase = Phase::Sort;
            if (n > 0)
                m_ranges.push_back(Range{0, n, -1});
        }
        if (deadline.hasExpired())
            return false;
    }

    std::size_t work = 0;
    while (m_phase == Phase::Sort) {
        if (m_tied) {
            if (!advanceTied(deadline))
                return false;
            continue;
        }
        if (m_splitting) {
            if (!advanceSplit(work, deadline))
                return false;
            continue;
        }
        if (m_ranges.empty()) {
            m_phase = Phase::Done;
            break;
        }
        const Range range = m_ranges.back();
        m_ranges.pop_back();
        if (range.end - range.begin <= SmallRange) {
            finishSmall(range);
            work += range.end - range.begin;
            if (work >= Slice) {
                work = 0;
                if (deadline.hasExpired())
                    return false;
            }
            continue;
        }
        // A bucket's records mostly differ in the byte after the one that
        // made it: counted by that byte at once. Otherwise (and for the
        // first range) the first byte in which they differ is looked for.
        m_splitting = true;
        m_split.range = range;
        m_split.next = range.begin;
        if (range.byte >= 0 && range.byte < Entry::Bytes) {
            m_split.stage = Split::Stage::Count;
            m_split.byte = range.byte;
        } else {
            m_split.stage = Split::Stage::Common;
            m_split.differ[0] = m_split.differ[1] = m_split.differ[2] = 0;
        }
    }
    return true;
}

void RowOrdering::finishSmall(const Range &range)
{
    Entry *const first = m_entries + range.begin;
    Entry *const last = m_entries + range.end;
    for (Entry *i = first + 1; i < last; ++i) {
        const Entry entry = *i;
        Entry *j = i;
        for (; j > first && less(entry, *(j - 1)); --j)
            *j = *(j - 1);
        *j = entry;
    }
    for (const Entry *i = first; i < last; ++i)
        appendOrder(i->row);
}

bool RowOrdering::advanceSplit(std::size_t &work, const QDeadlineTimer &deadline)
{
    Split &split = m_split;
    Entry *const entries = m_entries;
    const Range range = split.range;
    // Counts `done` records of work; true when the step must end.
    const auto pause = [&work, &deadline](std::size_t done) {
        work += done;
        if (work < Slice)
            return false;
        work = 0;
        return deadline.hasExpired();
    };

    if (split.stage == Split::Stage::Common) {
        // The first byte in which the records differ: the bytes before it
        // would each put the whole range in one bucket.
        const Entry &first = entries[range.begin];
        while (split.next < range.end) {
            const std::size_t end = std::min(range.end, split.next + Slice);
            quint64 major = 0, middle = 0, minor = 0;
            for (std::size_t i = split.next; i < end; ++i) {
                major |= entries[i].major ^ first.major;
                middle |= entries[i].middle ^ first.middle;
                minor |= entries[i].minor ^ first.minor;
            }
            split.differ[0] |= major;
            split.differ[1] |= middle;
            split.differ[2] |= minor;
            const std::size_t done = end - split.next;
            split.next = end;
            if (pause(done))
                return false;
        }
        int byte = -1;
        if (split.differ[0])
            byte = __builtin_clzll(split.differ[0]) / 8;
        else if (split.differ[1])
            byte = 8 + __builtin_clzll(split.differ[1]) / 8;
        else if (split.differ[2])
            byte = 16 + __builtin_clz(quint32(split.differ[2])) / 8;
        if (byte < 0) {
            // All records tie: only their texts tell them apart.
            m_splitting = false;
            if (range.end - range.begin > RunLength) {
                m_tied = range;
                return true;
            }
            std::sort(entries + range.begin, entries + range.end,
                      [this](const Entry &a, const Entry &b) { return less(a, b); });
            for (std::size_t i = range.begin; i < range.end; ++i)
                appendOrder(entries[i].row);
            work += Slice; // a text comparison costs many records' work
            return true;
        }
        split.byte = byte;
        split.stage = Split::Stage::Count;
        split.next = range.begin;
    }

    if (split.stage == Split::Stage::Count) {
        // The bucket sizes, in `ends` until the bucket ends are known.
        while (split.next < range.end) {
            const std::size_t end = std::min(range.end, split.next + Slice);
            for (std::size_t i = split.next; i < end; ++i)
                ++split.ends[entries[i].byteAt(split.byte)];
            const std::size_t done = end - split.next;
            split.next = end;
            if (pause(done))
                return false;
        }
        // Only the buckets from the first to the last with records are
        // gone through from here on (names often use a few letters or
        // digits at a place).
        int firstBucket = 0;
        while (split.ends[firstBucket] == 0)
            ++firstBucket;
        int lastBucket = 255;
        while (split.ends[lastBucket] == 0)
            --lastBucket;
        if (firstBucket == lastBucket) {
            // All in one bucket: the byte in which they differ is further on.
            split.ends[firstBucket] = 0;
            split.stage = Split::Stage::Common;
            split.next = range.begin;
            split.differ[0] = split.differ[1] = split.differ[2] = 0;
            return true; // (still splitting)
        }
        std::size_t at = range.begin;
        for (int bucket = firstBucket; bucket <= lastBucket; ++bucket) {
            split.heads[bucket] = at;
            at += split.ends[bucket];
            split.ends[bucket] = at;
        }
        split.bucket = split.first = firstBucket;
        split.last = lastBucket;
        split.stage = Split::Stage::Move;
    }

    // Each bucket filled in turn: a record that belongs elsewhere is swapped
    // with the place where its bucket goes on, until the one that belongs
    // here comes.
    std::size_t done = 0;
    for (; split.bucket <= split.last; ++split.bucket) {
        const int bucket = split.bucket;
        while (split.heads[bucket] < split.ends[bucket]) {
            Entry &entry = entries[split.heads[bucket]];
            const unsigned to = entry.byteAt(split.byte);
            if (int(to) == bucket)
                ++split.heads[bucket];
            else
                std::swap(entry, entries[split.heads[to]++]);
            if (++done == Slice) {
                done = 0;
                if (pause(Slice))
                    return false;
            }
        }
    }
    work += done;
    // The buckets to sort next, the first on top (an empty bucket ends
    // where the one before it does); then `ends` all 0 for the next split.
    for (int bucket = split.last; bucket >= split.first; --bucket) {
        const std::size_t begin = bucket > split.first ? split.ends[bucket - 1] : range.begin;
        if (split.ends[bucket] > begin)
            m_ranges.push_back(Range{begin, split.ends[bucket], split.byte + 1});
    }
    std::fill(split.ends + split.first, split.ends + split.last + 1, 0);
    m_splitting = false;
    return true;
}

bool RowOrdering::advanceTied(const QDeadlineTimer &deadline)
{
    const Range range = *m_tied;
    const auto less = [this](const Entry &a, const Entry &b) { return this->less(a, b); };
    const std::size_t runs = (range.end - range.begin + RunLength - 1) / RunLength;
    const auto runBegin = [&range](std::size_t run) { return range.begin + run * RunLength; };
    const auto runEnd = [&range](std::size_t run) { return std::min(range.end, range.begin + (run + 1) * RunLength); };
    while (m_nextRun < runs) {
        std::sort(m_entries + runBegin(m_nextRun), m_entries + runEnd(m_nextRun), less);
        ++m_nextRun;
        if (deadline.hasExpired())
            return false;
    }

    // On top of the heap the run whose next entry comes first.
    const auto later = [this](std::size_t a, std::size_t b) {
        return this->less(m_entries[m_heads[b]], m_entries[m_heads[a]]);
    };
    if (m_heads.empty()) {
        m_tiedOrder.reserve(range.end - range.begin);
        for (std::size_t run = 0; run < runs; ++run) {
            m_heads.push_back(runBegin(run));
            m_heap.push_back(run);
        }
    }
    for (;;) {
        // Made again at every step (one look at each run): a text changed
        // between two steps must not leave the heap operations a range that
        // is no longer a heap.
        std::make_heap(m_heap.begin(), m_heap.end(), later);
        std::size_t budget = Slice * 4;
        while (!m_heap.empty() && budget-- > 0) {
            std::pop_heap(m_heap.begin(), m_heap.end(), later);
            const std::size_t run = m_heap.back();
            m_tiedOrder.push_back(m_entries[m_heads[run]].row);
            if (++m_heads[run] < runEnd(run))
                std::push_heap(m_heap.begin(), m_heap.end(), later);
            else
                m_heap.pop_back();
        }
        if (m_heap.empty()) {
            // The merge read records all over the range: its order goes
            // into their memory only now.
            for (const int row : m_tiedOrder)
                appendOrder(row);
            m_tiedOrder = {};
            m_tied.reset();
            m_heads.clear();
            m_nextRun = 0;
            return true;
        }
        if (deadline.hasExpired())
            return false;
    }
}

inline void RowOrdering::appendOrder(int row)
{
    // Position k of the order takes the bytes 4 k to 4 k + 3 of the records'
    // memory, which lie in record k / 6: ranges are finished from the first
    // to the last and each one's records are read before its order is
    // written, so those bytes belong to a record finished already. Written
    // as bytes, since they were a record's.
    std::memcpy(reinterpret_cast<char *>(m_storage.data()) + m_ordered * sizeof(int), &row, sizeof row);
    ++m_ordered;
}

std::vector<int> RowOrdering::takeOrder()
{
    m_entries = nullptr;
    m_heads = {};
    m_heap = {};
    m_ranges = {};
    m_tiedOrder = {};
    std::vector<int> order = std::move(m_storage);
    order.resize(m_ordered);
    // The records' memory past the order goes back to the system now, not
    // when the order is freed: it stays the vector's room to grow, whose
    // pages come back (zeroed) if it is used. Only a large sort's: the call
    // waits for the process's memory map, which the threads of a slow
    // mount's listing take as they come and go, and a small sort on the
    // GUI thread has little to give back.
    constexpr std::uintptr_t WorthReleasing = 1 << 20;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(order.data() + order.size()) + page - 1) & ~(page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(order.data() + order.capacity()) & ~(page - 1);
    if (to > from && to - from >= WorthReleasing)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    return order;
}
