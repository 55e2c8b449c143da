#include "DirectoryCheck.h"

#include "PathCodec.h"

#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

DirectoryState directoryState(const QString &path)
{
    // A final "/" would make a file look missing rather than not a folder.
    QByteArray bytes = encodePath(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat st;
    if (bytes.isEmpty() || bytes.contains('\0') || ::stat(bytes.constData(), &st) != 0)
        return DirectoryState::Missing;
    if (!S_ISDIR(st.st_mode))
        return DirectoryState::NotADirectory;
    // Listing needs both: reading the names and looking each one up.
    if (::access(bytes.constData(), R_OK | X_OK) != 0)
        return DirectoryState::Unreadable;
    return DirectoryState::Listable;
}

QString absoluteDirectoryPath(const QString &path)
{
    QString joined = path.startsWith(QLatin1Char('/')) ? path : withFinalSlash(currentDirectory()) + path;
    const QStringList levels = joined.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (levels.contains(QLatin1String(".."))) {
        // Only the kernel knows where ".." after a link leads.
        char *resolved = ::realpath(encodePath(joined).constData(), nullptr);
        if (resolved) {
            const QString result = decodePath(QByteArrayView(resolved));
            std::free(resolved);
            return withFinalSlash(result);
        }
    }
    QString cleaned = QStringLiteral("/");
    for (const QString &level : levels) {
        if (level == QLatin1String("."))
            continue;
        cleaned += level + QLatin1Char('/');
    }
    return cleaned;
}

} // namespace platform
