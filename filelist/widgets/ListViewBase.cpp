#include "ListViewBase.h"

#include "DetailsView.h"
#include "filelist/core/FileDrop.h"
#include "CellTextPainter_p.h"
#include "ListViewDrag_p.h"
#include "filelist/model/SystemImageList.h"

#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

// The cells of the icon, small-icon and list styles are all one size, so the
// view never asks 100,000 rows for their sizes (it asks the first row only,
// which would make every cell as narrow as the first caption): wide enough
// for a usual file name, longer ones are elided.
constexpr int ListCellCharacters = 26;
constexpr int IconCellCharacters = 14;
// Lines of a caption under a large icon, when captions wrap.
constexpr int IconCaptionLines = 3;

// `text` broken into at most `maxLines` lines of at most `width` pixels,
// joined by line separators: between words where it can, inside a word where
// a word is wider than a line; the last line elided when text is left over.
QString wrappedCaption(const QString &text, const QFont &font, int width, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest, elided where it is too long.
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QChar::LineSeparator);
}

// Runs a handler of the program's; its exception must not unwind through
// Qt's event or signal dispatch.
template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

// The rows that the ranges of `selections` touch, each once, in order; with
// `captionsOnly`, only ranges that hold the caption cell (column 0).
std::vector<int> rowsOf(std::initializer_list<QItemSelection> selections, bool captionsOnly)
{
    std::vector<int> rows;
    for (const QItemSelection &selection : selections) {
        for (const QItemSelectionRange &range : selection) {
            if (captionsOnly && range.left() > 0)
                continue;
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

// The delegate of both views. The cells of the icon, small-icon and list
// styles are all one size; the in-place editor asks the list before it opens
// and hands its text to the list when it closes.
class ListViewDelegate : public QStyledItemDelegate
{
public:
    ListViewDelegate(ListViewBase *owner, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_owner(owner)
    {
    }

    void setCellSize(const QSize &size) { m_cellSize = size; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_cellSize.isValid() ? m_cellSize : QStyledItemDelegate::sizeHint(option, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Captions under a large icon wrap onto up to three lines, breaking
        // inside a word where the word does not fit ("Zebra_Findm" /
        // "e.txt"), the third line elided; Qt's own wrapping breaks only
        // between words and elides a long word on its first line. The lines
        // are handed to the style as they are to be drawn, so it draws the
        // selection, focus and colours as usual.
        if (!(option.features & QStyleOptionViewItem::WrapText)
            || option.decorationPosition != QStyleOptionViewItem::Top) {
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            if (!m_cellText.paint(painter, cell)) {
                const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
                style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
            }
            return;
        }
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QWidget *widget = shown.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        shown.text = wrappedCaption(shown.text, shown.font, shown.rect.width() - 2 * textMargin, IconCaptionLines);
        shown.features &= ~QStyleOptionViewItem::WrapText;
        style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ListItem *item = rowAt(index);
        if (!item || !m_owner->editAllowed(item))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        ListItem *item = rowAt(index);
        if (!item)
            return; // the row went away while its editor was open
        const QByteArray property = editor->metaObject()->userProperty().name();
        m_owner->commitEdit(item, editor->property(property).toString());
    }

private:
    ListItem *rowAt(const QModelIndex &index) const
    {
        const ListItemModel *model = m_owner->m_model;
        return index.isValid() && index.row() < model->count() ? model->at(index.row()) : nullptr;
    }

    ListViewBase *m_owner;
    QSize m_cellSize;
    mutable CellTextPainter m_cellText; // the texts of one-line cells, laid out once
};

ListViewBase::ListViewBase(QWidget *parent)
    : QWidget(parent)
    , m_model(new ListItemModel(this))
    , m_stack(new QStackedLayout(this))
    , m_listView(new QListView(this))
    , m_detailsView(new DetailsView(this))
    , m_drag(std::make_unique<ListViewDrag>(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_listView->setModel(m_model);
    m_listView->setItemDelegate(new ListViewDelegate(this, m_listView));
    m_listView->setUniformItemSizes(true);
    m_listView->setLayoutMode(QListView::Batched);
    m_listView->setBatchSize(2000);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);

    m_detailsView->setModel(m_model);
    m_detailsView->setItemDelegate(new ListViewDelegate(this, m_detailsView));
    m_detailsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_detailsView->setIconSize(QSize(SystemImageList::SmallIconSize, SystemImageList::SmallIconSize));
    QHeaderView *header = m_detailsView->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0); // a column of width 0 exists but is not seen
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_columnClick)
            guarded([&] { ColClick(section); });
    });
    connect(header, &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) {
                m_model->setColumnWidth(section, qRound(newSize / ColumnWidthScale()));
            });

    // One selection for both views: switching styles keeps it.
    QItemSelectionModel *listSelection = m_listView->selectionModel();
    QItemSelectionModel *detailsSelection = m_detailsView->selectionModel();
    auto *selection = new QItemSelectionModel(m_model, this);
    m_listView->setSelectionModel(selection);
    m_detailsView->setSelectionModel(selection);
    delete listSelection;
    delete detailsSelection;
    connect(selection, &QItemSelectionModel::selectionChanged, this, &ListViewBase::selectionChanged);

    // Header sections appear only once the model announces its columns
    // (at the end of an update, say): give them their widths then.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListViewBase::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &ListViewBase::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListViewBase::applySortIndicator);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &ListViewBase::applySortIndicator);

    // A list sorted by caption sorts again when rows come or captions change
    // (a re-read's rows at its end, in one sort).
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListViewBase::sortIfSorted);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListViewBase::sortIfSorted);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                if (topLeft.column() == 0)
                    sortIfSorted();
            });
    // Called for every row of every re-read: the signals are emitted only
    // while something listens. Whether anyone listens to itemInserted is
    // asked (a look at the object's connection table) again only after a
    // connection or disconnection: connectNotify() counts them, as it may
    // not ask itself (Qt calls it under its own lock), and it comes after
    // the connection is made, so the next row sees it.
    static const QMetaMethod inserted = QMetaMethod::fromSignal(&ListViewBase::itemInserted);
    static const QMetaMethod deleting = QMetaMethod::fromSignal(&ListViewBase::itemDeleting);
    m_model->setInsertHook([this](ListItem *item) {
        if (OnInsert)
            guarded([&] { OnInsert(this, item); });
        const quint32 connects = m_insertedConnects.load(std::memory_order_acquire);
        if (connects != m_insertedConnectsSeen) {
            m_insertedConnectsSeen = connects;
            m_insertedListened = isSignalConnected(inserted);
        }
        if (m_insertedListened)
            emit itemInserted(item);
    });
    // A clear asks once whether anyone listens, not once a row.
    m_model->setDeleteHook(
        [this](ListItem *item) {
            if (OnDeletion)
                guarded([&] { OnDeletion(this, item); });
            if (isSignalConnected(deleting))
                emit itemDeleting(item);
        },
        [this] { return OnDeletion || isSignalConnected(deleting); });

    // A scroll position to come back to waits for the rows to be laid out
    // that far; the user's own scroll, or new rows, replace it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_pendingScroll.reset(); });
    for (QAbstractItemView *view : views()) {
        for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            connect(bar, &QScrollBar::rangeChanged, this, &ListViewBase::applyPendingScroll);
            connect(bar, &QScrollBar::actionTriggered, this, [this] { m_pendingScroll.reset(); });
        }
    }
    for (QAbstractItemView *view : views()) {
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
        // Moves without a button held reach OnMouseMove too.
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        m_stack->addWidget(view);
    }

    SetReadOnly(true);
    applyViewStyle();
    applySelectionColours();
}

