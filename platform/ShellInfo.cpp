#include "ShellInfo.h"

#include "PathCodec.h"
#include "SystemImageList.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

namespace platform {

namespace {

// What a listing needs of one MIME type, taken once per type.
struct TypeInfo
{
    QString typeName;
    int iconIndex = -1;
};

QStringView fileNamePart(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

// The extension of a file name: the text after its last ".", none for a name
// without one or whose only "." leads it (".profile" is a hidden file, not
// a file of the type "PROFILE").
QStringView extensionOf(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return fileName.sliced(dot + 1);
}

// The description of a file whose name matches no known type: the upper-cased
// extension and " file", as desktops name unknown types, or "File".
QString unknownTypeName(QStringView fileName)
{
    const QStringView extension = extensionOf(fileName);
    if (extension.isEmpty())
        return QStringLiteral("File");
    return displayText(extension).toUpper() + QStringLiteral(" file");
}

class ShellTypeCache
{
public:
    static ShellTypeCache &instance()
    {
        static ShellTypeCache cache;
        return cache;
    }

    // Type name and icon of a file name, decided from the name alone.
    const TypeInfo &lookUp(QStringView fileName)
    {
        // The file list asks twice in a row for the same name (icon, then
        // the Type column): the second time costs a comparison.
        if (m_lastValid && fileName == m_lastName)
            return m_last;

        const QString name = fileName.toString();
        const QList<QMimeType> matches = m_database.mimeTypesForFileName(name);
        if (matches.isEmpty()) {
            // No glob knows the name: the generic icon, a name made from
            // the extension.
            m_last = infoOf(m_database.mimeTypeForName(QStringLiteral("application/octet-stream")));
            m_last.typeName = unknownTypeName(fileName);
        } else {
            m_last = infoOf(preferred(matches));
        }
        m_lastName = name;
        m_lastValid = true;
        return m_last;
    }

    const TypeInfo &directory()
    {
        if (m_directory.iconIndex < 0) {
            m_directory.iconIndex = SystemImageList::instance().indexForIconName(QStringLiteral("folder"),
                                                                               QStringLiteral("inode-directory"));
            m_directory.typeName = m_database.mimeTypeForName(QStringLiteral("inode/directory")).comment();
        }
        return m_directory;
    }

private:
    // Where several types claim a name equally, the first by name is taken,
    // as QMimeDatabase::mimeTypeForFile() does, so the choice is the same on
    // every listing.
    static const QMimeType &preferred(const QList<QMimeType> &matches)
    {
        const QMimeType *best = &matches.first();
        for (const QMimeType &type : matches) {
            if (type.name() < best->name())
                best = &type;
        }
        return *best;
    }

    const TypeInfo &infoOf(const QMimeType &type)
    {
        const QString name = type.name();
        auto it = m_byMimeName.find(name);
        if (it == m_byMimeName.end()) {
            TypeInfo info;
            info.typeName = type.comment();
            info.iconIndex = SystemImageList::instance().indexForIconName(type.iconName(), type.genericIconName());
            it = m_byMimeName.insert(name, info);
        }
        return it.value();
    }

    QMimeDatabase m_database;
    QHash<QString, TypeInfo> m_byMimeName;
    TypeInfo m_directory;
    QString m_lastName;
    TypeInfo m_last;
    bool m_lastValid = false;
};

} // namespace

ShellFileInfo fileShellInfo(const QString &path)
{
    const QStringView fileName = fileNamePart(path);
    const TypeInfo &type = ShellTypeCache::instance().lookUp(fileName);
    ShellFileInfo info;
    info.displayName = displayText(fileName);
    info.iconIndex = type.iconIndex;
    info.typeName = type.typeName;
    return info;
}

ShellFileInfo directoryShellInfo(const QString &path)
{
    QStringView name(path);
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    if (name != u"/")
        name = fileNamePart(name);
    const TypeInfo &type = ShellTypeCache::instance().directory();
    ShellFileInfo info;
    info.displayName = displayText(name);
    info.iconIndex = type.iconIndex;
    info.typeName = type.typeName;
    return info;
}

QString typeNameForFileName(const QString &fileName)
{
    return ShellTypeCache::instance().lookUp(fileNamePart(fileName)).typeName;
}

const ShellFileInfo &FolderShellInfo()
{
    static const ShellFileInfo info = directoryShellInfo(QStringLiteral("/"));
    return info;
}

} // namespace platform
