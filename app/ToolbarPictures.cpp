#include "ToolbarPictures.h"

#include "platform/IconThemeIndex.h"

#include <QPainter>
#include <QPolygon>

namespace {

const QColor Ink(0x30, 0x30, 0x30);
const QColor Fill(0x3b, 0x7b, 0xc8);

// A small framed square, the stand-in for an item's icon.
void drawTile(QPainter &p, int x, int y, int size)
{
    p.setPen(Ink);
    p.setBrush(Fill);
    p.drawRect(x, y, size - 1, size - 1);
}

// A line of text next to an item's icon.
void drawTextLine(QPainter &p, int x, int y, int length)
{
    p.setPen(Ink);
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
    }
    return "";
}

} // namespace

QIcon ToolbarPictures::icon(Picture picture)
{
    const QString name = QString::fromLatin1(themeName(picture));
    // The themes' go-up arrow is often a pale symbolic glyph that looks
    // disabled on a toolbar: ours is drawn in the toolbar's colours.
    if (picture != GoUp && platform::mayHaveThemeIcon(name) && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(drawn(picture));
}

QPixmap ToolbarPictures::drawn(Picture picture)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);

    switch (picture) {
    case GoUp: {
        // An arrow pointing up out of a folder's mouth.
        p.setPen(Ink);
        p.setBrush(QColor(0xe8, 0xc0, 0x50));
        p.drawRect(1, 9, 13, 5);
        p.setBrush(Fill);
        const QPolygon arrow({QPoint(7, 1), QPoint(13, 7), QPoint(10, 7), QPoint(10, 11),
                              QPoint(5, 11), QPoint(5, 7), QPoint(2, 7)});
        p.drawPolygon(arrow);
        break;
    }
    case ViewIcons:
        // Four large tiles.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                drawTile(p, 1 + column * 8, 1 + row * 8, 6);
        break;
    case ViewSmallIcons:
        // Small tiles with a short caption each, row by row.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column) {
                drawTile(p, column * 8, 1 + row * 5, 3);
                drawTextLine(p, column * 8 + 4, 2 + row * 5, 3);
            }
        break;
    case ViewList:
        // Two columns of small tiles with captions, filled top down.
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 4; ++row) {
                drawTile(p, column * 8, row * 4, 3);
                drawTextLine(p, column * 8 + 4, row * 4 + 1, 3);
            }
        break;
    case ViewDetails:
        // One wide row per item, split into columns.
        for (int row = 0; row < 4; ++row) {
            drawTile(p, 0, row * 4, 3);
            drawTextLine(p, 4, row * 4 + 1, 5);
            drawTextLine(p, 10, row * 4 + 1, 2);
            drawTextLine(p, 13, row * 4 + 1, 3);
        }
        break;
    }
    return pixmap;
}
