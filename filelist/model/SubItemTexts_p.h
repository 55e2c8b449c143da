#pragma once

#include "SubItemRange.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace platform::detail {

// The sub-item texts of the rows of one list model.
//
// The texts of a directory's rows repeat: the same type names, the same
// small sizes, the same minutes, one path. A list of its own per row costs
// about a hundred bytes a row even when every text in it is shared, so a
// row holds only the numbers of its texts here, four bytes each, and each
// text that rows share is held once.
//
// A text is known again by its character data: a string the caller made
// for this row alone (not shared with anyone) is taken as new without a
// look-up; one that is shared, such as a formatter's cached text, is looked
// up by the address of its data. Every text kept here is kept alive by this
// store, so no address can come back for another text while the store
// lives. Telling two equal texts of different origin apart costs a few bytes
// and never a wrong text.
class SubItemTexts
{
public:
    using Range = SubItemRange;
    // The most sub-items a row can hold.
    static constexpr int MaxCount = 0xFFFF;

    SubItemTexts();
    ~SubItemTexts();
    SubItemTexts(const SubItemTexts &) = delete;
    SubItemTexts &operator=(const SubItemTexts &) = delete;

    // Text `index` of `range`; a null string outside 0 .. count-1.
    const QString &at(const Range &range, int index) const;
    // Appends `text` to `range`, which may move. Ignored once the range
    // holds MaxCount texts.
    void append(Range &range, const QString &text);
    // Room for `count` texts in `range` at least.
    void reserve(Range &range, int count);

    // Frees the texts and numbers from the back until `deadline` has
    // expired; true once all are freed. The store holds nothing then.
    bool release(const QDeadlineTimer &deadline);

private:
    quint32 textNumber(const QString &text);
    quint32 keep(const QString &text);
    // `count` free numbers in a row, in the last chunk (or a new one).
    quint32 allocate(int count);
    quint32 &number(quint32 position) { return m_chunks[position / ChunkSize][position % ChunkSize]; }
    quint32 number(quint32 position) const { return m_chunks[position / ChunkSize][position % ChunkSize]; }

    static constexpr quint32 ChunkSize = 65536; // numbers; a range fits in one
    std::deque<QString> m_texts; // text 0: the null string
    QHash<const QChar *, quint32> m_shared; // shared texts, by their data
    // The shared texts met last, by their data's address: most rows repeat
    // the texts of the rows before them, and this saves the hash look-up.
    std::array<std::pair<const QChar *, quint32>, 64> m_recent{};
    std::vector<std::unique_ptr<quint32[]>> m_chunks;
    quint32 m_used = 0; // numbers handed out, the last chunk's included
};

} // namespace platform::detail