ListViewBase::~ListViewBase()
{
    // No more events from the views while they are taken apart: the filter
    // looks at the views, which are then only half there. The rows' delete
    // events are not raised for a list that is going away.
    for (QAbstractItemView *view : views()) {
        view->viewport()->removeEventFilter(this);
        view->removeEventFilter(this);
    }
    m_model->setInsertHook({});
    m_model->setDeleteHook({});
    // The views go before the model they show.
    delete m_detailsView;
    delete m_listView;
}

TViewStyle ListViewBase::ViewStyle() const
{
    return m_viewStyle;
}

void ListViewBase::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    applyViewStyle();
}

std::array<QAbstractItemView *, 2> ListViewBase::views() const
{
    return {m_listView, m_detailsView};
}

void ListViewBase::applyViewStyle()
{
    const QFontMetrics metrics = m_listView->fontMetrics();
    const int small = SystemImageList::SmallIconSize;
    const int large = SystemImageList::LargeIconSize;
    QAbstractItemView *previous = CurrentView();
    const bool hadFocus = previous->hasFocus();
    QSize cellSize;

    switch (m_viewStyle) {
    case vsIcon:
        m_listView->setViewMode(QListView::IconMode);
        m_listView->setMovement(QListView::Static);
        m_listView->setFlow(m_iconArrangement == iaTop ? QListView::LeftToRight : QListView::TopToBottom);
        m_listView->setWrapping(true);
        m_listView->setResizeMode(m_iconAutoArrange ? QListView::Adjust : QListView::Fixed);
        m_listView->setWordWrap(m_iconWrapText);
        m_listView->setIconSize(QSize(large, large));
        m_listView->setSpacing(4);
        cellSize = QSize(std::max(large * 2, metrics.averageCharWidth() * IconCellCharacters),
                         large + (m_iconWrapText ? IconCaptionLines : 2) * metrics.lineSpacing() + 8);
        break;
    case vsSmallIcon:
    case vsList:
        m_listView->setViewMode(QListView::ListMode);
        m_listView->setMovement(QListView::Static);
        m_listView->setFlow(m_viewStyle == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_listView->setWrapping(true);
        m_listView->setResizeMode(QListView::Adjust);
        m_listView->setWordWrap(false);
        m_listView->setIconSize(QSize(small, small));
        m_listView->setSpacing(1);
        cellSize = QSize(small + 8 + metrics.averageCharWidth() * ListCellCharacters,
                         std::max(small, metrics.height()) + 4);
        break;
    case vsReport:
        break;
    }
    if (cellSize.isValid())
        static_cast<ListViewDelegate *>(m_listView->itemDelegate())->setCellSize(cellSize);
    // QListView's setViewMode() and setMovement() switch drop acceptance on or
    // off with the rows' movability; rows never move here, but dropped files
    // and drags over the list are taken in every style.
    applyDropAcceptance();

    // The focus moves from one inner view to the other: the list keeps it.
    QScopedValueRollback restyling(m_restyling, true);
    QAbstractItemView *current = CurrentView();
    m_stack->setCurrentWidget(current);
    if (hadFocus && current != previous)
        current->setFocus();
}

QAbstractItemView *ListViewBase::CurrentView() const
{
    if (m_viewStyle == vsReport)
        return m_detailsView;
    return m_listView;
}

bool ListViewBase::ReadOnly() const
{
    return m_model->isReadOnly();
}

void ListViewBase::SetReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    const QAbstractItemView::EditTriggers triggers = readOnly
        ? QAbstractItemView::NoEditTriggers
        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
    m_listView->setEditTriggers(triggers);
    m_detailsView->setEditTriggers(triggers);
}

