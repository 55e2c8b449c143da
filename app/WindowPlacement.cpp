/*
 * Sizes and places a window that is not yet shown so that it fits the free area of its screen,
 * allowing for a frame guessed from the style's title-bar height.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

QRect fittedWindowGeometry(const QRect &layout, const QRect &available, const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    // When the frame alone fills the area, the layout is returned unchanged.
    if (room.width() <= 0 || room.height() <= 0)
        return layout;
    const QSize size = layout.size().boundedTo(room.size());
    QRect placed(layout.topLeft(), size);
    if (room.contains(placed))
        return placed;
    // A shrunk window is centred, then pushed right or down so its top-left stays inside the room.
    if (size != layout.size()) {
        placed.moveCenter(room.center());
        placed.moveTopLeft(QPoint(std::max(placed.left(), room.left()), std::max(placed.top(), room.top())));
        return placed;
    }
    // Keeps as much of the layout's place as the area allows.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - size.height() + 1));
    return placed;
}

QMargins likelyWindowFrame(const QWidget *window)
{
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = 4;
    return QMargins(border, titleBar + border, border, border);
}

void fitWindowToScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = fittedWindowGeometry(window->geometry(), screen->availableGeometry(), likelyWindowFrame(window));
    window->setGeometry(fitted);
}
