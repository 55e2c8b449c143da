#pragma once

#include "PlatformExport.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

namespace platform {

// The process-wide icon list shared by every list view: an icon is registered
// once, under its theme name, and rows carry only its index. The same index
// serves the large (32 pixel) and the small (16 pixel) view styles.
class PLATFORM_EXPORT SystemImageList
{
public:
    static constexpr int LargeIconSize = 32;
    static constexpr int SmallIconSize = 16;

    static SystemImageList &instance();

    // Whether the list names an icon theme for the whole application where
    // the platform names none (see SystemImageList.cpp): on by default. Set
    // it before the list is first used (the first list view makes it); it
    // has no effect afterwards.
    static void setPicksIconTheme(bool picks);
    static bool picksIconTheme();

    // Index of the theme icon `iconName`; when the theme has no such icon,
    // `fallbackName` (a generic icon) is used, then a drawn generic icon.
    // Registering the same name again returns the same index.
    int indexForIconName(const QString &iconName, const QString &fallbackName = {});

    // The icon at `index`, or a null icon for an index never handed out.
    QIcon icon(int index) const;
    int count() const;

private:
    SystemImageList();
    QList<QIcon> m_icons;
    QHash<QString, int> m_indexByName;
};

} // namespace platform
