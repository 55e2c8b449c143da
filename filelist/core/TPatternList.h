#pragma once

#include "FileListExport.h"

#include <QString>
#include <QStringList>

// A sorted list of texts without duplicates: the file list's directory list.
// Entries are ordered by the locale's case-insensitive comparison, ties by
// their exact text; an entry is a duplicate only when it is exactly equal,
// since Linux paths that differ in letter case name different directories.
class FILELIST_EXPORT TPatternList
{
public:
    // Inserts `text` in order; returns false when it is already held.
    bool Add(const QString &text);
    void Clear() { m_entries.clear(); }
    int Count() const { return int(m_entries.size()); }
    const QString &operator[](int index) const { return m_entries[index]; }
    const QStringList &Entries() const { return m_entries; }
    // The entries joined by ";" (no ";" at the end).
    QString Text() const { return m_entries.join(QLatin1Char(';')); }

private:
    QStringList m_entries;
};

// Adds the ";"-separated directories of `Text` to `List`, each ending in "/".
// Empty segments are skipped.
FILELIST_EXPORT void ParseDirectories(TPatternList &List, const QString &Text);
