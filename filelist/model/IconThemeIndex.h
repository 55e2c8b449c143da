#pragma once

#include "filelist/core/PlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ctime>
#include <vector>

namespace platform {

namespace detail {
class IconCache;
}

// Answers "can the icon theme have an icon of this name?" from the themes'
// icon caches (the icon-theme.cache files that GTK's update tool writes), without
// asking Qt's icon loader.
//
// Qt looks an icon up through the whole chain of themes, down to hicolor.
// An icon that no theme has costs the most: the loader then reads the index
// of every theme in the chain, hicolor's naming some 650 folders, a few
// milliseconds the first time. The toolbar's view pictures and many file
// types' icons are missing from common themes, so this was paid at every
// start.
//
// The answer is "no" only when it is certain: every folder of every theme in
// the chain has an up-to-date cache (as Qt itself requires before it trusts
// one), none of them lists the name or any shorter name Qt falls back on (the
// name cut at its last '-'), and no fallback folder holds a file of that
// name. Otherwise the answer is "maybe", and the caller asks Qt as before.
class PLATFORM_EXPORT IconThemeIndex
{
public:
    // The themes to search, most specific first, and the folders themes live
    // in; `fallbackPaths` hold unthemed icons, found by file name.
    IconThemeIndex(const QStringList &themes, const QStringList &searchPaths, const QStringList &fallbackPaths);
    ~IconThemeIndex();
    IconThemeIndex(const IconThemeIndex &) = delete;
    IconThemeIndex &operator=(const IconThemeIndex &) = delete;

    // For QIcon's current theme settings; made again when they change.
    static IconThemeIndex &current();

    bool mayHaveIcon(const QString &name) const;

    // True when every theme folder has an up-to-date cache, so that
    // mayHaveIcon() can say no.
    bool isComplete() const { return m_complete; }

private:
    void addTheme(const QString &theme, QStringList &visited);
    // The cache of the theme folder `dir` (last changed at `dirTime`),
    // unless it has none that is up to date.
    static std::optional<detail::IconCache> validCache(const QString &dir, const struct timespec &dirTime);

    QStringList m_searchPaths;
    QStringList m_fallbackPaths;
    std::vector<detail::IconCache> m_caches;
    bool m_complete = true;
    QString m_key; // the settings it was made for
};

// IconThemeIndex::current().mayHaveIcon(name).
PLATFORM_EXPORT bool mayHaveThemeIcon(const QString &name);

} // namespace platform
