#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class QRect;
class QStyleOptionViewItem;
class QTextLayout;

namespace platform {

// Paints one-line item-view cells as the style does, but with the text laid
// out once and kept between paints. A style lays every cell's text out (and
// shapes it, the costly part) three or four times a paint: to measure it, to
// elide it and to draw it. Cells here are painted in two parts: the style
// draws the cell without its text (background, selection, icon), then the
// text is drawn from a kept QTextLayout, placed and elided as
// QCommonStyle's item views place and elide it.
//
// Styles differ in how they draw view items, so the first cell of each look
// (style, font, palette, alignment, state, icon size...) is drawn both ways
// into images that are compared; cells of a look that did not come out the
// same, and cells this does not paint (wrapped or multi-line text, check
// boxes, cells being edited or with the focus frame, right-to-left), are
// left to the style.
class CellTextPainter
{
public:
    CellTextPainter();
    ~CellTextPainter();
    CellTextPainter(const CellTextPainter &) = delete;
    CellTextPainter &operator=(const CellTextPainter &) = delete;

    // Paints the cell (option as the delegate's initStyleOption made it);
    // false when it is the style's to paint.
    bool paint(QPainter *painter, const QStyleOptionViewItem &option);

    // What a laid-out text is kept by.
    struct PlacedKey
    {
        QString text;
        int width;
        int alignment;
        int elide;
        bool operator==(const PlacedKey &other) const;
    };
    // All that a cell's drawing depends on but its text and icon.
    struct Look
    {
        std::array<qint64, 34> values{};
        bool operator==(const Look &other) const { return values == other.values; }
    };

private:
    struct Placed;
    bool paintable(const QStyleOptionViewItem &option) const;
    // `textRect` and `text`: where the cell's text goes, and its layout.
    bool sameAsStyle(const QStyleOptionViewItem &option, const QRect &textRect, const Placed &text);
    void draw(QPainter *painter, const QStyleOptionViewItem &option, const QRect &textRect, const Placed &text) const;
    const Placed &placed(const QStyleOptionViewItem &option, int width);

    // Laid-out texts of the font by text, width and placing; emptied when
    // it grows past a few screens' worth, or the font changes.
    QFont m_font;
    qint64 m_fontGeneration = 0;
    QHash<PlacedKey, std::shared_ptr<Placed>> m_placed;
    // Looks drawn both ways, and whether they came out the same.
    QHash<Look, bool> m_looks;
};

size_t qHash(const CellTextPainter::PlacedKey &key, size_t seed = 0);
size_t qHash(const CellTextPainter::Look &look, size_t seed = 0);

namespace detail {
// For tests that compare: cells left to the style, painted here after the
// comparison of their look (the default), or painted here unchecked.
enum class CellTextPainting { Off, Checked, Unchecked };
void setCellTextPainting(CellTextPainting painting);
} // namespace detail

} // namespace platform
