#include "IconThemeChoice_p.h"

#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

// Without a desktop environment Qt may find no icon theme at all: the theme
// name is the bare "hicolor" (which holds few MIME icons), or, on a platform
// without a desktop theme such as "offscreen", empty, with no icon directory
// to search. The system's icon directories are then named explicitly. With
// no theme at all, Adwaita (installed with GTK on most systems) becomes the
// theme where Qt can find it, so files and folders still get their usual
// icons (its generic ones: "text-x-generic" for every text type), and
// hicolor, which every theme inherits, stays the last place looked in, as the
// icon theme rules have it: reading its index (some 650 folders) first cost
// a few milliseconds of every start. A bare "hicolor" keeps its place and
// gets Adwaita as the fallback theme.
void pickIconTheme()
{
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return;

    QStringList searchPaths = QIcon::themeSearchPaths();
    const bool searchesDisk = std::any_of(searchPaths.cbegin(), searchPaths.cend(),
                                          [](const QString &path) { return !path.startsWith(u':'); });
    if (!searchesDisk) {
        searchPaths += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                 QStandardPaths::LocateDirectory);
        QIcon::setThemeSearchPaths(searchPaths);
    }
    const bool adwaitaFound = std::any_of(searchPaths.cbegin(), searchPaths.cend(), [](const QString &path) {
        return QFileInfo::exists(path + QLatin1String("/Adwaita/index.theme"));
    });
    if (theme.isEmpty()) {
        QIcon::setThemeName(adwaitaFound ? QStringLiteral("Adwaita") : QStringLiteral("hicolor"));
        return;
    }
    const QString fallback = QIcon::fallbackThemeName();
    if (adwaitaFound && (fallback.isEmpty() || fallback == QLatin1String("hicolor")))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace platform
