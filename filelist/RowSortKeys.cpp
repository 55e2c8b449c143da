#include "RowSortKeys.h"

#include "FileListTypes.h"
#include "Sorting.h"
#include "TextOrder_p.h"
#include "platform/ListItemModel.h"

#include <algorithm>
#include <cstring>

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
        // them again and again. Room not written to costs no memory, so the
        // texts get plenty.
        const size_t n = size_t(items.count());
        m_names.reserve(n);
        if (byText)
            m_columns.reserve(n);
        if (byValue())
            m_values.reserve(n);
        m_folders.reserve(n);
        m_narrow.reserve(n * (byText ? 96 : 64));
    }
    for (int row = first; row < rowCount; ++row) {
        // The rows and their texts lie all over the heap: ask for them a few
        // rows ahead, one level deeper each time.
        if (row + 16 < rowCount)
            __builtin_prefetch(items.at(row + 16));
        if (row + 8 < rowCount)
            __builtin_prefetch(items.at(row + 8)->caption().constData());
        if (byText && row + 4 < rowCount)
            __builtin_prefetch(items.at(row + 4)->subItem(param - 1).constData());

        const TListItem *item = items.at(row);
        // Sub-item 0 is the size text, empty exactly for folders.
        m_folders.push_back(item->subItem(0).isEmpty());
        m_names.push_back(appendUpper(item->caption()));
        if (byValue())
            m_values.push_back(item->sortValue(m_valueSlot));
        else if (m_byColumn)
            m_columns.push_back(appendUpper(item->subItem(param - 1)));
    }
}

RowSortKeys::Text RowSortKeys::appendUpper(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    Text key;
    key.wide = !ascii;
    if (ascii) {
        // The same as toUpper() for ASCII, without a string per row.
        key.offset = quint32(m_narrow.size());
        m_narrow.resize(m_narrow.size() + size_t(size));
        char *out = m_narrow.data() + key.offset;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = units[i];
            out[i] = char(char16_t(c - u'a') < 26 ? c - 0x20 : c);
        }
        key.length = quint32(size);
    } else {
        const QString upper = text.toString().toUpper();
        key.offset = quint32(m_wide.size());
        m_wide.insert(m_wide.end(), upper.utf16(), upper.utf16() + upper.size());
        key.length = quint32(upper.size());
    }
    return key;
}

quint64 RowSortKeys::rank(const Text &text, quint32 i) const
{
    if (i >= text.length)
        return 0;
    if (!text.wide)
        return quint8(m_narrow[text.offset + i]);
    return codePointRank(m_wide[text.offset + i]);
}

int RowSortKeys::compareTexts(const Text &a, const Text &b) const
{
    if (!a.wide && !b.wide) {
        // ASCII: byte order is code point order.
        const quint32 common = std::min<quint32>(a.length, b.length);
        const int result = std::memcmp(m_narrow.data() + a.offset, m_narrow.data() + b.offset, common);
        if (result != 0)
            return result < 0 ? -1 : 1;
    } else if (a.wide && b.wide) {
        return CompareCodePoints(QStringView(m_wide.data() + a.offset, qsizetype(a.length)),
                                 QStringView(m_wide.data() + b.offset, qsizetype(b.length)));
    } else {
        const quint32 common = std::min<quint32>(a.length, b.length);
        for (quint32 i = 0; i < common; ++i) {
            const quint64 ra = rank(a, i), rb = rank(b, i);
            if (ra != rb)
                return ra < rb ? -1 : 1;
        }
    }
    if (a.length == b.length)
        return 0;
    return a.length < b.length ? -1 : 1;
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
struct RowOrdering::Entry // 32 bytes a row while the order is worked out
{
    quint64 major; // folder flag and the first characters
    quint64 middle; // the next ones, or the value
    quint64 minor; // and the next, or the name's first characters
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
    , m_bits(keys.m_wide.empty() ? 8 : 16)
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
    // The records tie: the whole deciding texts, then the names.
    const auto &texts = m_byText ? m_keys.m_columns : m_keys.m_names;
    int result = m_keys.compareTexts(texts[size_t(a.row)], texts[size_t(b.row)]);
    if (result == 0 && m_byText)
        result = m_keys.compareTexts(m_keys.m_names[size_t(a.row)], m_keys.m_names[size_t(b.row)]);
    if (result != 0)
        return result * m_keys.m_direction < 0;
    return a.row < b.row;
}

bool RowOrdering::step(const QDeadlineTimer &deadline)
{
    const std::size_t n = m_keys.m_names.size();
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
            const RowSortKeys::Text &text = m_byText ? m_keys.m_columns[row] : m_keys.m_names[row];
            const auto packed = [this, &text, bits](quint32 first, quint32 count) {
                quint64 word = 0;
                for (quint32 i = first; i < first + count; ++i)
                    word = (word << bits) | m_keys.rank(text, i);
                return word;
            };
            Entry entry;
            if (m_keys.byValue()) {
                // The value's bits in unsigned order: the sign bit flipped.
                entry = Entry{0, quint64(m_keys.m_values[row]) ^ (quint64(1) << 63), packed(0, perWord), int(row)};
            } else {
                entry = Entry{packed(0, perWord - 1), packed(perWord - 1, perWord), packed(2 * perWord - 1, perWord),
                              int(row)};
            }
            if (m_keys.m_direction < 0) {
                entry.major = ~entry.major & prefixBits;
                entry.middle = ~entry.middle;
                entry.minor = ~entry.minor;
            }
            if (!m_keys.m_folders[row])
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
