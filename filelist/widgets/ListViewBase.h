#pragma once

#include "filelist/model/ListItemModel.h"
#include "filelist/core/PlatformExport.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QItemSelection;
class QListView;
class QMenu;
class QMimeData;
class QStackedLayout;

namespace platform {

Q_NAMESPACE_EXPORT(PLATFORM_EXPORT)

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
Q_ENUM_NS(TViewStyle)

// Whether the list keeps its rows in order by itself: stNone leaves the order
// to the program (CustomSort); stText keeps the rows sorted by caption (or by
// OnCompare when assigned) as rows are added and captions change.
enum TSortType { stNone, stText };
Q_ENUM_NS(TSortType)

// What about a row changes: its caption (edited in place) or its state
// (selected or not).
enum TItemChange { ctText, ctState };
Q_ENUM_NS(TItemChange)

// Whether dragging rows starts by itself (dmAutomatic: a press on a row and
// a move) or only through BeginDrag() (dmManual).
enum TDragMode { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)

// Where a drag over the list is: it came in, moves, or left.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
Q_ENUM_NS(TDragState)

// The list's place in a parent without a layout: where it stays when the
// parent is resized (alNone: where it was put).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

enum TBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TBorderStyle)

// How the large-icon view arranges its icons: in rows from the top, or in
// columns from the left.
enum TIconArrangement { iaTop, iaLeft };
Q_ENUM_NS(TIconArrangement)

class DetailsView;
class ListViewDelegate;
class ListViewDrag;

