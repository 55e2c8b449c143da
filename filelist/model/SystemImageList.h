#pragma once

#include "filelist/core/PlatformExport.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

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

    // Index of the theme icon `iconName`; when the theme has no such icon,
    // `fallbackName` (a generic icon) is used, then a drawn generic icon.
    // Registering the same name again returns the same index.
    int indexForIconName(const QString &iconName, const QString &fallbackName = {});

    // Index of the icon `make` gives, registered under `key` at the first call
    // (later calls with the same key return the same index without calling
    // `make`). For icons made here rather than found in a theme.
    int indexForMadeIcon(const QString &key, const std::function<QIcon()> &make);

    // Index of the icon at `index` with the symbolic-link emblem in its
    // lower right corner (the theme's "emblem-symbolic-link", or a drawn
    // arrow): how the desktop marks a link. Made once per icon.
    int linkedIconIndex(int index);

    // The icon at `index`, or a null icon for an index never handed out.
    QIcon icon(int index) const;
    int count() const;

private:
    SystemImageList();
    QList<QIcon> m_icons;
    QHash<QString, int> m_indexByName;
};

} // namespace platform
