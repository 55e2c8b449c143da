#pragma once

// Text orders shared by the file list's lists and sort. Private to filelist/.

#include <QCollator>
#include <QStringView>

#include <algorithm>

// A UTF-16 unit's place in code point order: surrogates (D800..DFFF, the
// halves of supplementary characters) after U+FFFF. Fits in 17 bits.
inline int CodePointRank(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c >= 0xE000 ? c - 0x800 : c + 0x2000;
}

// Orders two texts by Unicode code point. Plain UTF-16 comparison would put
// supplementary characters (stored as surrogate pairs, D800..DFFF) before
// U+E000..U+FFFF; shifting the units at the first difference mends that.
// Returns -1, 0 or 1; a text that is a prefix of the other sorts first.
inline int CompareCodePoints(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (pa[i] != pb[i]) {
            const auto codePointRank = [](char16_t c) -> int {
                if (c < 0xD800)
                    return c;
                return c >= 0xE000 ? c - 0x800 : c + 0x2000;
            };
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
        }
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Orders two texts given as sequences of ranks (the code point order of
// their upper-cased characters, see CompareCodePoints), except that runs of
// ASCII digits compare by their numeric value: "FILE2" before "FILE10".
// Leading zeros do not count ("7" and "007" compare equal here: the caller
// breaks such ties by the plain order). Returns -1, 0 or 1. `rankA(i)` and
// `rankB(i)` give the rank of character i.
template <typename RankA, typename RankB>
int CompareNaturalRanks(qsizetype lengthA, RankA rankA, qsizetype lengthB, RankB rankB)
{
    const auto isDigit = [](auto rank) { return rank >= u'0' && rank <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < lengthA && j < lengthB) {
        const auto a = rankA(i);
        const auto b = rankB(j);
        if (isDigit(a) && isDigit(b)) {
            while (i < lengthA && rankA(i) == u'0')
                ++i;
            while (j < lengthB && rankB(j) == u'0')
                ++j;
            qsizetype endA = i, endB = j;
            while (endA < lengthA && isDigit(rankA(endA)))
                ++endA;
            while (endB < lengthB && isDigit(rankB(endB)))
                ++endB;
            // More significant digits: a greater number.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                if (rankA(i) != rankB(j))
                    return rankA(i) < rankB(j) ? -1 : 1;
            }
            continue;
        }
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < lengthA)
        return 1;
    return j < lengthB ? -1 : 0;
}

// The locale-aware, case-insensitive order of the system locale that the
// mask list and the directory list are kept in. One collator per thread,
// made on first use.
const QCollator &ListCollator();