// The list-view base: one widget that shows the rows of its ListItemModel in
// four view styles. Large icons, small icons and list are one QListView in
// different modes; the details view is a DetailsView (rows of one height
// under a header, laid out by arithmetic, nothing kept per row). Both views
// share the model and the selection, so switching styles keeps the rows and
// the selection and costs no re-read.
//
// Events come in two forms: callbacks (OnClick, OnChange, ...; assign a
// function, leave empty for none), which may answer through their reference
// parameters, and Qt signals for the notifications. Every event is raised on
// the GUI thread; a callback's exception never unwinds through Qt.
class PLATFORM_EXPORT ListViewBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(platform::TViewStyle ViewStyle READ ViewStyle WRITE SetViewStyle)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)
    Q_PROPERTY(bool ColumnClick READ ColumnClick WRITE SetColumnClick)
    Q_PROPERTY(platform::TSortType SortType READ SortType WRITE SetSortType)
    // The look, each mapped onto Qt's own widget properties.
    Q_PROPERTY(platform::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(platform::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder STORED false)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(platform::TIconArrangement IconArrangement READ IconArrangement WRITE SetIconArrangement)
    Q_PROPERTY(bool IconAutoArrange READ IconAutoArrange WRITE SetIconAutoArrange)
    Q_PROPERTY(bool IconWrapText READ IconWrapText WRITE SetIconWrapText)
    Q_PROPERTY(int AllocBy READ AllocBy WRITE SetAllocBy)
    // Dragging rows out, and drags over the list.
    Q_PROPERTY(platform::TDragMode DragMode READ DragMode WRITE SetDragMode)
    Q_PROPERTY(QCursor DragCursor READ DragCursor WRITE SetDragCursor)
    Q_PROPERTY(bool AcceptDrags READ AcceptDrags WRITE SetAcceptDrags)
public:
    using CompareFunction = std::function<int(const ListItem *, const ListItem *, int param)>;
    using ColumnClickEvent = std::function<void(ListViewBase *sender, int column)>;

    // The callback types, in the style of the file list's OnFileAdd: the
    // sender first, then what the event is about.
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TLVChangingEvent = std::function<void(QObject *Sender, ListItem *Item, TItemChange Change, bool &AllowChange)>;
    using TLVChangeEvent = std::function<void(QObject *Sender, ListItem *Item, TItemChange Change)>;
    using TLVItemEvent = std::function<void(QObject *Sender, ListItem *Item)>;
    using TLVEditingEvent = std::function<void(QObject *Sender, ListItem *Item, bool &AllowEdit)>;
    using TLVEditedEvent = std::function<void(QObject *Sender, ListItem *Item, QString &S)>;
    using TLVCompareEvent = std::function<void(QObject *Sender, ListItem *Item1, ListItem *Item2, int Data, int &Compare)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
    using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TStartDragEvent = std::function<void(QObject *Sender, QMimeData *Data, bool &AllowDrag)>;
    using TDragOverEvent = std::function<void(QObject *Sender, QObject *Source, const QMimeData *Data, int X, int Y,
                                              TDragState State, bool &Accept)>;
    using TDragDropEvent = std::function<void(QObject *Sender, QObject *Source, const QMimeData *Data, int X, int Y)>;
    using TEndDragEvent = std::function<void(QObject *Sender, QObject *Target, Qt::DropAction Action)>;

    explicit ListViewBase(QWidget *parent = nullptr);
    ~ListViewBase() override;

    ListItemModel *Items() const { return m_model; }

    virtual TViewStyle ViewStyle() const;
    virtual void SetViewStyle(TViewStyle style);

    // Captions can be edited in place (F2, or a click on a selected row)
    // unless read-only; an edit changes the row's caption and nothing else.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Several rows can be selected (Ctrl and Shift with a click or the
    // keys); off by default: one row at most. Turning it off keeps the
    // current row selected only.
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);

    // The selection is shown only while the list has the keyboard focus; on
    // by default.
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool hide);

    // The header of the details view is shown; on by default.
    bool ShowColumnHeaders() const;
    void SetShowColumnHeaders(bool show);

    // Clicks on the header reach ColClick (and OnColumnClick); on by default.
    bool ColumnClick() const { return m_columnClick; }
    void SetColumnClick(bool enabled);

    // stNone by default. Setting stText sorts the rows at once.
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType sortType);
    // Sorts the rows by caption (or OnCompare) now, whatever SortType says.
    void AlphaSort();

    // The context menu shown on a right click or the menu key; none by
    // default. The list does not own it.
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *menu);

    // Selection. Selected() is the first selected row in row order (nullptr
    // when none); SetSelected() selects `item` alone and makes it current
    // (nullptr clears the selection). ItemFocused() is the current row.
    ListItem *Selected() const;
    void SetSelected(ListItem *item);
    QList<ListItem *> SelectedItems() const;
    int SelCount() const;
    bool IsItemSelected(const ListItem *item) const;
    void SetItemSelected(ListItem *item, bool selected);
    ListItem *ItemFocused() const;
    // The row at `position` in viewport coordinates (the coordinates of the
    // mouse events), nullptr over empty space.
    ListItem *GetItemAt(const QPoint &position) const;

    // The selected rows, the current row and the scroll position, the rows
    // named by their entries (ListItem::path()), so that they outlast a
    // re-read that makes every row anew.
    struct ViewState
    {
        QList<QByteArray> selected;
        QByteArray current;
        QPoint scroll; // the current view's horizontal and vertical scroll bar values
    };
    ViewState SaveViewState() const;
    // Selects the rows of `state` that are listed (rows without an entry
    // are left alone), makes its current row current, and scrolls back to
    // its place as soon as the views have laid out rows that far (the icon
    // views lay them out a batch per turn of the event loop); a scroll by the
    // user or a new set of rows meanwhile takes its place.
    void RestoreViewState(const ViewState &state);

    // Columns of the details view.
    void ClearColumns();
    void AddColumn(const QString &caption, int width, Qt::Alignment alignment);
    int ColumnCount() const;
    const ListColumn &Column(int position) const;
    // The details view header's sort arrow: on column `column`, pointing as
    // `order` says; -1 shows none (the default). Kept when columns are built
    // again. It only shows: it sorts nothing.
    void SetHeaderSortIndicator(int column, Qt::SortOrder order);
    // Pixels per unit of a column width: widths are kept in layout units and
    // shown scaled to the font in use (never narrower than given).
    double ColumnWidthScale() const;

    // Deletes one row (a pointer to a row of another list, or to none, does
    // nothing): OnDeletion is raised first, while the row is readable. The
    // row's memory goes with the other rows' at the next clear.
    void DeleteItem(ListItem *item);

    // The look. Align: the list's place in a parent without a layout (none
    // by default). BorderStyle: a frame around the rows, or none (bsSingle).
    // Color: the rows' background (the palette's Base). Ctl3D: the frame
    // sunken, or flat (true). ShowHint: tool tips (the list's and its rows')
    // are shown; it follows the parent's ShowHint property, where it has
    // one, while ParentShowHint is on (on; Qt's widgets show tool tips).
    // TabOrder: the place among the parent's children in the Tab order.
    // TabStop: the Tab key stops at the list (true). Visible: shown with its
    // parent. IconArrangement, IconAutoArrange, IconWrapText: the large-icon
    // view's rows or columns, rearranged as the list is resized, captions
    // on several lines (iaTop, true, true). AllocBy: how many rows the icon
    // views lay out at a time (0: 2000).
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    QColor Color() const;
    void SetColor(const QColor &color);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool ctl3D);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool parentShowHint);
    bool ShowHint() const;
    void SetShowHint(bool showHint); // turns ParentShowHint off
    int TabOrder() const;
    void SetTabOrder(int position);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);
    // False only once hidden (a window not shown yet is visible with it).
    bool Visible() const { return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()); }
    TIconArrangement IconArrangement() const { return m_iconArrangement; }
    void SetIconArrangement(TIconArrangement arrangement);
    bool IconAutoArrange() const { return m_iconAutoArrange; }
    void SetIconAutoArrange(bool autoArrange);
    bool IconWrapText() const { return m_iconWrapText; }
    void SetIconWrapText(bool wrapText);
    int AllocBy() const { return m_allocBy; }
    void SetAllocBy(int rows);

    // Dragging rows to other places (this list, another one, another
    // program): dmManual by default, where only BeginDrag() drags. A drag
    // carries the paths of the selected rows that have one as "file:" URLs
    // (text/uri-list); OnStartDrag may add to or replace them, or refuse the
    // drag. BeginDrag() returns when the drag is over, after OnEndDrag.
    // DragCursor: a cursor made from a picture replaces the platform's copy
    // and link cursors while rows are dragged; a standard shape (the
    // default) leaves the platform's own.
    TDragMode DragMode() const;
    void SetDragMode(TDragMode mode);
    QCursor DragCursor() const;
    void SetDragCursor(const QCursor &cursor);
    void BeginDrag();
    // Drags over the list from anywhere (rows of this or another list,
    // another program) reach OnDragOver and OnDragDrop; off by default.
    // Dropped files for AcceptFiles come as before, either way.
    bool AcceptDrags() const;
    void SetAcceptDrags(bool accept);

    // Suspend and resume repainting of the rows; calls nest.
    void BeginUpdate();
    void EndUpdate();

    // Stable sort of the rows by `compare` (negative: first row first).
    void CustomSort(const CompareFunction &compare, int param);

    // Raised after a click on a column header (details view only).
    ColumnClickEvent OnColumnClick;
    // A click (press and release of the left button) anywhere on the rows'
    // area, and a double click there.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // A row is about to change / has changed: its state when it is selected
    // or deselected (by the user or by code), its caption when an in-place
    // edit changes it. Clearing AllowChange keeps the row as it was.
    TLVChangingEvent OnChanging;
    TLVChangeEvent OnChange;
    // A row was added / is about to be deleted (also inside BeginUpdate and
    // EndUpdate, when every row of a re-read comes and goes).
    TLVItemEvent OnInsert;
    TLVItemEvent OnDeletion;
    // An in-place edit of a row's caption is about to begin (clear AllowEdit
    // to refuse it) / has ended with the text S (change S to store another
    // caption). The edit renames the row, never a file.
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    // The order of two rows for SortType stText: Compare < 0 puts Item1
    // first. Data is 0. Without it rows are ordered by caption.
    TLVCompareEvent OnCompare;
    // Keys pressed while the list has the focus, before the list acts on
    // them. Setting Key to 0 keeps the list from acting on the key (and
    // OnKeyPress from being raised). OnKeyPress gets the character a key
    // types, control characters included; setting it to 0 drops it.
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    // The keyboard focus came into / left the list (moving it between the
    // list's own parts, or to another window and back, raises neither).
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Mouse buttons and moves over the rows' area, X and Y in viewport
    // coordinates, raised before the list acts on them.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // A drag of rows begins: Data holds the selected rows' URLs; add to it,
    // or clear AllowDrag to drag nothing.
    TStartDragEvent OnStartDrag;
    // A drag is over the list (AcceptDrags on): Source is the widget it
    // comes from in this program (nullptr from another program), Data what
    // it carries (nullptr when it leaves), X and Y the last point in
    // viewport coordinates. Accept comes in true; clear it to refuse.
    TDragOverEvent OnDragOver;
    // An accepted drag was dropped on the list.
    TDragDropEvent OnDragDrop;
    // A drag of rows is over: Target is the widget of this program that took
    // the drop (nullptr for none or another program), Action what was done
    // (Qt::IgnoreAction when nothing took it).
    TEndDragEvent OnEndDrag;

    // The view that currently shows the rows, and the two inner views.
    QAbstractItemView *CurrentView() const;
    QListView *IconView() const { return m_listView; }
    DetailsView *ReportView() const { return m_detailsView; }

    // The end-of-loading step: the owner calls it once it has set the
    // properties (Qt has no such notification of its own).
    virtual void Loaded();

