#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace platform {

// The local paths of a drop of URLs from another program, in the drop's order,
// decoded without loss (see PathCodec.h): the raw "text/uri-list" is read so a
// name that is not UTF-8 keeps its exact bytes. Non-local URLs are skipped.
PLATFORM_EXPORT QStringList localPathsFromMimeData(const QMimeData *mimeData);

// "file:" URLs of absolute paths given as their exact bytes, for a drag to
// other programs (QMimeData::setUrls): every byte that is not plain ASCII
// is percent-encoded as it is, so a name that is not UTF-8 arrives whole.
PLATFORM_EXPORT QList<QUrl> urlsOfLocalPaths(const QList<QByteArray> &paths);

} // namespace platform
