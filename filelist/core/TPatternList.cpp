#include "TPatternList.h"

#include "TextOrder_p.h"

#include <algorithm>

namespace {

// The list's total order: the locale's case-insensitive order first, then the
// exact text, so two paths that differ only in letter case have a fixed place
// and an exact duplicate is found by one binary search.
bool entryLess(const QString &a, const QString &b)
{
    const int byLocale = ListCollator().compare(a, b);
    if (byLocale != 0)
        return byLocale < 0;
    return CompareCodePoints(a, b) < 0;
}

} // namespace

bool TPatternList::Add(const QString &text)
{
    const auto place = std::lower_bound(m_entries.begin(), m_entries.end(), text, entryLess);
    if (place != m_entries.end() && *place == text)
        return false;
    m_entries.insert(place, text);
    return true;
}

void ParseDirectories(TPatternList &List, const QString &Text)
{
    for (QStringView segment : QStringView(Text).tokenize(u';')) {
        // ";;", or a ";" at either end, names no directory: a "/" made from
        // it would silently list the root.
        if (segment.isEmpty())
            continue;
        QString directory = segment.toString();
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        List.Add(directory);
    }
}
