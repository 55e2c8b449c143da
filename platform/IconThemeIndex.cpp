/*
 * Decides cheaply whether an icon name can be ruled out for the icon themes Qt is set to use. On
 * construction it follows each theme and the themes it inherits, ending with hicolor, and collects
 * each theme folder's icon cache if it is at least as new as the folder and its subfolders. A
 * theme folder with no usable cache makes the index incomplete, and it then answers "maybe" for
 * every name. A lookup hashes the name into each cache's table, walks the chain, checks the
 * fallback folders for loose files, and retries with the name cut at each dash. current() rebuilds
 * the index whenever Qt's theme settings change.
 */
#include "IconThemeIndex.h"

#include "PathCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <memory>

#include <sys/stat.h>

namespace platform {

namespace {

// The modification time of `path`, or false when it cannot be read.
bool modificationTime(const QString &path, struct timespec &time)
{
    struct stat st;
    // Goes through the encoded bytes, so a path that is not UTF-8 still reaches its file.
    if (::stat(encodePath(path).constData(), &st) != 0)
        return false;
    time = st.st_mtim;
    return true;
}

bool isOlder(const struct timespec &a, const struct timespec &b)
{
    // (5 s, 900 ns) is older than (6 s, 0 ns).
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool isDirectory(const QString &path)
{
    // Qt resource paths, starting with ':', have no file for stat() to find.
    if (path.startsWith(u':'))
        return QFileInfo(path).isDir();
    struct stat st;
    return ::stat(encodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

quint32 read16(const QByteArray &data, quint32 offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
    // Numbers in the cache are big-endian: bytes 00 01 read as 1.
    return quint32(p[0]) << 8 | p[1];
}

quint32 read32(const QByteArray &data, quint32 offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// A string of the cache at `offset`, or an empty array when it runs past
// the end.
QByteArray cacheString(const QByteArray &data, quint32 offset)
{
    if (offset >= quint32(data.size()))
        return {};
    // A string with no NUL before the end of the data gives an empty array, which callers treat as
    // damaged or as no match.
    const qsizetype end = data.indexOf('\0', offset);
    return end < 0 ? QByteArray() : data.mid(offset, end - offset);
}

// The themes `theme` inherits, from the first index.theme found for it.
QStringList inheritedThemes(const QString &theme, const QStringList &searchPaths)
{
    // Only the first search path holding an index.theme counts: if it has no Inherits line, the
    // result is empty.
    for (const QString &path : searchPaths) {
        QFile index(path + u'/' + theme + QLatin1String("/index.theme"));
        if (!index.open(QIODevice::ReadOnly))
            continue;
        while (!index.atEnd()) {
            const QByteArray line = index.readLine().trimmed();
            if (line.startsWith("Inherits=")) {
                QStringList themes;
                // Skips "Inherits=" (9 characters); "a, b," gives "a" and "b".
                for (const QByteArray &name : line.mid(9).split(','))
                    if (!name.trimmed().isEmpty())
                        themes << QString::fromUtf8(name.trimmed());
                return themes;
            }
        }
        return {};
    }
    return {};
}

QString settingsKey()
{
    // Joins all four settings, so a change to any one of them makes current() build a new index.
    return QIcon::themeName() + u'\n' + QIcon::fallbackThemeName() + u'\n' + QIcon::themeSearchPaths().join(u'\n')
        + u'\n' + QIcon::fallbackSearchPaths().join(u'\n');
}

} // namespace

IconThemeIndex::IconThemeIndex(const QStringList &themes, const QStringList &searchPaths,
                               const QStringList &fallbackPaths)
    : m_searchPaths(searchPaths)
    , m_fallbackPaths(fallbackPaths)
{
    QStringList visited;
    for (const QString &theme : themes)
        addTheme(theme, visited);
    // Every theme falls back on hicolor in the end.
    addTheme(QStringLiteral("hicolor"), visited);
}

void IconThemeIndex::addTheme(const QString &theme, QStringList &visited)
{
    // The visited list stops inheritance cycles and themes reached twice.
    if (theme.isEmpty() || visited.contains(theme))
        return;
    visited << theme;
    for (const QString &path : std::as_const(m_searchPaths)) {
        const QString dir = path + u'/' + theme;
        if (!isDirectory(dir))
            continue;
        const QByteArray cache = validCache(dir);
        // One theme folder without a valid cache is enough to make mayHaveIcon() answer true for
        // every name.
        if (cache.isEmpty())
            m_complete = false;
        else
            m_caches << cache;
    }
    for (const QString &parent : inheritedThemes(theme, m_searchPaths))
        addTheme(parent, visited);
}

QByteArray IconThemeIndex::validCache(const QString &dir)
{
    // Resources have no modification times to check a cache against.
    if (dir.startsWith(u':'))
        return {};
    const QString path = dir + QLatin1String("/icon-theme.cache");
    struct timespec cacheTime, dirTime;
    // A cache older than its theme folder is stale.
    if (!modificationTime(path, cacheTime) || !modificationTime(dir, dirTime) || isOlder(cacheTime, dirTime))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // Needs the 12-byte header, with 1 in its first 16-bit field; offset 4 holds the hash table's
    // offset and offset 8 the folder list's.
    if (data.size() < 12 || read16(data, 0) != 1)
        return {};
    // Icons added to a folder after the cache was written are not in it.
    const quint32 listOffset = read32(data, 8);
    // The folder count's 4 bytes must fit; the size is at least 12 here, so the subtraction cannot
    // wrap.
    if (listOffset > quint32(data.size()) - 4)
        return {};
    const quint32 count = read32(data, listOffset);
    // Written as a division so that a huge count cannot overflow the byte total.
    if (count > (quint32(data.size()) - listOffset - 4) / 4)
        return {};
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray name = cacheString(data, read32(data, listOffset + 4 + 4 * i));
        struct timespec subdirTime;
        if (name.isEmpty())
            return {};
        // A subfolder changed after the cache was written makes the whole cache stale.
        if (modificationTime(dir + u'/' + QString::fromUtf8(name), subdirTime) && isOlder(cacheTime, subdirTime))
            return {};
    }
    return data;
}

bool IconThemeIndex::cacheLists(const QByteArray &cache, const QByteArray &name)
{
    // The cache's hash table: buckets of chains of icons, by GTK's hash of
    // the name (over signed chars).
    const quint32 size = quint32(cache.size());
    const quint32 hashOffset = read32(cache, 4);
    // validCache() accepted only caches of at least 12 bytes, so size - 4 cannot wrap.
    if (hashOffset > size - 4)
        return true; // damaged: no certainty
    const quint32 buckets = read32(cache, hashOffset);
    // Zero buckets would divide by zero below.
    if (buckets == 0 || buckets > (size - hashOffset - 4) / 4)
        return true;
    quint32 hash = 0;
    if (!name.isEmpty()) {
        hash = quint32(qint32(static_cast<signed char>(name.at(0))));
        for (qsizetype i = 1; i < name.size(); ++i)
            hash = (hash << 5) - hash + quint32(qint32(static_cast<signed char>(name.at(i))));
    }
    // Each icon record holds the next record's offset at 0 and its name's offset at 4; 0xFFFFFFFF
    // ends the chain.
    quint32 icon = read32(cache, hashOffset + 4 + 4 * (hash % buckets));
    // A chain longer than the file could hold is damaged.
    for (quint32 steps = 0; icon != 0xFFFFFFFF; ++steps) {
        // A record takes 12 bytes, so a chain with more steps than size / 12 must loop.
        if (icon > size - 12 || steps > size / 12)
            return true;
        if (cacheString(cache, read32(cache, icon + 4)) == name)
            return true;
        icon = read32(cache, icon);
    }
    return false;
}

bool IconThemeIndex::mayHaveIcon(const QString &name) const
{
    // Without every cache, or with no name, nothing can be ruled out.
    if (!m_complete || name.isEmpty())
        return true;
    // Qt also tries the name cut at each '-' from the end: "text-x-csrc",
    // "text-x", "text".
    QByteArray candidate = name.toUtf8();
    for (;;) {
        for (const QByteArray &cache : m_caches) {
            if (cacheLists(cache, candidate))
                return true;
        }
        for (const QString &path : m_fallbackPaths) {
            for (const char *suffix : {".png", ".svg", ".svgz", ".xpm"}) {
                // Loose files in the fallback folders count as icons too, with any of these
                // suffixes.
                if (QFileInfo::exists(path + u'/' + QString::fromUtf8(candidate) + QLatin1String(suffix)))
                    return true;
            }
        }
        const qsizetype dash = candidate.lastIndexOf('-');
        // Stops when there is no dash or only a leading one, so "-x" is never cut to an empty
        // name.
        if (dash <= 0)
            return false;
        candidate.truncate(dash);
    }
}

IconThemeIndex &IconThemeIndex::current()
{
    static std::unique_ptr<IconThemeIndex> index;
    const QString key = settingsKey();
    // Built on first use and again whenever the key differs; otherwise the same index is reused.
    if (!index || index->m_key != key) {
        // The chosen theme and the fallback theme; the constructor then adds hicolor.
        index = std::make_unique<IconThemeIndex>(QStringList{QIcon::themeName(), QIcon::fallbackThemeName()},
                                                 QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths());
        index->m_key = key;
    }
    return *index;
}

bool mayHaveThemeIcon(const QString &name)
{
    return IconThemeIndex::current().mayHaveIcon(name);
}

} // namespace platform
