#pragma once

#include "PlatformExport.h"

#include <QString>
#include <QStringView>

namespace platform {

// `text` made fit for a one-line label: control characters (a newline or a
// tab in a file name) become their visible symbols from the Control Pictures
// block (U+2400 + code, U+2421 for DEL), and the Unicode line and paragraph
// separators and NEL the newline symbol, so the label never breaks or shows
// a blank gap. For showing only; the path itself keeps its characters.
PLATFORM_EXPORT QString singleLineText(QStringView text);

} // namespace platform
