#include "IconThemeIndex.h"

#include "filelist/core/PathCodec.h"
#include "IconCache_p.h"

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
    if (::stat(encodePath(path).constData(), &st) != 0)
        return false;
    time = st.st_mtim;
    return true;
}

bool isOlder(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The themes `theme` inherits, from the first index.theme found for it, read
// as Qt reads it: the key "Inherits" of the section "[Icon Theme]", the last
// one if there are several, spaces around "=" and the names allowed. Nothing
// when the value is quoted or escaped: its reading is not certain.
std::optional<QStringList> inheritedThemes(const QString &theme, const QStringList &searchPaths)
{
    for (const QString &path : searchPaths) {
        QFile index(path + u'/' + theme + QLatin1String("/index.theme"));
        if (!index.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = index.readAll();
        QByteArray value;
        bool inThemeSection = false;
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0)
                end = text.size();
            const QByteArray line = text.sliced(start, end - start).trimmed();
            start = end + 1;
            if (line.startsWith('[')) {
                inThemeSection = line == "[Icon Theme]";
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (inThemeSection && equals > 0 && line.left(equals).trimmed() == "Inherits")
                value = line.mid(equals + 1).trimmed();
        }
        if (value.contains('"') || value.contains('\\'))
            return std::nullopt;
        QStringList themes;
        for (const QByteArray &name : value.split(','))
            if (!name.trimmed().isEmpty())
                themes << QString::fromUtf8(name.trimmed());
        return themes;
    }
    return QStringList();
}

QString settingsKey()
{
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

IconThemeIndex::~IconThemeIndex() = default;

void IconThemeIndex::addTheme(const QString &theme, QStringList &visited)
{
    if (theme.isEmpty() || visited.contains(theme))
        return;
    visited << theme;
    for (const QString &path : std::as_const(m_searchPaths)) {
        const QString dir = path + u'/' + theme;
        if (dir.startsWith(u':')) {
            // Resources have no modification times to check a cache against.
            if (QFileInfo(dir).isDir())
                m_complete = false;
            continue;
        }
        struct stat st;
        if (::stat(encodePath(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (auto cache = validCache(dir, st.st_mtim))
            m_caches.push_back(std::move(*cache));
        else
            m_complete = false;
    }
    const std::optional<QStringList> parents = inheritedThemes(theme, m_searchPaths);
    if (!parents) {
        m_complete = false;
        return;
    }
    for (const QString &parent : *parents)
        addTheme(parent, visited);
}

std::optional<detail::IconCache> IconThemeIndex::validCache(const QString &dir, const struct timespec &dirTime)
{
    const QString path = dir + QLatin1String("/icon-theme.cache");
    struct timespec cacheTime;
    if (!modificationTime(path, cacheTime) || isOlder(cacheTime, dirTime))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    detail::IconCache cache(file.readAll());
    if (!cache.isValid())
        return {};
    // Icons added to a folder after the cache was written are not in it.
    for (const QByteArray &name : cache.directories()) {
        struct timespec subdirTime;
        if (modificationTime(dir + u'/' + QString::fromUtf8(name), subdirTime) && isOlder(cacheTime, subdirTime))
            return {};
    }
    return cache;
}

bool IconThemeIndex::mayHaveIcon(const QString &name) const
{
    // Qt loads a path from its file, whatever the theme.
    if (!m_complete || name.isEmpty() || name.contains(u'/'))
        return true;
    // Qt also tries the name cut at each '-' from the end: "text-x-csrc",
    // "text-x", "text".
    QByteArray candidate = name.toUtf8();
    for (;;) {
        for (const detail::IconCache &cache : m_caches) {
            if (cache.lists(candidate))
                return true;
        }
        for (const QString &path : m_fallbackPaths) {
            for (const char *suffix : {".png", ".svg", ".svgz", ".xpm"}) {
                if (QFileInfo::exists(path + u'/' + QString::fromUtf8(candidate) + QLatin1String(suffix)))
                    return true;
            }
        }
        const qsizetype dash = candidate.lastIndexOf('-');
        if (dash <= 0)
            return false;
        candidate.truncate(dash);
    }
}

IconThemeIndex &IconThemeIndex::current()
{
    static std::unique_ptr<IconThemeIndex> index;
    const QString key = settingsKey();
    if (!index || index->m_key != key) {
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
