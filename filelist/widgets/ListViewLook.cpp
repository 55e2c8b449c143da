// The list view's look and its drags, as properties: each maps onto the
// inner views' and the widget's own Qt properties.

#include "ListViewBase.h"
#include "ListViewDrag_p.h"

#include <QListView>
#include <QVariant>

#include <algorithm>

namespace platform {

namespace {

// The icon views lay out this many rows at a time unless AllocBy says.
constexpr int DefaultLayoutBatch = 2000;

} // namespace

void ListViewBase::SetAlign(TAlign align)
{
    m_align = align;
    if (QWidget *parent = parentWidget()) {
        parent->removeEventFilter(this);
        if (align != alNone)
            parent->installEventFilter(this);
    }
    applyAlign();
}

void ListViewBase::applyAlign()
{
    QWidget *parent = parentWidget();
    if (m_align == alNone || !parent)
        return;
    const QRect area = parent->contentsRect();
    QRect place = geometry();
    switch (m_align) {
    case alTop:
        place = QRect(area.left(), area.top(), area.width(), place.height());
        break;
    case alBottom:
        place = QRect(area.left(), area.bottom() - place.height() + 1, area.width(), place.height());
        break;
    case alLeft:
        place = QRect(area.left(), area.top(), place.width(), area.height());
        break;
    case alRight:
        place = QRect(area.right() - place.width() + 1, area.top(), place.width(), area.height());
        break;
    case alClient:
        place = area;
        break;
    case alNone:
        break;
    }
    setGeometry(place);
}

void ListViewBase::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    applyFrame();
}

void ListViewBase::SetCtl3D(bool ctl3D)
{
    m_ctl3D = ctl3D;
    applyFrame();
}

void ListViewBase::applyFrame()
{
    for (QAbstractItemView *view : views()) {
        view->setFrameShape(m_borderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
        view->setFrameShadow(m_ctl3D ? QFrame::Sunken : QFrame::Plain);
    }
}

QColor ListViewBase::Color() const
{
    return palette().color(QPalette::Base);
}

void ListViewBase::SetColor(const QColor &color)
{
    // The views take the list's palette (a hidden selection's colours are
    // made from it again on the change).
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

void ListViewBase::SetParentShowHint(bool parentShowHint)
{
    m_parentShowHint = parentShowHint;
}

bool ListViewBase::ShowHint() const
{
    if (!m_parentShowHint)
        return m_showHint;
    // The parent's ShowHint where it has one (a list, or a form that sets
    // the property), otherwise Qt's habit: tool tips are shown.
    for (const QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        const QVariant shown = parent->property("ShowHint");
        if (shown.isValid())
            return shown.toBool();
    }
    return true;
}

void ListViewBase::SetShowHint(bool showHint)
{
    m_showHint = showHint;
    m_parentShowHint = false;
}

bool ListViewBase::hintsShown() const
{
    return ShowHint();
}

// The parent's children that the Tab key stops at, the list among them, in
// the order the Tab key visits them.
static QList<QWidget *> tabSiblings(const QWidget *list)
{
    QList<QWidget *> siblings;
    QWidget *parent = list->parentWidget();
    if (!parent)
        return siblings;
    for (QWidget *w = parent->nextInFocusChain(); w && w != parent; w = w->nextInFocusChain()) {
        if (w->parentWidget() == parent && (w == list || (w->focusPolicy() & Qt::TabFocus)) && !siblings.contains(w))
            siblings.append(w);
    }
    return siblings;
}

int ListViewBase::TabOrder() const
{
    const QList<QWidget *> siblings = tabSiblings(this);
    return siblings.isEmpty() ? 0 : int(siblings.indexOf(const_cast<ListViewBase *>(this)));
}

void ListViewBase::SetTabOrder(int position)
{
    QList<QWidget *> siblings = tabSiblings(this);
    if (siblings.size() < 2)
        return;
    siblings.removeOne(this);
    siblings.insert(std::clamp(position, 0, int(siblings.size())), this);
    // Qt chains only widgets that take the focus, and moves a widget's
    // children with it only through its focus proxy: the list is both while
    // it is put in its place, with its inner views.
    const Qt::FocusPolicy policy = focusPolicy();
    QWidget *proxy = focusProxy();
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(CurrentView());
    for (qsizetype i = 0; i + 1 < siblings.size(); ++i)
        QWidget::setTabOrder(siblings.at(i), siblings.at(i + 1));
    setFocusProxy(proxy);
    setFocusPolicy(policy);
}

void ListViewBase::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    for (QAbstractItemView *view : views())
        view->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void ListViewBase::SetIconArrangement(TIconArrangement arrangement)
{
    m_iconArrangement = arrangement;
    applyViewStyle();
}

void ListViewBase::SetIconAutoArrange(bool autoArrange)
{
    m_iconAutoArrange = autoArrange;
    applyViewStyle();
}

void ListViewBase::SetIconWrapText(bool wrapText)
{
    m_iconWrapText = wrapText;
    applyViewStyle();
}

void ListViewBase::SetAllocBy(int rows)
{
    m_allocBy = std::max(0, rows);
    m_listView->setBatchSize(m_allocBy > 0 ? m_allocBy : DefaultLayoutBatch);
}

TDragMode ListViewBase::DragMode() const
{
    return m_drag->mode;
}

void ListViewBase::SetDragMode(TDragMode mode)
{
    m_drag->mode = mode;
}

QCursor ListViewBase::DragCursor() const
{
    return m_drag->cursor;
}

void ListViewBase::SetDragCursor(const QCursor &cursor)
{
    m_drag->cursor = cursor;
}

void ListViewBase::BeginDrag()
{
    m_drag->startDrag();
}

bool ListViewBase::AcceptDrags() const
{
    return m_drag->acceptDrags;
}

void ListViewBase::SetAcceptDrags(bool accept)
{
    m_drag->acceptDrags = accept;
    applyDropAcceptance();
}

} // namespace platform
