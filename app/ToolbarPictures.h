#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the main window's toolbar buttons: the desktop theme's icon
// where the theme has one, otherwise a 16 x 16 picture drawn here, so that no
// button is ever blank.
class ToolbarPictures
{
public:
    enum Picture { GoUp, ViewIcons, ViewSmallIcons, ViewList, ViewDetails };

    static QIcon icon(Picture picture);
    // The drawn 16 x 16 picture, used where the theme has no icon.
    static QPixmap drawn(Picture picture);

    static constexpr int Size = 16;
};
