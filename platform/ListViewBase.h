#pragma once

#include "ListItemModel.h"
#include "PlatformExport.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTreeView;

namespace platform {

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// The list-view base: one widget that shows the rows of its ListItemModel in
// four view styles. Large icons, small icons and list are one QListView in
// different modes; the details view is a QTreeView with a header. Both views
// share the model and the selection, so switching styles keeps the rows and
// the selection and costs no re-read.
class PLATFORM_EXPORT ListViewBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    using CompareFunction = std::function<int(const ListItem *, const ListItem *, int param)>;
    using ColumnClickEvent = std::function<void(ListViewBase *sender, int column)>;

    explicit ListViewBase(QWidget *parent = nullptr);
    ~ListViewBase() override;

    ListItemModel *Items() const { return m_model; }

    virtual TViewStyle ViewStyle() const;
    virtual void SetViewStyle(TViewStyle style);

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Columns of the details view.
    void ClearColumns();
    void AddColumn(const QString &caption, int width, Qt::Alignment alignment);
    int ColumnCount() const;
    const ListColumn &Column(int position) const;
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

    // The view that currently shows the rows, and the two inner views.
    QAbstractItemView *CurrentView() const;
    QListView *IconView() const { return m_listView; }
    QTreeView *ReportView() const { return m_treeView; }

    // The end-of-loading step: the owner calls it once it has set the
    // properties (Qt has no such notification of its own).
    virtual void Loaded();

protected:
    // The user clicked the header of column `column`; raises OnColumnClick.
    virtual void ColumnClick(int column);

    // Turns acceptance of files dropped from other programs on or off.
    void SetFileDropsEnabled(bool enabled);
    // Called once per drop with every local path, in the drop's order, and
    // the drop point in viewport coordinates.
    virtual void FilesDropped(const QStringList &paths, const QPoint &position);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyViewStyle();
    void applyColumnWidths();

    ListItemModel *m_model;
    QStackedLayout *m_stack;
    QListView *m_listView;
    QTreeView *m_treeView;
    TViewStyle m_viewStyle = vsIcon;
    bool m_fileDropsEnabled = false;
};

} // namespace platform
