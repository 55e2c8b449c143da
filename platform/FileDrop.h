#pragma once

#include "PlatformExport.h"

#include <QStringList>

class QMimeData;

namespace platform {

// The local paths of a drop of URLs from another program, in the drop's order,
// decoded without loss (see PathCodec.h): the raw "text/uri-list" is read so a
// name that is not UTF-8 keeps its exact bytes. Non-local URLs are skipped.
PLATFORM_EXPORT QStringList localPathsFromMimeData(const QMimeData *mimeData);

} // namespace platform
