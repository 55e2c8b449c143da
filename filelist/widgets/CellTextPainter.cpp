#include "CellTextPainter_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <atomic>

namespace platform {

namespace {

std::atomic<detail::CellTextPainting> painting{detail::CellTextPainting::Checked};

// Laid-out texts kept: a few screens of cells. Past it they all go, and the
// cells on screen are laid out again at the next paint.
constexpr qsizetype MostPlaced = 2048;
// Looks kept: a list shows a handful (selected or not, each column's width
// and alignment, hovered...).
constexpr qsizetype MostLooks = 256;

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The space around a cell's text and icon, as the style's item views leave it.
int frameMargin(const QStyleOptionViewItem &option)
{
    return styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

bool hasIcon(const QStyleOptionViewItem &option)
{
    return (option.features & QStyleOptionViewItem::HasDecoration) && !option.decorationSize.isEmpty();
}

// Where the style draws a one-line text: right of the icon, inside the
// margins.
QRect textRectOf(const QStyleOptionViewItem &option)
{
    const int margin = frameMargin(option);
    QRect display = option.rect;
    if (hasIcon(option))
        display.setLeft(display.left() + option.decorationSize.width() + 2 * margin);
    return display.adjusted(margin, 0, -margin, 0);
}

void layOut(QTextLayout &layout, const QStyleOptionViewItem &option, int width)
{
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    layout.setTextOption(textOption);
    layout.setCacheEnabled(true); // the shaped glyphs stay for the next paints
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

} // namespace

bool CellTextPainter::PlacedKey::operator==(const PlacedKey &other) const
{
    return width == other.width && alignment == other.alignment && elide == other.elide && text == other.text;
}

size_t qHash(const CellTextPainter::PlacedKey &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.width, key.alignment, key.elide);
}

size_t qHash(const CellTextPainter::Look &look, size_t seed)
{
    return qHashRange(look.values.begin(), look.values.end(), seed);
}

struct CellTextPainter::Placed
{
    QTextLayout drawn; // the text as drawn: elided where it does not fit
    QSize size;        // the whole text's bounds, which the style aligns
    bool elided = false;
};

CellTextPainter::CellTextPainter() = default;
CellTextPainter::~CellTextPainter() = default;

bool CellTextPainter::paintable(const QStyleOptionViewItem &option) const
{
    constexpr auto unpaintable = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator;
    if (painting.load(std::memory_order_relaxed) == detail::CellTextPainting::Off || !option.widget || (option.features & unpaintable)
        || !(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty()
        || option.decorationPosition != QStyleOptionViewItem::Left || option.direction != Qt::LeftToRight
        || !option.showDecorationSelected || (option.state & (QStyle::State_Editing | QStyle::State_HasFocus)))
        return false;
    for (const QChar c : option.text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

const CellTextPainter::Placed &CellTextPainter::placed(const QStyleOptionViewItem &option, int width)
{
    if (option.font != m_font) {
        m_placed.clear();
        m_looks.clear();
        m_font = option.font;
        ++m_fontGeneration;
    }
    const PlacedKey key{option.text, width, int(option.displayAlignment), int(option.textElideMode)};
    if (const auto found = m_placed.constFind(key); found != m_placed.constEnd())
        return **found;
    if (m_placed.size() >= MostPlaced)
        m_placed.clear();
    auto made = std::make_shared<Placed>();
    made->drawn.setText(option.text);
    made->drawn.setFont(option.font);
    layOut(made->drawn, option, width);
    made->size = made->drawn.boundingRect().size().toSize();
    if (made->drawn.lineCount() > 0 && made->drawn.lineAt(0).naturalTextWidth() > width) {
        made->elided = true;
        made->drawn.setText(QFontMetrics(option.font).elidedText(option.text, option.textElideMode, width));
        layOut(made->drawn, option, width);
    }
    return **m_placed.insert(key, std::move(made));
}

void CellTextPainter::draw(QPainter *painter, const QStyleOptionViewItem &option, const QRect &textRect,
                           const Placed &text) const
{
    // The cell without its text, then the text as the style's item views
    // colour, place and elide it.
    QStyleOptionViewItem rest = option;
    rest.text.clear();
    rest.features &= ~QStyleOptionViewItem::HasDisplay;
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &rest, painter, option.widget);

    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect aligned = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment, text.size, textRect);
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(
        group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    text.drawn.draw(painter, QPointF(textRect.x(), aligned.top()));
    painter->restore();
}

bool CellTextPainter::sameAsStyle(const QStyleOptionViewItem &option, const QRect &textRect, const Placed &text)
{
    // A look: all the cell's drawing depends on but its text and icon. The
    // font is the one of the laid-out texts (placed() follows it).
    Look look;
    std::size_t at = 0;
    const auto add = [&look, &at](qint64 value) { look.values[at++] = value; };
    add(qint64(quintptr(styleOf(option))));
    add(m_fontGeneration);
    // The colours, not the palette's identity: a model's colour for a row
    // gives each cell a palette of its own.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText, QPalette::Highlight,
                                               QPalette::Base, QPalette::AlternateBase, QPalette::Window})
            add(qint64(option.palette.color(group, role).rgba64()));
    }
    add(option.rect.width());
    add(option.rect.height());
    add(option.decorationSize.width());
    add(option.decorationSize.height());
    add(int(option.features));
    add(int(option.state & (QStyle::State_Selected | QStyle::State_Enabled | QStyle::State_Active
                            | QStyle::State_MouseOver | QStyle::State_Sunken)));
    add(int(option.displayAlignment));
    add(int(option.decorationAlignment));
    add(int(option.textElideMode));
    add(int(option.viewItemPosition));
    add(int(option.backgroundBrush.style()));
    add(qint64(option.backgroundBrush.color().rgba64()));
    add(text.elided);
    add(qint64(option.widget->devicePixelRatioF() * 1000));
    Q_ASSERT(at == look.values.size());
    if (const auto known = m_looks.constFind(look); known != m_looks.constEnd())
        return *known;
    if (m_looks.size() >= MostLooks)
        m_looks.clear();

    // Drawn both ways into images of the cell, on the same ground.
    const qreal ratio = option.widget->devicePixelRatioF();
    const auto render = [&](bool byStyle) {
        QImage image((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&image);
        painter.translate(-option.rect.topLeft());
        if (byStyle)
            styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &option, &painter, option.widget);
        else
            draw(&painter, option, textRect, text);
        painter.end();
        return image;
    };
    const bool same = render(true) == render(false);
    m_looks.insert(look, same);
    return same;
}

bool CellTextPainter::paint(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (!paintable(option))
        return false;
    const QRect textRect = textRectOf(option);
    const Placed &text = placed(option, textRect.width());
    if (painting.load(std::memory_order_relaxed) != detail::CellTextPainting::Unchecked
        && !sameAsStyle(option, textRect, text))
        return false;
    draw(painter, option, textRect, text);
    return true;
}

void detail::setCellTextPainting(CellTextPainting mode)
{
    painting.store(mode, std::memory_order_relaxed);
}

} // namespace platform