void ListViewBase::ClearColumns()
{
    m_model->setColumns({});
}

void ListViewBase::AddColumn(const QString &caption, int width, Qt::Alignment alignment)
{
    QList<ListColumn> columns = m_model->columns();
    columns.append(ListColumn{caption, std::max(0, width), alignment});
    m_model->setColumns(columns);
    applyColumnWidths();
}

int ListViewBase::ColumnCount() const
{
    return int(m_model->columns().size());
}

const ListColumn &ListViewBase::Column(int position) const
{
    return m_model->columns().at(position);
}

void ListViewBase::applyColumnWidths()
{
    QHeaderView *header = m_detailsView->header();
    const QList<ListColumn> &columns = m_model->columns();
    const int shown = std::min(int(columns.size()), header->count());
    for (int column = 0; column < shown; ++column) {
        const int pixels = qRound(columns.at(column).width * ColumnWidthScale());
        if (header->sectionSize(column) != pixels)
            header->resizeSection(column, pixels);
    }
}

void ListViewBase::SetHeaderSortIndicator(int column, Qt::SortOrder order)
{
    m_sortIndicatorColumn = column;
    m_sortIndicatorOrder = order;
    applySortIndicator();
}

void ListViewBase::applySortIndicator()
{
    // The header's sections come and go with the model's columns: the arrow
    // is set again whenever they do, on a section that exists.
    QHeaderView *header = m_detailsView->header();
    const bool shown = m_sortIndicatorColumn >= 0 && m_sortIndicatorColumn < header->count();
    header->setSortIndicatorShown(shown);
    header->setSortIndicator(shown ? m_sortIndicatorColumn : -1, m_sortIndicatorOrder);
}

