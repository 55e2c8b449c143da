#pragma once

#include "FileListExport.h"

#include <QString>
#include <QStringList>

// File name masks: patterns with "*" (any run of characters) and "?" (one
// character), separated by ";" or ",". These are plain functions: no window,
// no file system.

// Replaces `List` with the patterns of `Text`, folded, expanded and sorted.
FILELIST_EXPORT void ParseMask(const QString &Text, QStringList &List, bool ExpandWords, bool CaseSensitive);

// Does the pattern list take every name ("*" or "*.*" among its patterns)?
// A list of ParseMask that does needs no name matched.
FILELIST_EXPORT bool TakesEveryName(const QStringList &List);

// `Text` unchanged when `CaseSensitive`, else in lower case.
FILELIST_EXPORT QString FoldCase(const QString &Text, bool CaseSensitive);

// Does `Name` match `Pattern`? Compared exactly as passed (fold beforehand).
// "*" stands for any run of characters, "?" for exactly one; the whole name
// must fit, in any way of splitting it ("*.txt" takes "a.txt.txt"). "*" and
// "*.*" take every name. A pattern without wildcards must equal the name
// (`ExactMatch`) or occur in it. O(name length x pattern length) at worst.
FILELIST_EXPORT bool MatchWildcard(QStringView Name, QStringView Pattern, bool ExactMatch);

// Does `Name`, folded, match at least one of the (already folded) patterns?
FILELIST_EXPORT bool MatchPatterns(const QString &Name, const QStringList &List, bool ExactMatch, bool CaseSensitive);
