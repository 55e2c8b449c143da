/*
 * Turns a path's bytes into a URL and opens it, either with the opener set by setOpener or with
 * QDesktopServices. Both functions share that opener through one function-local static.
 */
#include "DefaultApplication.h"

#include "filelist/core/FileDrop.h"

#include <QDesktopServices>

namespace {

DefaultApplication::Opener &replacedOpener()
{
    static DefaultApplication::Opener opener;
    return opener;
}

} // namespace

namespace DefaultApplication {

QUrl urlOf(const QByteArray &path)
{
    return platform::urlsOfLocalPaths({path}).value(0);
}

bool open(const QByteArray &path)
{
    const QUrl url = urlOf(path);
    if (!url.isValid() || url.isEmpty())
        return false;
    // A std::function counts as true only when it holds a target, so an empty opener falls through
    // to QDesktopServices.
    if (const Opener &opener = replacedOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    replacedOpener() = std::move(opener);
}

} // namespace DefaultApplication