double ListViewBase::ColumnWidthScale() const
{
    // Widths are given for a small user-interface font whose digits are about
    // five pixels wide; with a larger font the columns grow with it, so that
    // captions, ten-digit sizes and dates still fit.
    constexpr double LayoutDigitWidth = 5.0;
    return std::max(1.0, m_detailsView->fontMetrics().horizontalAdvance(QLatin1Char('0')) / LayoutDigitWidth);
}

void ListViewBase::BeginUpdate()
{
    if (!m_model->isUpdating()) {
        m_listView->setUpdatesEnabled(false);
        m_detailsView->setUpdatesEnabled(false);
    }
    m_model->beginUpdate();
}

void ListViewBase::EndUpdate()
{
    if (!m_model->isUpdating())
        return;
    m_model->endUpdate();
    if (!m_model->isUpdating()) {
        m_listView->setUpdatesEnabled(true);
        m_detailsView->setUpdatesEnabled(true);
    }
}

void ListViewBase::CustomSort(const CompareFunction &compare, int param)
{
    if (!compare)
        return;
    m_model->sortRows([&compare, param](const ListItem *a, const ListItem *b) { return compare(a, b, param) < 0; });
}

void ListViewBase::Loaded()
{
}

void ListViewBase::ColClick(int column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
    emit columnClicked(column);
}

void ListViewBase::SetFileDropsEnabled(bool enabled)
{
    m_fileDropsEnabled = enabled;
    applyDropAcceptance();
}

void ListViewBase::applyDropAcceptance()
{
    const bool accept = m_fileDropsEnabled || m_drag->acceptDrags;
    m_listView->viewport()->setAcceptDrops(accept);
    m_detailsView->viewport()->setAcceptDrops(accept);
}

void ListViewBase::FilesDropped(const QStringList &, const QPoint &)
{
}

QByteArray ListViewBase::ItemPath(const ListItem *item) const
{
    return item ? item->path() : QByteArray();
}

void ListViewBase::DeleteItem(ListItem *item)
{
    const int row = rowOf(item);
    if (row >= 0)
        m_model->remove(row);
}

bool ListViewBase::eventFilter(QObject *watched, QEvent *event)
{
    // A parent without a layout was resized: the list keeps its place.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_align != alNone)
        applyAlign();
    for (QAbstractItemView *view : views()) {
        if (watched == view->viewport())
            return viewportEvent(view, event) || QWidget::eventFilter(watched, event);
        if (watched == view)
            return viewEvent(view, event) || QWidget::eventFilter(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

// Keys, focus and the menu key reach the view itself. Returns true when the
// event is used up.
bool ListViewBase::viewEvent(QAbstractItemView *view, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (OnKeyDown) {
            int code = key->key();
            guarded([&] { OnKeyDown(this, code, key->modifiers()); });
            if (code == 0)
                return true;
        }
        if (OnKeyPress) {
            for (QChar character : key->text()) {
                guarded([&] { OnKeyPress(this, character); });
                if (character.isNull())
                    return true;
            }
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key repeats its press, not its release.
        if (OnKeyUp && !key->isAutoRepeat()) {
            int code = key->key();
            guarded([&] { OnKeyUp(this, code, key->modifiers()); });
            return code == 0;
        }
        return false;
    }
    case QEvent::FocusIn: {
        applySelectionColours();
        // Coming back from a menu is no entry; the first focus of a window
        // just shown is.
        if (!m_focused && !m_restyling && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            m_focused = true;
            if (OnEnter)
                guarded([&] { OnEnter(this); });
        }
        return false;
    }
    case QEvent::FocusOut: {
        applySelectionColours();
        // Another window or a menu takes the focus only for a while; an
        // in-place editor and the other inner view are parts of the list.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (m_focused && !m_restyling && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && !hasFocusInside()) {
            m_focused = false;
            if (OnExit)
                guarded([&] { OnExit(this); });
        }
        return false;
    }
    case QEvent::ContextMenu:
        return showPopupMenu(view, static_cast<QContextMenuEvent *>(event));
    case QEvent::ToolTip:
        return !hintsShown();
    default:
        return false;
    }
}

// Mouse, menu and drops reach the view's viewport.
bool ListViewBase::viewportEvent(QAbstractItemView *view, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (OnMouseDown)
            guarded([&] { OnMouseDown(this, mouse->button(), mouse->modifiers(), position.x(), position.y()); });
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A double click comes in place of the second press: it is no
        // second click.
        m_leftPressed = event->type() == QEvent::MouseButtonPress;
        if (!m_leftPressed) {
            if (OnDblClick)
                guarded([&] { OnDblClick(this); });
            emit doubleClicked();
        }
        return m_drag->pressed(view, mouse);
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && m_leftPressed) {
            m_leftPressed = false;
            if (view->viewport()->rect().contains(position)) {
                if (OnClick)
                    guarded([&] { OnClick(this); });
                emit clicked();
            }
        }
        if (OnMouseUp)
            guarded([&] { OnMouseUp(this, mouse->button(), mouse->modifiers(), position.x(), position.y()); });
        m_drag->released(view, mouse);
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (OnMouseMove)
            guarded([&] { OnMouseMove(this, mouse->buttons(), mouse->modifiers(), position.x(), position.y()); });
        return m_drag->moved(mouse);
    }
    case QEvent::ToolTip:
        return !hintsShown();
    case QEvent::ContextMenu:
        return showPopupMenu(view, static_cast<QContextMenuEvent *>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return handleDrop(event);
    default:
        return false;
    }
}

