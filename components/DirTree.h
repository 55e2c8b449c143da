#pragma once

#include <QByteArray>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QTreeView>

namespace components {

class DirTreeModel;

// The directory tree of the main window: one root "/", sub-directories read
// when a node is first expanded or walked through (see DirTreeModel), hidden
// ones included, and read again when a node is expanded after being
// collapsed. The selection stays marked while the tree has no focus.
class DirTree : public QTreeView
{
    Q_OBJECT
public:
    explicit DirTree(QWidget *parent = nullptr);
    ~DirTree() override;

    // The full path of the selected node, ending in "/" ("/" for the root),
    // in its own letter case; "?" when no node is selected.
    QString SelectedPath() const;

    // Walks from "/" down to `path` (a missing final "/" is added), reading
    // each level where it has not been read yet, selects the node and scrolls
    // it to the top. A level missing from a node read earlier has the node
    // read once more, so a directory made since is found. A node indented
    // beyond the pane is scrolled to sideways. Does nothing when
    // `path` already is SelectedPath() or is not an existing directory;
    // stops, leaving the selection alone, when a level is still not in the
    // tree. The wait cursor shows meanwhile.
    //
    // Returns at once: the levels are read in the background, and the
    // selection lands (with Change()) when the last one has arrived, while
    // the window goes on. A later SelectPath(), or the user selecting a node
    // meanwhile, takes the place of a walk still under way.
    void SelectPath(const QString &path);

    // Whether a SelectPath() is still waiting for levels to be read.
    bool isSelecting() const { return !m_pendingSelection.isEmpty(); }

signals:
    // The selected node changed, by the user or by SelectPath(). Never raised
    // while sub-directories are being read, nor for a selection that ends on
    // the node it started on.
    void Change();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void mousePressEvent(QMouseEvent *event) override;
public:
    // Scrolls as a tree does, then sideways to a node indented beyond the
    // pane (the tree's own scroll would go back to the left edge).
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSelectionChanged();
    void continueSelection();
    void endSelection();
    void revealSideways(const QModelIndex &node, bool fromResize = false);
    QModelIndex selectedIndex() const;

    DirTreeModel *m_model;
    QPersistentModelIndex m_reportedNode; // the node of the last Change()
    QByteArray m_pendingSelection; // the walk of SelectPath() under way
    QSet<QByteArray> m_rereadForSelection; // levels read once more for it
    bool m_selecting = false; // the selection moves by the walk, not the user
};

} // namespace components
