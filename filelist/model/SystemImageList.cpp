#include "SystemImageList.h"

#include "IconThemeIndex.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace platform {

namespace {

// A plain sheet of paper with a folded corner: the icon of last resort, so a
// row never shows an empty icon.
QIcon drawnGenericIcon()
{
    QIcon icon;
    for (const int size : {SystemImageList::SmallIconSize, SystemImageList::LargeIconSize}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal margin = size / 8.0;
        const qreal fold = size / 4.0;
        const qreal left = margin + 0.5, right = size - margin - 0.5;
        const qreal top = 0.5, bottom = size - 0.5;
        QPolygonF sheet;
        sheet << QPointF(left, top) << QPointF(right - fold, top) << QPointF(right, top + fold)
              << QPointF(right, bottom) << QPointF(left, bottom);
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
        painter.drawPolygon(sheet);
        painter.drawPolyline(QPolygonF() << QPointF(right - fold, top) << QPointF(right - fold, top + fold)
                                         << QPointF(right, top + fold));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The link emblem of last resort: a bent arrow on a white square.
QPixmap drawnLinkEmblem(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), std::max(1.0, s / 10)));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0.5, 0.5, s - 1, s - 1));
    QPainterPath arrow;
    arrow.moveTo(s * 0.25, s * 0.8);
    arrow.quadTo(s * 0.25, s * 0.3, s * 0.7, s * 0.3);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawPolygon(QPolygonF() << QPointF(s * 0.6, s * 0.12) << QPointF(s * 0.88, s * 0.3)
                                    << QPointF(s * 0.6, s * 0.48));
    return pixmap;
}

} // namespace

SystemImageList &SystemImageList::instance()
{
    static SystemImageList list;
    return list;
}

// The list takes the application's icon theme as it finds it: choosing one
// where the platform names none is the widgets' business (TFileListView),
// never a model's, so a model-only or QML program keeps its own.
SystemImageList::SystemImageList() = default;

int SystemImageList::indexForIconName(const QString &iconName, const QString &fallbackName)
{
    const auto known = m_indexByName.constFind(iconName);
    if (known != m_indexByName.cend())
        return known.value();

    // Qt's look-up of an icon no theme has is the slow one: skipped where
    // the themes' caches show there is none.
    QIcon icon = mayHaveThemeIcon(iconName) ? QIcon::fromTheme(iconName) : QIcon();
    if (icon.isNull() && !fallbackName.isEmpty() && mayHaveThemeIcon(fallbackName))
        icon = QIcon::fromTheme(fallbackName);
    if (icon.isNull()) {
        static const QIcon generic = drawnGenericIcon();
        icon = generic;
    }
    const int index = int(m_icons.size());
    m_icons.append(icon);
    m_indexByName.insert(iconName, index);
    return index;
}

int SystemImageList::indexForMadeIcon(const QString &key, const std::function<QIcon()> &make)
{
    const auto known = m_indexByName.constFind(key);
    if (known != m_indexByName.cend())
        return known.value();
    const int index = int(m_icons.size());
    m_icons.append(make());
    m_indexByName.insert(key, index);
    return index;
}

int SystemImageList::linkedIconIndex(int index)
{
    if (index < 0 || index >= m_icons.size())
        return index;
    // The key cannot be an icon name: theme names hold no ":".
    return indexForMadeIcon(QStringLiteral("link:%1").arg(index), [this, index] {
        const QString emblemName = QStringLiteral("emblem-symbolic-link");
        const QIcon emblem = mayHaveThemeIcon(emblemName) ? QIcon::fromTheme(emblemName) : QIcon();
        QIcon linked;
        for (const int size : {SmallIconSize, LargeIconSize}) {
            QPixmap pixmap = m_icons.at(index).pixmap(QSize(size, size), 1.0);
            if (pixmap.isNull()) {
                pixmap = QPixmap(size, size);
                pixmap.fill(Qt::transparent);
            }
            pixmap.setDevicePixelRatio(1.0);
            const int emblemSize = size / 2;
            QPixmap badge = emblem.isNull() ? QPixmap() : emblem.pixmap(QSize(emblemSize, emblemSize), 1.0);
            if (badge.isNull())
                badge = drawnLinkEmblem(emblemSize);
            badge.setDevicePixelRatio(1.0);
            QPainter painter(&pixmap);
            painter.drawPixmap(QRect(size - emblemSize, size - emblemSize, emblemSize, emblemSize), badge);
            painter.end();
            linked.addPixmap(pixmap);
        }
        return linked;
    });
}

QIcon SystemImageList::icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return {};
    return m_icons.at(index);
}

int SystemImageList::count() const
{
    return int(m_icons.size());
}

} // namespace platform
