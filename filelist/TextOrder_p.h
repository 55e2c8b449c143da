#pragma once

// Text orders shared by the file list's lists and sort. Private to filelist/.

#include <QCollator>
#include <QStringView>

#include <algorithm>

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

// The locale-aware, case-insensitive order of the system locale that the
// mask list and the directory list are kept in. One collator per thread,
// made on first use.
const QCollator &ListCollator();
