#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QHash>

#include <atomic>
#include <memory>

namespace components {

// The directories below one root, read lazily: a node's sub-directories are
// read the first time the node is expanded (or asked for by readChildren()),
// and then kept until the node is read again (see rereadChildren()).
//
// Reads run on worker threads and never on the caller's: a slow or dead mount
// holds a worker, never the window. Rows come in two steps: the names the
// directory read itself gives as directories show as soon as it returns; the
// links and the entries of file systems that give no types are stat'ed
// next, and added when that is done, which ends the read (childrenRead()). A
// read whose node goes, or whose model goes, is abandoned, not waited for:
// its worker ends on its own, whenever the kernel lets it, and touches
// nothing but its own state.
//
// Every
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
    // True for a node not read yet and not being read; fetchMore() starts
    // its read. A node read before is never fetched again this way: a view
    // fetches in the middle of laying out its items, where rows may be added
    // to a node without rows but not moved or removed (see rereadIfStale()).
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The root's node.
    QModelIndex rootNodeIndex() const;

    // The sub-directory `name` (exact bytes) of `parent` among those read so
    // far; invalid when there is none. Reads nothing: a scan of the names.
    QModelIndex childNamed(const QModelIndex &parent, QByteArrayView name) const;

    // Whether a read of `parent`'s sub-directories has ended at least once.
    bool isRead(const QModelIndex &parent) const;
    // Whether a read of `parent`'s sub-directories is under way.
    bool isReadPending(const QModelIndex &parent) const;
    // Whether any read is under way.
    bool hasReadsPending() const { return !m_reads.isEmpty(); }

    // Starts reading `parent`'s sub-directories when they have never been
    // read and no read is under way; returns at once.
    void readChildren(const QModelIndex &parent);

    // Starts reading the sub-directories of `parent` again, or for the first
    // time; returns at once. When a read is under way, another starts once
    // it ends, so what is read began after this call. Names still there keep
    // their nodes, with everything below them read; new names are inserted
    // in order and vanished ones removed, row by row, never by a reset, so
    // views keep their selection and expanded nodes. A directory that cannot
    // be opened any more keeps what was read: that tells nothing of what it
    // holds.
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

    // True while the rows of a read are being put in, so a view's selection
    // moving then is known for what it is.
    bool isReading() const { return m_reading; }

signals:
    // A read of `parent`'s sub-directories has ended and its rows are in
    // (also when the directory could not be read).
    void childrenRead(const QModelIndex &parent);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Node;
    struct Mailbox;
    struct PendingRead
    {
        Node *node = nullptr;
        std::shared_ptr<std::atomic<bool>> cancelled; // shared with the worker
    };

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void startRead(Node *node);
    void applyRead(Node *node, QByteArrayList names, bool opened, bool final);
    void forgetReads(Node *node);
    void insertChildren(Node *node, int row, std::vector<std::unique_ptr<Node>> &&nodes);
    void removeChildren(Node *node, int first, int last);
    void renumberChildren(Node *node, int from);

    std::unique_ptr<Node> m_top; // invisible; its one child is the root
    QCollator m_collator;
    int m_folderIcon = -1;
    int m_rootIcon = -1;
    bool m_reading = false;
    // GUI thread only. The reads under way, by ticket; a result whose ticket
    // is not here any more is dropped.
    QHash<quint64, PendingRead> m_reads;
    quint64 m_nextTicket = 1;
    // Shared with every worker: where results go, nowhere once the model is
    // gone.
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace components
