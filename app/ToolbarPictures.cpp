#include "ToolbarPictures.h"

#include "filelist/model/IconThemeIndex.h"

#include <QPainter>
#include <QPolygon>

namespace {

// The colours of one drawing: lines in the colour of the toolbar's text,
// tiles in its highlight colour, so both stand out from the toolbar whatever
// its background.
struct Colours
{
    QColor ink;
    QColor fill;
};

Colours coloursOf(const QPalette &palette)
{
    return {palette.color(QPalette::Active, QPalette::ButtonText), palette.color(QPalette::Active, QPalette::Highlight)};
}

// A small framed square, the stand-in for an item's icon.
void drawTile(QPainter &p, const Colours &colours, int x, int y, int size)
{
    p.setPen(colours.ink);
    p.setBrush(colours.fill);
    p.drawRect(x, y, size - 1, size - 1);
}

// A line of text next to an item's icon.
void drawTextLine(QPainter &p, const Colours &colours, int x, int y, int length)
{
    p.setPen(colours.ink);
    p.drawLine(x, y, x + length - 1, y);
}

const char *themeName(ToolbarPictures::Picture picture)
{
    switch (picture) {
    case ToolbarPictures::GoUp:
        return "go-up";
    case ToolbarPictures::ViewIcons:
        return "view-list-icons";
    case ToolbarPictures::ViewSmallIcons:
        return "view-list-compact";
    case ToolbarPictures::ViewList:
        return "view-list-text";
    case ToolbarPictures::ViewDetails:
        return "view-list-details";
    case ToolbarPictures::GoBack:
        return "go-previous";
    case ToolbarPictures::GoForward:
        return "go-next";
    }
    return "";
}

} // namespace

QIcon ToolbarPictures::icon(Picture picture, const QPalette &palette)
{
    const QString name = QString::fromLatin1(themeName(picture));
    // The themes' arrows are often pale symbolic glyphs that look disabled
    // on a toolbar: ours are drawn in the toolbar's colours.
    const bool arrow = picture == GoUp || picture == GoBack || picture == GoForward;
    if (!arrow && platform::mayHaveThemeIcon(name) && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // Sharp on screens scaled twice too, rather than a blurred enlargement.
    QIcon icon;
    for (const int scale : {1, 2})
        icon.addPixmap(drawn(picture, palette, scale));
    return icon;
}

QPixmap ToolbarPictures::drawn(Picture picture, const QPalette &palette, int scale)
{
    QPixmap pixmap(Size * scale, Size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const Colours colours = coloursOf(palette);

    switch (picture) {
    case GoUp: {
        // An arrow pointing up out of a folder's mouth.
        p.setPen(colours.ink);
        // A deep gold: as far from a light toolbar as from a dark one.
        p.setBrush(QColor(0xd8, 0xa0, 0x20));
        p.drawRect(1, 9, 13, 5);
        p.setBrush(colours.fill);
        const QPolygon arrow({QPoint(7, 1), QPoint(13, 7), QPoint(10, 7), QPoint(10, 11),
                              QPoint(5, 11), QPoint(5, 7), QPoint(2, 7)});
        p.drawPolygon(arrow);
        break;
    }
    case GoBack:
    case GoForward: {
        // A wide arrow pointing the way it goes, filled like the go-up one.
        p.setPen(colours.ink);
        p.setBrush(colours.fill);
        QPolygon arrow({QPoint(1, 7), QPoint(7, 1), QPoint(7, 4), QPoint(14, 4),
                        QPoint(14, 10), QPoint(7, 10), QPoint(7, 13)});
        if (picture == GoForward) {
            for (QPoint &point : arrow)
                point.setX(15 - point.x());
        }
        p.drawPolygon(arrow);
        break;
    }
    case ViewIcons:
        // Four large tiles.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                drawTile(p, colours, 1 + column * 8, 1 + row * 8, 6);
        break;
    case ViewSmallIcons:
        // Small tiles with a short caption each, row by row.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column) {
                drawTile(p, colours, column * 8, 1 + row * 5, 3);
                drawTextLine(p, colours, column * 8 + 4, 2 + row * 5, 3);
            }
        break;
    case ViewList:
        // Two columns of small tiles with captions, filled top down.
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 4; ++row) {
                drawTile(p, colours, column * 8, row * 4, 3);
                drawTextLine(p, colours, column * 8 + 4, row * 4 + 1, 3);
            }
        break;
    case ViewDetails:
        // One wide row per item, split into columns.
        for (int row = 0; row < 4; ++row) {
            drawTile(p, colours, 0, row * 4, 3);
            drawTextLine(p, colours, 4, row * 4 + 1, 5);
            drawTextLine(p, colours, 10, row * 4 + 1, 2);
            drawTextLine(p, colours, 13, row * 4 + 1, 3);
        }
        break;
    }
    return pixmap;
}
