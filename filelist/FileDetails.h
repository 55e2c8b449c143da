#pragma once

#include "platform/FindData.h"

#include <QString>

// The detail texts of a row, from the entry's find data alone.

// The size right-aligned in ten characters ("%10d"); empty for a directory.
QString FormatFileSize(quint64 Size, quint32 Attributes);

// One letter per attribute bit, in the order D A R S H T.
QString FormatAttributes(quint32 Attributes);

// The local date, two blanks and the local time without seconds, in the
// system locale's short formats; the zero time gives the empty text.
QString FormatFileTime(const platform::FileTime &FileTime);

// The extension of a short name: from its last "." to the end, or empty when
// the last ".", "/" or ":" found from the end is not a ".".
QString DosExtension(const QString &DosName);
