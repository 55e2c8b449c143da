#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a window of the layout size `layout` goes on a screen whose free area
// is `available`, with `frame` the room the window manager's frame takes
// around it (all in the screen's logical pixels, which shrink as the scale
// factor grows). The layout's size and place are kept where the framed
// window fits; a window too large for the area is made as large as the area
// allows, and one that would stick out is moved into it (centred when it had
// to shrink). Never larger than `available` less `frame`.
QRect fittedWindowGeometry(const QRect &layout, const QRect &available, const QMargins &frame);

// The frame a window manager is likely to put around a window (a title bar
// above it, thin borders elsewhere), for placing a window not yet shown.
QMargins likelyWindowFrame(const QWidget *window);

// Moves and sizes `window` (not yet shown) so that it fits the free area of
// the screen it will appear on.
void fitWindowToScreen(QWidget *window);