bool ListViewBase::handleDrop(QEvent *event)
{
    // Drops from other programs are files for FilesDropped, and any drag
    // is OnDragOver's and OnDragDrop's with AcceptDrags; the views' own
    // drop handling (moving rows of the model) is never used.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const bool files = m_fileDropsEnabled && !localPathsFromMimeData(drag->mimeData()).isEmpty();
        const bool other =
            m_drag->dragOver(drag, event->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove);
        if (files || other) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_drag->dragLeft();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = m_fileDropsEnabled ? localPathsFromMimeData(drop->mimeData()) : QStringList();
        const bool other = m_drag->dropped(drop);
        if (paths.isEmpty() && !other) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The drop is over either way, whatever the handler does.
        if (!paths.isEmpty())
            guarded([&] { FilesDropped(paths, drop->position().toPoint()); });
        return true;
    }
    default:
        return true;
    }
}

bool ListViewBase::showPopupMenu(QAbstractItemView *view, QContextMenuEvent *event)
{
    if (!m_popupMenu)
        return false; // the event goes on to the list's parents, as before
    QPoint position = event->globalPos();
    // From the menu key: beside the current row rather than where the
    // mouse happens to be.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect current = view->visualRect(view->currentIndex());
        position = view->viewport()->mapToGlobal(current.isValid() ? current.center() : QPoint(0, 0));
    }
    m_popupMenu->popup(position);
    event->accept();
    return true;
}

bool ListViewBase::hasFocusInside() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

bool ListViewBase::selectionShown() const
{
    // A menu opened from the list takes the focus only while it is open.
    return !m_hideSelection || hasFocusInside() || (m_focused && QApplication::activePopupWidget());
}

void ListViewBase::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    applySelectionMode();
}

void ListViewBase::applySelectionMode()
{
    const auto mode = m_multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_listView->setSelectionMode(mode);
    m_detailsView->setSelectionMode(mode);
    if (!m_multiSelect && SelCount() > 1) {
        QItemSelectionModel *selection = m_listView->selectionModel();
        const QModelIndex current = selection->currentIndex();
        if (current.isValid())
            selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->clearSelection();
    }
}

QMenu *ListViewBase::PopupMenu() const
{
    return m_popupMenu;
}

void ListViewBase::SetPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

void ListViewBase::SetHideSelection(bool hide)
{
    m_hideSelection = hide;
    applySelectionColours();
}

void ListViewBase::applySelectionColours()
{
    // The views draw a selection in several places (cells, whole rows of the
    // details view, the style's panels), all in the highlight colours: a
    // hidden selection is drawn in the colours of unselected rows.
    const bool hidden = !selectionShown();
    if (hidden == m_selectionColoursHidden)
        return;
    m_selectionColoursHidden = hidden;
    QPalette colours; // empty: the views take the list's palette again
    if (hidden) {
        colours = palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            const auto colourGroup = QPalette::ColorGroup(group);
            colours.setBrush(colourGroup, QPalette::Highlight, colours.brush(colourGroup, QPalette::Base));
            colours.setBrush(colourGroup, QPalette::HighlightedText, colours.brush(colourGroup, QPalette::Text));
        }
    }
    m_listView->setPalette(colours);
    m_detailsView->setPalette(colours);
}

