#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>

#include <memory>

namespace components {

// The directories below one root, read lazily: a node's sub-directories are
// read the first time the node is expanded or walked through, synchronously,
// and then kept until the node is read again (see rereadChildren()). Every
// directory is listed, hidden ones included; a link to a directory counts as
// a directory. Siblings are ordered as a person reads them: by the system
// locale, ignoring letter case, numbers by value.
//
// The model has one top-level row, the root itself ("/" in the program).
// Names are held as the file system's bytes, so a name that is not UTF-8 is
// shown readably and still walked to exactly.
class DirTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit DirTreeModel(const QByteArray &rootPath = QByteArrayLiteral("/"), QObject *parent = nullptr);
    ~DirTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A node not read yet claims children, so the view offers to expand it;
    // once read, it has exactly the sub-directories found.
    bool hasChildren(const QModelIndex &parent = {}) const override;
    // True for a node not read yet; fetchMore() reads it. A node read before
    // is never fetched again this way: a view fetches in the middle of laying
    // out its items, where rows may be added to a node without rows but not
    // moved or removed (see rereadIfStale()).
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The root's node.
    QModelIndex rootNodeIndex() const;
    // What childNamed() does when `name` is not among sub-directories that
    // were read before the call.
    enum class MissingChild {
        NotFound,   // the node keeps what it read
        RereadOnce, // the node is read again and the name looked up again
    };

    // The sub-directory `name` (exact bytes) of `parent`, reading `parent`'s
    // sub-directories first when they have not been read; invalid when there
    // is none. Costs one directory read the first time, a scan of the names
    // after that, and one more read for a name missing with RereadOnce.
    QModelIndex childNamed(const QModelIndex &parent, QByteArrayView name,
                           MissingChild missing = MissingChild::NotFound);

    // Reads the sub-directories of `parent` again, or for the first time.
    // Names still there keep their nodes, with everything below them read;
    // new names are inserted in order and vanished ones removed, row by row,
    // never by a reset, so views keep their selection and expanded nodes. A
    // directory that cannot be opened any more keeps what was read: that
    // tells nothing of what it holds. Costs one directory read.
    void rereadChildren(const QModelIndex &parent);

    // Marks a node read before as possibly out of date, as its view does
    // when the node is collapsed; does nothing for a node not read yet.
    void markStale(const QModelIndex &parent);
    // Reads a node marked by markStale() again, as its view does once the
    // node is expanded again; does nothing for any other node.
    void rereadIfStale(const QModelIndex &parent);

    // The full path of a node, ending in "/": the exact bytes, and decoded
    // without loss (see PathCodec.h).
    QByteArray pathBytes(const QModelIndex &index) const;
    QString path(const QModelIndex &index) const;

    // True while a node's sub-directories are being read.
    bool isReading() const { return m_reading; }

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void readChildren(Node *node);
    void insertChildren(Node *node, int row, std::vector<std::unique_ptr<Node>> &&nodes);
    void removeChildren(Node *node, int first, int last);
    void renumberChildren(Node *node, int from);

    std::unique_ptr<Node> m_top; // invisible; its one child is the root
    QCollator m_collator;
    int m_folderIcon = -1;
    int m_rootIcon = -1;
    bool m_reading = false;
};

} // namespace components
