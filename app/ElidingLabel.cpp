/*
 * Paints a label whose middle part is shortened with an ellipsis when the whole text is wider than
 * its contents area. setParts stores the three parts and sets the whole text. shownText works out
 * the string to paint from the stored parts and the current width. paintEvent draws that string
 * itself only when it differs from text(), and otherwise leaves painting to QLabel.
 */
#include "ElidingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The label takes the width it is given instead of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::setParts(const QString &before, const QString &elidable, const QString &after)
{
    m_before = before;
    m_elidable = elidable;
    m_after = after;
    const QString whole = before + elidable + after;
    setText(whole);
    setToolTip(whole);
    update();
}

QString ElidingLabel::shownText() const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int available = contentsRect().width() - 2 * padding();
    // If text() was set directly rather than through setParts, it no longer equals the stored
    // parts, so it is shown whole and never shortened.
    if (metrics.horizontalAdvance(whole) <= available || whole != m_before + m_elidable + m_after)
        return whole;
    const int fixed = metrics.horizontalAdvance(m_before + m_after);
    // Example: with 300 pixels available and 120 taken by before and after, 180 are left for the
    // middle part. A negative remainder is clamped to zero.
    return m_before + metrics.elidedText(m_elidable, Qt::ElideMiddle, std::max(0, available - fixed)) + m_after;
}

int ElidingLabel::padding() const
{
    // A negative indent means none was set.
    return margin() + std::max(0, indent());
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    drawFrame(&painter);
    const int pad = padding();
    const QRect area = contentsRect().adjusted(pad, margin(), -pad, -margin());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          option.palette, isEnabled(), shown, foregroundRole());
}
