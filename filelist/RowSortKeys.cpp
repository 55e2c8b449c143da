#include "RowSortKeys.h"

#include "FileListTypes.h"
#include "Sorting.h"
#include "TextOrder_p.h"
#include "platform/ListItemModel.h"

#include <algorithm>

namespace {

bool isTimeColumn(int param)
{
    return param >= 1
           && (param == ColumnDefs[fiCreated].ListIndex || param == ColumnDefs[fiModified].ListIndex
               || param == ColumnDefs[fiLastAccess].ListIndex);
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

RowSortKeys::RowSortKeys(const platform::ListItemModel &items, int param)
    : RowSortKeys(param)
{
    addRows(items, items.count());
}

RowSortKeys::RowSortKeys(int param)
    : m_param(param)
    , m_byColumn(param >= 1)
    , m_valueSlot(SortValueOfColumn(param))
{
    m_direction = (SortDescending ? -1 : 1) * (isTimeColumn(param) ? -1 : 1);
}

void RowSortKeys::addRows(const platform::ListItemModel &items, int end)
{
    const int param = m_param;
    const int rowCount = end;
    const int first = count();
    const bool byText = this->byText();
    if (first == 0) {
        // Room for every row's keys at once: growing in slices would copy
        // them again and again.
        m_rows.reserve(size_t(items.count()));
        m_text.reserve(size_t(items.count()) * (byText ? 48 : 32));
    }
    m_rows.resize(size_t(rowCount));
    for (int row = first; row < rowCount; ++row) {
        // The rows, their sub-item lists and their texts lie all over the
        // heap: ask for them a few rows ahead, one level deeper each time.
        if (row + 16 < rowCount)
            __builtin_prefetch(items.at(row + 16));
        if (row + 8 < rowCount)
            __builtin_prefetch(items.at(row + 8)->caption().constData());
        if (byText && row + 4 < rowCount)
            __builtin_prefetch(items.at(row + 4)->subItem(param - 1).constData());

        const TListItem *item = items.at(row);
        Key &key = m_rows[size_t(row)];
        // Sub-item 0 is the size text, empty exactly for folders.
        key.folder = item->subItem(0).isEmpty();
        key.name = appendUpper(item->caption());
        if (byValue())
            key.value = item->sortValue(m_valueSlot);
        else if (m_byColumn)
            key.column = appendUpper(item->subItem(param - 1));
    }
}

RowSortKeys::Text RowSortKeys::appendUpper(QStringView text)
{
    Text key;
    key.offset = quint32(m_text.size());
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // The same as toUpper() for ASCII, without a string per row.
        m_text.resize(m_text.size() + size_t(size));
        char16_t *out = m_text.data() + key.offset;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = units[i];
            out[i] = char16_t(c - u'a') < 26 ? char16_t(c - 0x20) : c;
        }
    } else {
        const QString upper = text.toString().toUpper();
        const QStringView view(upper);
        m_text.insert(m_text.end(), view.utf16(), view.utf16() + view.size());
    }
    key.length = quint32(m_text.size() - key.offset);
    m_asciiOnly = m_asciiOnly && ascii;

    // Padding with 0 puts a shorter text first; a real U+0000 ties with the
    // padding and is left to compareWhole().
    for (quint32 i = 0; i < 4; ++i) {
        const quint64 rank = i < key.length ? codePointRank(m_text[key.offset + i]) : 0;
        key.prefix |= rank << (48 - 16 * i);
    }
    return key;
}

int RowSortKeys::compareWhole(const Text &a, const Text &b) const
{
    return CompareCodePoints(QStringView(m_text.data() + a.offset, qsizetype(a.length)),
                             QStringView(m_text.data() + b.offset, qsizetype(b.length)));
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
// the order is total, so any correct sort gives the same result.
struct RowOrdering::Entry // 40 bytes a row while the order is worked out
{
    quint64 major; // folder flag and the first characters
    quint64 middle; // the next ones, or the value
    quint64 minor; // and the next, or the name's first characters
    quint32 textOffset; // the deciding text, in the keys' text
    quint32 textLength;
    int row;
};

namespace {

// Rows sorted at once before the merging starts: a few milliseconds' work.
constexpr std::size_t RunLength = 16384;
// Rows handled between two looks at the deadline.
constexpr std::size_t Slice = 4096;

} // namespace

RowOrdering::RowOrdering(const RowSortKeys &keys)
    : m_keys(keys)
    // ASCII texts (the usual case) take 8 bits a character, so 23 characters
    // fit, enough for a whole time text; others take 16 bits, 11 characters.
    , m_bits(keys.m_asciiOnly ? 8 : 16)
    , m_byText(keys.byText())
{
}

RowOrdering::~RowOrdering() = default;

bool RowOrdering::less(const Entry &a, const Entry &b) const
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.middle != b.middle)
        return a.middle < b.middle;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    int result = m_keys.compareWhole(RowSortKeys::Text{0, a.textOffset, a.textLength},
                                     RowSortKeys::Text{0, b.textOffset, b.textLength});
    if (result == 0 && m_byText)
        result = m_keys.compareTexts(m_keys.m_rows[size_t(a.row)].name, m_keys.m_rows[size_t(b.row)].name);
    if (result != 0)
        return result * m_keys.m_direction < 0;
    return a.row < b.row;
}

