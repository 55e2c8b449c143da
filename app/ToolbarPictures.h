#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>

// The pictures of the main window's toolbar buttons: the desktop theme's icon
// where the theme has one, otherwise a 16 x 16 picture drawn here, so that no
// button is ever blank. The drawn pictures take their lines from the
// palette's text colour and their tiles from its highlight colour, so they
// read on a dark palette as on a light one.
class ToolbarPictures
{
public:
    enum Picture { GoUp, ViewIcons, ViewSmallIcons, ViewList, ViewDetails, GoBack, GoForward };

    static QIcon icon(Picture picture, const QPalette &palette);
    // The drawn 16 x 16 picture in `palette`'s colours, with `scale` device
    // pixels to a picture pixel (2 for a screen scaled twice).
    static QPixmap drawn(Picture picture, const QPalette &palette, int scale = 1);

    static constexpr int Size = 16;
};
