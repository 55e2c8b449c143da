#include "FileDrop.h"

#include "PathCodec.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace platform {

namespace {

const QString UriListMimeType = QStringLiteral("text/uri-list");

// The local path of one line of a uri-list, decoded without loss, or a null
// string when the line is not a local file URL.
QString localPathFromUriLine(const QByteArray &line)
{
    static const QByteArray scheme("file:");
    if (!line.left(scheme.size()).toLower().startsWith(scheme))
        return {};
    QByteArray rest = line.mid(scheme.size());
    qsizetype slash = 0;
    if (rest.startsWith("//")) {
        // file:///path (empty host) or file://localhost/path; any other host
        // is a file on another machine.
        rest = rest.mid(2);
        slash = rest.indexOf('/');
        if (slash < 0)
            return {};
        const QByteArray host = rest.left(slash).toLower();
        if (!host.isEmpty() && host != "localhost")
            return {};
    } else if (!rest.startsWith('/')) {
        return {}; // file:/path is the short form; anything else is no path
    }
    QByteArray path = rest.mid(slash);
    // A fragment or a query is not part of the name: a "#" or "?" that is
    // part of a file name comes percent-encoded.
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0)
        path.truncate(fragment);
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    // Percent-decoding gives the name's exact bytes, UTF-8 or not. No file
    // name holds a NUL byte: such a URL names no file.
    const QByteArray bytes = QByteArray::fromPercentEncoding(path);
    if (bytes.contains('\0'))
        return {};
    return decodePath(bytes);
}

} // namespace

QStringList localPathsFromMimeData(const QMimeData *mimeData)
{
    QStringList paths;
    if (!mimeData)
        return paths;

    if (mimeData->hasFormat(UriListMimeType)) {
        const QByteArray list = mimeData->data(UriListMimeType);
        // One URL per line, lines ended by CRLF (or a bare LF), "#" comments.
        for (const QByteArray &rawLine : list.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QString path = localPathFromUriLine(line);
            if (!path.isNull())
                paths.append(path);
        }
        return paths;
    }

    // No raw list (a drop made inside this program): the URLs as Qt has them.
    for (const QUrl &url : mimeData->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QList<QUrl> urlsOfLocalPaths(const QList<QByteArray> &paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QByteArray &path : paths) {
        if (!path.startsWith('/'))
            continue; // only absolute paths name a file for another program
        // Unreserved characters and "/" stay as they are; every other byte
        // is percent-encoded, so QUrl keeps bytes that are not UTF-8 encoded.
        urls.append(QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode));
    }
    return urls;
}

} // namespace platform
