#pragma once

#include "ListItemModel.h"
#include "PlatformExport.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAbstractItemView;
class QItemSelection;
class QListView;
class QMenu;
class QStackedLayout;
class QTreeView;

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

class ListViewDelegate;

// The list-view base: one widget that shows the rows of its ListItemModel in
// four view styles. Large icons, small icons and list are one QListView in
// different modes; the details view is a QTreeView with a header. Both views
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

    // The view that currently shows the rows, and the two inner views.
    QAbstractItemView *CurrentView() const;
    QListView *IconView() const { return m_listView; }
    QTreeView *ReportView() const { return m_treeView; }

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

protected:
    // The user clicked the header of column `column`; raises OnColumnClick.
    virtual void ColClick(int column);

    // Turns acceptance of files dropped from other programs on or off.
    void SetFileDropsEnabled(bool enabled);
    // Called once per drop with every local path, in the drop's order, and
    // the drop point in viewport coordinates.
    virtual void FilesDropped(const QStringList &paths, const QPoint &position);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class ListViewDelegate;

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
    void watchRowSignals();

    ListItemModel *m_model;
    QStackedLayout *m_stack;
    QListView *m_listView;
    QTreeView *m_treeView;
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
    bool m_insertWatched = false; // something is connected to itemInserted
    bool m_deleteWatched = false; // ... to itemDeleting
};

} // namespace platform