bool RowOrdering::step(const QDeadlineTimer &deadline)
{
    const std::size_t n = m_keys.m_rows.size();
    const int bits = m_bits;
    const quint32 perWord = 64 / quint32(bits);
    constexpr quint64 prefixBits = (quint64(1) << 63) - 1;

    // The buffers are large (40 bytes a row): each is made in a step of its
    // own, which ends there.
    if (m_entries.size() != n) {
        m_entries.resize(n);
        if (n > Slice && deadline.hasExpired())
            return false;
    }

    while (m_phase == Phase::Entries) {
        const std::size_t end = std::min(n, m_next + Slice);
        for (std::size_t row = m_next; row < end; ++row) {
            const RowSortKeys::Key &key = m_keys.m_rows[row];
            const RowSortKeys::Text &text = m_byText ? key.column : key.name;
            const auto packed = [this, &text, bits](quint32 first, quint32 count) {
                quint64 word = 0;
                for (quint32 i = first; i < first + count; ++i) {
                    const quint64 rank = i < text.length ? codePointRank(m_keys.m_text[text.offset + i]) : 0;
                    word = (word << bits) | rank;
                }
                return word;
            };
            Entry entry;
            if (m_keys.byValue()) {
                // The value's bits in unsigned order: the sign bit flipped.
                entry = Entry{0, quint64(key.value) ^ (quint64(1) << 63), packed(0, perWord), text.offset,
                              text.length, int(row)};
            } else {
                entry = Entry{packed(0, perWord - 1), packed(perWord - 1, perWord), packed(2 * perWord - 1, perWord),
                              text.offset, text.length, int(row)};
            }
            if (m_keys.m_direction < 0) {
                entry.major = ~entry.major & prefixBits;
                entry.middle = ~entry.middle;
                entry.minor = ~entry.minor;
            }
            if (!key.folder)
                entry.major |= ~prefixBits;
            m_entries[row] = entry;
        }
        m_next = end;
        if (m_next == n) {
            m_phase = Phase::Runs;
            m_next = 0;
        }
        if (deadline.hasExpired())
            return false;
    }

    const auto less = [this](const Entry &a, const Entry &b) { return this->less(a, b); };
    while (m_phase == Phase::Runs) {
        const std::size_t begin = m_next * RunLength;
        if (begin >= n) {
            m_phase = Phase::Merge;
            break;
        }
        std::sort(m_entries.begin() + qsizetype(begin), m_entries.begin() + qsizetype(std::min(n, begin + RunLength)),
                  less);
        ++m_next;
        if (deadline.hasExpired())
            return false;
    }

    while (m_phase == Phase::Merge) {
        const std::size_t runs = (n + RunLength - 1) / RunLength;
        const auto runEnd = [n](std::size_t run) { return std::min(n, (run + 1) * RunLength); };
        // On top of the heap the run whose next entry comes first.
        const auto later = [this](std::size_t a, std::size_t b) {
            return this->less(m_entries[m_heads[b]], m_entries[m_heads[a]]);
        };
        if (m_order.empty()) {
            m_order.reserve(n);
            for (std::size_t run = 0; run < runs; ++run) {
                m_heads.push_back(run * RunLength);
                m_heap.push_back(run);
            }
            std::make_heap(m_heap.begin(), m_heap.end(), later);
        }
        std::size_t budget = Slice * 4;
        while (!m_heap.empty() && budget-- > 0) {
            std::pop_heap(m_heap.begin(), m_heap.end(), later);
            const std::size_t run = m_heap.back();
            m_order.push_back(m_entries[m_heads[run]].row);
            if (++m_heads[run] < runEnd(run))
                std::push_heap(m_heap.begin(), m_heap.end(), later);
            else
                m_heap.pop_back();
        }
        if (m_heap.empty()) {
            m_phase = Phase::Done;
            break;
        }
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

std::vector<int> RowOrdering::takeOrder()
{
    m_entries = {};
    m_heads = {};
    return std::move(m_order);
}
