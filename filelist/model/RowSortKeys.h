#pragma once

#include "Sorting.h"

#include <QDeadlineTimer>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace platform {
class ListItemModel;
}

// The rows a RowSortKeys reads when they are not a ListItemModel's (an item
// model of the program's own). The texts handed out must stay where they are
// while the keys are in use: the keys keep no copy of an ASCII text.
class FILELIST_EXPORT RowSortSource
{
public:
    virtual ~RowSortSource();
    // Folders come first whatever the direction.
    virtual bool isFolder(int row) const = 0;
    // The name the rows are ordered by (and ties are broken by).
    virtual const QString &name(int row) const = 0;
    // The text of the list-view column `param` (1 or more) that is sorted by
    // its text.
    virtual const QString &columnText(int row, int param) const = 0;
    // The value in `slot` (TSortValue) of a column sorted by value.
    virtual qint64 sortValue(int row, int slot) const = 0;
};

// The sort keys of every row of a file list, made once before a sort: the
// folder flag, the sort column's value (Size and the times), and which texts
// need upper-casing beyond ASCII. compare() gives exactly the result of
// CompareItems for the same two rows and parameter without upper-casing
// anything again, so a sort of n rows upper-cases at most n texts instead of
// 2 n log n.
//
// The keys are made for a large list and live only for its sort, but their
// size adds to the list's at its highest: so they keep no copy of a text
// that is plain ASCII (the usual names, and every size and time text) and
// read it from its row, upper-casing as they compare. Texts beyond ASCII are
// upper-cased once and kept. A key takes 2 bits (3 by a column's text), 8
// bytes more by a value, and the texts beyond ASCII their upper-cased copy.
//
// Rows are named by their position in the model when the keys were made;
// while the keys are in use the rows must keep their order (see
// ListItemModel::orderChanges()). Rows may be added meanwhile. The keys read
// the rows' texts as they are: a row renamed while an order is worked out in
// steps may come out of place, but every row comes out once.
class FILELIST_EXPORT RowSortKeys
{
public:
    // Reads the direction and the columns' positions of `columns` now.
    RowSortKeys(const platform::ListItemModel &items, int param, const TColumnTable &columns,
                TNameOrder nameOrder = noText);
    // No keys yet: they are made a slice at a time by addRows(), for a
    // caller that lets the event loop run in between.
    RowSortKeys(int param, const TColumnTable &columns, TNameOrder nameOrder = noText);

    // Makes the keys of the rows of `items` from count() up to `end`
    // (exclusive). Every call names the same model.
    void addRows(const platform::ListItemModel &items, int end);
    // The same for rows of another kind; every call names the same source.
    void addRows(const RowSortSource &source, int end);

    // -1, 0 or 1, as CompareItems(items.at(row1), items.at(row2), param).
    int compare(int row1, int row2) const;

    int count() const { return int(m_folders.size()); }

    // The rows' positions in the stable order of compare(): element k is
    // the row that goes to position k.
    std::vector<int> order() const;

private:
    friend class RowOrdering;
    // A text as compared: `upper` when its units are upper-cased already,
    // otherwise ASCII that is upper-cased unit by unit.
    struct Text
    {
        const char16_t *units = nullptr;
        qsizetype length = 0;
        bool upper = false;
    };
    // A text beyond ASCII, upper-cased, in m_wide.
    struct WideText
    {
        int row;
        quint32 offset;
        quint32 length;
    };

    Text name(int row) const { return text(row, m_wideName, m_wideNames, caption(row)); }
    // The sort column's text.
    Text column(int row) const { return text(row, m_wideColumn, m_wideColumns, subItem(row)); }
    const QString &caption(int row) const;
    const QString &subItem(int row) const;
    Text text(int row, const std::vector<bool> &isWide, const std::vector<WideText> &wide, const QString &live) const;
    // Marks the text of `row` as wide (and keeps it upper-cased) unless it is ASCII.
    void addText(int row, const QString &text, std::vector<bool> &isWide, std::vector<WideText> &wide);
    static int compareTexts(const Text &a, const Text &b);
    // Two names in the keys' name order.
    int compareNames(const Text &a, const Text &b) const;
    // The place in code point order of the text's unit `i` (0 past its end).
    static quint64 rank(const Text &text, qsizetype i);

