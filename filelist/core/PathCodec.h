#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// File names on Linux are bytes. The file list works on QString, so names are
// decoded without loss: valid UTF-8 as usual, and every byte that is not part
// of valid UTF-8 as the lone surrogate U+DC00 + byte (the "surrogate escape"
// convention). encodePath() turns such a string back into the exact bytes, so
// a name that is not UTF-8 still opens the right file.
PLATFORM_EXPORT QString decodePath(QByteArrayView bytes);
PLATFORM_EXPORT QByteArray encodePath(QStringView path);

// The process's current directory, decoded without loss ("/" when it no
// longer exists).
PLATFORM_EXPORT QString currentDirectory();

// The readable form of a decoded path for display: escaped bytes shown as
// U+FFFD. Never pass the result back to the file system.
PLATFORM_EXPORT QString displayText(QStringView decodedPath);
// The same; a path without escaped bytes (nearly every one) is given back as
// it is, sharing its text.
PLATFORM_EXPORT QString displayText(const QString &decodedPath);

// A directory path in the form the path selector, the tree and the drive list
// compare: ending in "/". The empty path stays empty.
PLATFORM_EXPORT QString withFinalSlash(QString path);

} // namespace platform
