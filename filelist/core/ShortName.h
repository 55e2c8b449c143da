#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>

namespace platform {

// True when `name` already is a legal 8.3 name (letter case aside), such as
// "README.TXT" or "notes.txt": such a name needs no short form.
PLATFORM_EXPORT bool isLegalShortName(QByteArrayView name);

// The short (8.3) name of `name`: empty when the name is a legal 8.3 name,
// otherwise an upper-case name of at most 8 + 3 characters with a "~" and a
// suffix derived from the whole name, so that it is the same on every listing
// and tells apart names that share their first characters.
PLATFORM_EXPORT QByteArray makeShortName(QByteArrayView name);

} // namespace platform