signals:
    // Qt forms of the notifications above, raised right after the callback.
    void columnClicked(int column);
    void clicked();
    void doubleClicked();
    void itemChanged(platform::ListItem *item, platform::TItemChange change);
    void itemInserted(platform::ListItem *item);
    void itemDeleting(platform::ListItem *item);
    void itemEdited(platform::ListItem *item, const QString &caption);
    void dragDropped(QObject *source, const QPoint &position);
    void dragEnded(QObject *target, Qt::DropAction action);

protected:
    // The user clicked the header of column `column`; raises OnColumnClick.
    virtual void ColClick(int column);

    // Turns acceptance of files dropped from other programs on or off.
    void SetFileDropsEnabled(bool enabled);
    // Called once per drop with every local path, in the drop's order, and
    // the drop point in viewport coordinates.
    virtual void FilesDropped(const QStringList &paths, const QPoint &position);

    // The full path of a row's entry as exact bytes, empty for a row that
    // has none (ListItem::path()): what a drag of the row carries.
    virtual QByteArray ItemPath(const ListItem *item) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class ListViewDelegate;
    friend class ListViewDrag;

    // The two inner views: the icon and list styles', and the details view.
    std::array<QAbstractItemView *, 2> views() const;
    void applyViewStyle();
    void applyColumnWidths();
    void applySortIndicator();
    void applySelectionMode();
    bool viewEvent(QAbstractItemView *view, QEvent *event);
    bool viewportEvent(QAbstractItemView *view, QEvent *event);
    bool handleDrop(QEvent *event);
    bool showPopupMenu(QAbstractItemView *view, QContextMenuEvent *event);
    bool hasFocusInside() const;
    int rowOf(const ListItem *item) const;
    std::vector<int> selectedRows() const;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void sortIfSorted();
    // In-place edits, through the views' delegate.
    bool editAllowed(ListItem *item);
    void commitEdit(ListItem *item, QString caption);
    bool selectionShown() const;
    void applySelectionColours();
    void applyDropAcceptance();
    void applyFrame();
    void applyAlign();
    bool hintsShown() const;
    void applyPendingScroll();

    // Counts the connections and disconnections of itemInserted (made on
    // any thread): the hook called for every new row asks whether anyone
    // listens only after the count moved.
    std::atomic<quint32> m_insertedConnects{0};
    quint32 m_insertedConnectsSeen = ~quint32(0);
    bool m_insertedListened = false;
    ListItemModel *m_model;
    QStackedLayout *m_stack;
    QListView *m_listView;
    DetailsView *m_detailsView;
    TViewStyle m_viewStyle = vsIcon;
    TSortType m_sortType = stNone;
    int m_sortIndicatorColumn = -1;
    Qt::SortOrder m_sortIndicatorOrder = Qt::AscendingOrder;
    QPointer<QMenu> m_popupMenu;
    bool m_fileDropsEnabled = false;
    bool m_multiSelect = false;
    bool m_hideSelection = true;
    bool m_columnClick = true;
    bool m_focused = false;      // between OnEnter and OnExit
    bool m_leftPressed = false;  // a left press on the rows' area awaits its release
    bool m_inSelectionEvent = false;
    bool m_sorting = false;
    bool m_restyling = false;    // focus moves between the inner views
    bool m_selectionColoursHidden = false;
    std::unique_ptr<ListViewDrag> m_drag;
    TAlign m_align = alNone;
    TBorderStyle m_borderStyle = bsSingle;
    TIconArrangement m_iconArrangement = iaTop;
    bool m_ctl3D = true;
    bool m_parentShowHint = true;
    bool m_showHint = true;
    bool m_tabStop = true;
    bool m_iconAutoArrange = true;
    bool m_iconWrapText = true;
    int m_allocBy = 0;
    // Where RestoreViewState() scrolls to once the rows are laid out that far.
    std::optional<QPoint> m_pendingScroll;
};

} // namespace platform