    const platform::ListItemModel *m_items = nullptr;
    const RowSortSource *m_source = nullptr; // instead of m_items
    std::vector<bool> m_folders;
    std::vector<bool> m_wideName;
    std::vector<bool> m_wideColumn; // by the column's text only
    std::vector<qint64> m_values; // by a value only
    std::vector<WideText> m_wideNames; // by row
    std::vector<WideText> m_wideColumns;
    std::vector<char16_t> m_wide;
    // By a row value (Size, the times) rather than a text.
    bool byValue() const { return m_valueSlot >= 0; }
    // By the column's text rather than the name alone.
    bool byText() const { return m_byColumn && !byValue(); }

    int m_param = -1;
    bool m_byColumn = false;
    int m_valueSlot = -1; // the row value sorted by, -1 for the column's text
    int m_direction = 1; // -1 reverses the column or name result
    bool m_natural = false; // names in the order noNatural
};

// The order of RowSortKeys::order(), worked out in steps: each call of
// step() does a share of the work and returns when its deadline has passed,
// so that a caller can let the event loop run in between. Each row gets a
// compact record of what decides most comparisons (see Entry), and the
// records are sorted by their bytes, most significant first (a radix sort in
// place: ranges split by one byte at a time, the bytes all records of a range
// share skipped, small ranges sorted by comparison). Ranges are finished from
// the first to the last, so the order grows at its end as they are; records
// that tie in all their bytes are ordered by their whole texts (in sorted
// runs merged into the order when there are many). The result is the same as
// sorting them all at once. The keys must stay as they are meanwhile.
class FILELIST_EXPORT RowOrdering
{
public:
    explicit RowOrdering(const RowSortKeys &keys);
    ~RowOrdering();

    // Works until `deadline` has expired (checked every few thousand rows)
    // or the order is known; true when it is.
    bool step(const QDeadlineTimer &deadline);

    // The order, once step() returned true; as RowSortKeys::order().
    std::vector<int> takeOrder();

private:
    struct Entry;
    // Records [begin, end) of m_entries; `byte` is the one to split them by
    // first (the bytes before it are the same in all), -1 when not known.
    struct Range
    {
        std::size_t begin;
        std::size_t end;
        int byte = -1;
    };
    // A range being split by one byte, in stages a step may leave.
    struct Split
    {
        enum class Stage { Common, Count, Move } stage = Stage::Common;
        Range range{};
        std::size_t next = 0; // the next record to look at (Common, Count)
        quint64 differ[3] = {}; // the bits in which records differ from the first
        int byte = 0; // the byte split by
        int bucket = 0; // the bucket being filled (Move)
        int first = 0; // the first bucket with records (Move)
        int last = 0; // and the last
        std::size_t heads[256] = {}; // where each bucket's next record goes
        std::size_t ends[256] = {}; // all 0 between two splits
    };
    bool less(const Entry &a, const Entry &b) const;
    // Appends `row` to the order, in the records' memory.
    void appendOrder(int row);
    bool lessTied(const Entry &a, const Entry &b) const;
    // Sorts a small range at once and appends its rows to the order.
    void finishSmall(const Range &range);
    // Advances the split, spending `work`; true when it is done.
    bool advanceSplit(std::size_t &work, const QDeadlineTimer &deadline);
    // Advances the sorted runs and merge of a large range of tied records.
    bool advanceTied(const QDeadlineTimer &deadline);

    enum class Phase { Entries, Sort, Done };
    const RowSortKeys &m_keys;
    // The records, one a row, in m_storage; the order is written into the
    // same memory as it grows (see appendOrder), so that a sort's highest
    // memory is its records (and 4 bytes a row of a tied range while it is
    // merged).
    static constexpr std::size_t IntsPerEntry = 6;
    std::vector<int> m_storage;
    Entry *m_entries = nullptr;
    std::size_t m_ordered = 0;
    Phase m_phase = Phase::Entries;
    std::size_t m_next = 0; // next row to make an entry for
    // Ranges still to sort, the first at the back.
    std::vector<Range> m_ranges;
    Split m_split; // while m_splitting
    bool m_splitting = false;
    // A large range of tied records: sorted in runs, then merged into the
    // order: each run's next entry, and a heap of the runs that have
    // entries left, the run with the first of them on top.
    std::optional<Range> m_tied;
    std::size_t m_nextRun = 0;
    std::vector<std::size_t> m_heads;
    std::vector<std::size_t> m_heap;
    std::vector<int> m_tiedOrder; // the merge's order, until it ends
    int m_bits = 8;
    bool m_byText = false;
    // Names in the order noNatural: a name's first characters count only up
    // to its first digit (see the entries).
    bool m_naturalNames = false;
};