void ListViewBase::changeEvent(QEvent *event)
{
    // A new palette or style: the hidden selection's colours follow it.
    if (event->type() == QEvent::PaletteChange && m_selectionColoursHidden) {
        m_selectionColoursHidden = false;
        applySelectionColours();
    }
    QWidget::changeEvent(event);
}

bool ListViewBase::ShowColumnHeaders() const
{
    return !m_detailsView->isHeaderHidden();
}

void ListViewBase::SetShowColumnHeaders(bool show)
{
    m_detailsView->setHeaderHidden(!show);
}

void ListViewBase::SetColumnClick(bool enabled)
{
    m_columnClick = enabled;
    m_detailsView->header()->setSectionsClickable(enabled);
}

void ListViewBase::SetSortType(TSortType sortType)
{
    m_sortType = sortType;
    sortIfSorted();
}

void ListViewBase::sortIfSorted()
{
    if (m_sortType != stNone && !m_model->isUpdating())
        AlphaSort();
}

void ListViewBase::AlphaSort()
{
    // Sorting changes no caption, but a handler of OnCompare might: no sort
    // inside a sort.
    if (m_sorting)
        return;
    QScopedValueRollback sorting(m_sorting, true);
    if (OnCompare) {
        m_model->sortRows([this](const ListItem *a, const ListItem *b) {
            int result = 0;
            guarded([&] { OnCompare(this, const_cast<ListItem *>(a), const_cast<ListItem *>(b), 0, result); });
            return result < 0;
        });
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_model->sortRows([&collator](const ListItem *a, const ListItem *b) {
        return collator.compare(a->caption(), b->caption()) < 0;
    });
}

int ListViewBase::rowOf(const ListItem *item) const
{
    // Rows know their position; a pointer to a row of another list (or to
    // none) names no row here.
    if (!item || item->index() < 0 || item->index() >= m_model->count() || m_model->at(item->index()) != item)
        return -1;
    return item->index();
}

std::vector<int> ListViewBase::selectedRows() const
{
    // A row counts as selected when its caption cell is: the icon views
    // select that cell alone, the details view the whole row.
    return rowsOf({m_listView->selectionModel()->selection()}, /*captionsOnly=*/true);
}

ListItem *ListViewBase::Selected() const
{
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? nullptr : m_model->at(rows.front());
}

void ListViewBase::SetSelected(ListItem *item)
{
    QItemSelectionModel *selection = m_listView->selectionModel();
    const int row = rowOf(item);
    if (row < 0) {
        selection->clearSelection();
        return;
    }
    selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<ListItem *> ListViewBase::SelectedItems() const
{
    QList<ListItem *> items;
    for (int row : selectedRows())
        items.append(m_model->at(row));
    return items;
}

int ListViewBase::SelCount() const
{
    return int(selectedRows().size());
}

bool ListViewBase::IsItemSelected(const ListItem *item) const
{
    const int row = rowOf(item);
    return row >= 0 && m_listView->selectionModel()->isSelected(m_model->index(row, 0));
}

void ListViewBase::SetItemSelected(ListItem *item, bool selected)
{
    const int row = rowOf(item);
    if (row < 0)
        return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::Deselect;
    if (selected)
        command = m_multiSelect ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    m_listView->selectionModel()->select(m_model->index(row, 0), command | QItemSelectionModel::Rows);
}

ListItem *ListViewBase::ItemFocused() const
{
    const QModelIndex current = m_listView->selectionModel()->currentIndex();
    return current.isValid() && current.row() < m_model->count() ? m_model->at(current.row()) : nullptr;
}

ListItem *ListViewBase::GetItemAt(const QPoint &position) const
{
    const QModelIndex index = CurrentView()->indexAt(position);
    return index.isValid() ? m_model->at(index.row()) : nullptr;
}

ListViewBase::ViewState ListViewBase::SaveViewState() const
{
    ViewState state;
    for (int row : selectedRows()) {
        const QByteArray path = m_model->at(row)->path();
        if (!path.isEmpty())
            state.selected.append(path);
    }
    if (const ListItem *current = ItemFocused())
        state.current = current->path();
    const QAbstractItemView *view = CurrentView();
    state.scroll = QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    return state;
}

void ListViewBase::RestoreViewState(const ViewState &state)
{
    const QSet<QByteArray> selected(state.selected.cbegin(), state.selected.cend());
    QItemSelection selection;
    QModelIndex current;
    // (Each row's path is made to be compared: a million of them are not
    // made to find nothing.)
    const bool anyToFind = !selected.isEmpty() || !state.current.isEmpty();
    for (int row = 0; anyToFind && row < m_model->count(); ++row) {
        const QByteArray &path = m_model->at(row)->path();
        if (path.isEmpty())
            continue;
        if (selected.contains(path))
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
        if (!state.current.isEmpty() && path == state.current)
            current = m_model->index(row, 0);
    }
    QItemSelectionModel *model = m_listView->selectionModel();
    if (!m_multiSelect && selection.size() > 1) {
        // One row at most: the current one if it was selected, else the first.
        const QModelIndex keep = current.isValid() && selection.contains(current) ? current : QModelIndex(selection.first().topLeft());
        selection = QItemSelection(keep, m_model->index(keep.row(), m_model->columnCount() - 1));
    }
    if (current.isValid())
        model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Making a row current scrolls it into view: the place comes back after.
    m_pendingScroll = state.scroll;
    applyPendingScroll();
}

void ListViewBase::connectNotify(const QMetaMethod &signal)
{
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&ListViewBase::itemInserted))
        m_insertedConnects.fetch_add(1, std::memory_order_release);
    QWidget::connectNotify(signal);
}

