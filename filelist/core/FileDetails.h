#pragma once

#include "FileListExport.h"
#include "FindData.h"

#include <QString>

// The detail texts of a row, from the entry's find data alone.

// The size right-aligned in ten characters ("%10d"); empty for a directory.
FILELIST_EXPORT QString FormatFileSize(quint64 Size, quint32 Attributes);

// One letter per attribute bit, in the order D A R S H T.
FILELIST_EXPORT QString FormatAttributes(quint32 Attributes);

// The local date, two blanks and the local time without seconds, in the
// system locale's short formats; the zero time gives the empty text.
FILELIST_EXPORT QString FormatFileTime(const platform::FileTime &FileTime);

// The extension of a short name: from its last "." to the end, or empty when
// the last ".", "/" or ":" found from the end is not a ".".
FILELIST_EXPORT QString DosExtension(const QString &DosName);
