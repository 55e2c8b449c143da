#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

// Opening a file in the user's default application for its type, the
// desktop's usual way: a "file:" URL of the path's exact bytes handed to
// QDesktopServices, which starts the freedesktop opener (xdg-open) or asks
// the desktop portal. No shell ever sees the path, and a name that is not
// UTF-8 reaches the application whole.
namespace DefaultApplication {

// Opens `path` (absolute, exact bytes). False when no opener could be
// started; whether an application then takes the file is the desktop's
// business.
bool open(const QByteArray &path);

// The URL open() hands over for `path`.
QUrl urlOf(const QByteArray &path);

// What starts the opener; an empty function restores QDesktopServices.
// For tests, which must not start the desktop's applications.
using Opener = std::function<bool(const QUrl &url)>;
void setOpener(Opener opener);

} // namespace DefaultApplication