void ListViewBase::disconnectNotify(const QMetaMethod &signal)
{
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&ListViewBase::itemInserted))
        m_insertedConnects.fetch_add(1, std::memory_order_release);
    QWidget::disconnectNotify(signal);
}

void ListViewBase::applyPendingScroll()
{
    if (!m_pendingScroll)
        return;
    const QAbstractItemView *view = CurrentView();
    QScrollBar *horizontal = view->horizontalScrollBar();
    QScrollBar *vertical = view->verticalScrollBar();
    const QPoint target = *m_pendingScroll;
    // setValue() clamps to the range laid out so far; the rest comes with
    // the next range change.
    const bool reached = horizontal->maximum() >= target.x() && vertical->maximum() >= target.y();
    horizontal->setValue(target.x());
    vertical->setValue(target.y());
    if (reached)
        m_pendingScroll.reset();
}

void ListViewBase::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    static const QMetaMethod changedSignal = QMetaMethod::fromSignal(&ListViewBase::itemChanged);
    if (m_inSelectionEvent || (!OnChanging && !OnChange && !isSignalConnected(changedSignal)))
        return;
    QScopedValueRollback inEvent(m_inSelectionEvent, true);

    const std::vector<int> rows = rowsOf({selected, deselected}, /*captionsOnly=*/false);

    QItemSelectionModel *selection = m_listView->selectionModel();
    for (int row : rows) {
        if (row >= m_model->count())
            continue;
        // Another column of the details view changing alone is no change of
        // the row: its caption cell tells.
        const QModelIndex caption = m_model->index(row, 0);
        const bool nowSelected = selected.contains(caption);
        if (!nowSelected && !deselected.contains(caption))
            continue;
        ListItem *item = m_model->at(row);
        bool allow = true;
        if (OnChanging)
            guarded([&] { OnChanging(this, item, ctState, allow); });
        if (!allow) {
            // Put the row back as it was; the handler's no is final.
            const auto undo = nowSelected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
            selection->select(caption, undo | QItemSelectionModel::Rows);
            continue;
        }
        if (OnChange)
            guarded([&] { OnChange(this, item, ctState); });
        emit itemChanged(item, ctState);
    }
}

bool ListViewBase::editAllowed(ListItem *item)
{
    bool allow = true;
    if (OnEditing)
        guarded([&] { OnEditing(this, item, allow); });
    return allow;
}

void ListViewBase::commitEdit(ListItem *item, QString caption)
{
    if (OnEdited)
        guarded([&] { OnEdited(this, item, caption); });
    if (caption != item->caption()) {
        bool allow = true;
        if (OnChanging)
            guarded([&] { OnChanging(this, item, ctText, allow); });
        if (!allow)
            return;
        // The row's text alone: an edit never renames a file.
        item->setCaption(caption);
        if (OnChange)
            guarded([&] { OnChange(this, item, ctText); });
        emit itemChanged(item, ctText);
    }
    emit itemEdited(item, item->caption());
}

} // namespace platform
