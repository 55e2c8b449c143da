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

// The rows of a listing made in one go. FormatFileTime looks at the time zone
// (TZ, and /etc/localtime at most once a second) before every text, as a
// program may set TZ and format at once; while an object of this class lives,
// FormatFileTime on its thread looks once, at its first text, and takes the
// zone it found for the texts after it. zoneMayHaveChanged() makes the next
// text look again: after anything that may have set TZ (an event loop turn,
// a handler). Objects may nest.
class FILELIST_EXPORT FileTimeRun
{
public:
    FileTimeRun();
    ~FileTimeRun();
    FileTimeRun(const FileTimeRun &) = delete;
    FileTimeRun &operator=(const FileTimeRun &) = delete;

    static void zoneMayHaveChanged();
};

// The extension of a short name: from its last "." to the end, or empty when
// the last ".", "/" or ":" found from the end is not a ".".
FILELIST_EXPORT QString DosExtension(const QString &DosName);
