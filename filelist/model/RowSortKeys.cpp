#include "RowSortKeys.h"

#include "filelist/core/FileListTypes.h"
#include "Sorting.h"
#include "filelist/core/TextOrder_p.h"
#include "ListItemModel.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = units[i] < 0x80;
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
// the order is total, so any correct sort gives the same result.
struct RowOrdering::Entry // 24 bytes a row while the order is worked out
{
    quint64 major; // folder flag and the first characters, or the value
    quint64 middle; // the next characters, or the value's last bit and the name's first characters
    quint32 minor; // and the next characters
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
    // ASCII texts (the usual case) take 8 bits a character, so 19 characters
    // fit, enough for most names; others take 16 bits, 9 characters.
    , m_bits(keys.m_wide.empty() ? 8 : 16)
    , m_byText(keys.byText())
    , m_naturalNames(keys.m_natural)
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
    const quint32 perWord = 64 / quint32(bits);
    constexpr quint64 prefixBits = (quint64(1) << 63) - 1;

    // The buffers are large (24 bytes a row): each is made in a step of its
    // own, which ends there.
    if (m_entries.size() != n) {
        m_entries.resize(n);
        if (n > Slice && deadline.hasExpired())
            return false;
    }

    while (m_phase == Phase::Entries) {
        const std::size_t end = std::min(n, m_next + Slice);
        for (std::size_t row = m_next; row < end; ++row) {
            const RowSortKeys::Text text = m_byText ? m_keys.column(int(row)) : m_keys.name(int(row));
            // Names in the natural order: characters count up to the first
            // digit, which stands for its whole number as the rank of "0"
            // (no other character lies between two digits), and nothing after
            // it; names that agree so far are told apart by less().
            qsizetype firstDigit = std::numeric_limits<qsizetype>::max();
            if (m_naturalNames && !m_byText) {
                for (qsizetype i = 0; i < text.length; ++i) {
                    const quint64 r = RowSortKeys::rank(text, i);
                    if (r >= u'0' && r <= u'9') {
                        firstDigit = i;
                        break;
                    }
                }
            }
            const auto packed = [&text, bits, firstDigit](qsizetype first, qsizetype count) {
                quint64 word = 0;
                for (qsizetype i = first; i < first + count; ++i) {
                    const quint64 r = i < firstDigit ? RowSortKeys::rank(text, i) : (i == firstDigit ? u'0' : 0);
                    word = (word << bits) | r;
                }
                return word;
            };
            const qsizetype perMinor = 32 / bits;
            Entry entry;
            if (m_keys.byValue()) {
                // The value's bits in unsigned order (the sign bit flipped),
                // all but the last in `major` beside the folder flag, the
                // last on top of the name's first characters in `middle`:
                // rows of equal value (sizes repeat often) are then told
                // apart by the keys rather than their texts.
                const quint64 value = quint64(m_keys.m_values[row]) ^ (quint64(1) << 63);
                entry = Entry{value >> 1, (value << 63) | packed(0, perWord - 1),
                              quint32(packed(perWord - 1, perMinor)), int(row)};
            } else {
                entry = Entry{packed(0, perWord - 1), packed(perWord - 1, perWord),
                              quint32(packed(2 * perWord - 1, perMinor)), int(row)};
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
        }
        // Made again at every step (one look at each run): a text changed
        // between two steps must not leave the heap operations a range that
        // is no longer a heap.
        std::make_heap(m_heap.begin(), m_heap.end(), later);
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
