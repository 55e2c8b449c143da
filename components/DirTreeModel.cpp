#include "DirTreeModel.h"

#include "filelist/core/PathCodec.h"
#include "filelist/core/SubdirectoryNames.h"
#include "filelist/model/SystemImageList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace components {

// The components stand on the platform layer: its names read as their own.
using namespace platform;

struct DirTreeModel::Node
{
    QByteArray name;   // exact bytes; the whole path for the root
    QByteArray path;   // exact bytes, ending in "/"
    QString label;     // what the tree shows
    Node *parent = nullptr;
    int row = 0;
    bool childrenRead = false; // a read has ended
    bool stale = false; // collapsed in a view since it was read
    quint64 readTicket = 0; // the read under way, 0 for none
    bool rereadWanted = false; // read again once the read under way ends
    std::vector<std::unique_ptr<Node>> children;
};

// Where a worker leaves its results: posted to the model while it lives.
// The lock makes "the model is gone" and "post now" exclusive, so no event
// is posted to a model being destroyed.
struct DirTreeModel::Mailbox
{
    std::mutex mutex;
    QObject *receiver = nullptr;
};

namespace {

// The result of one step of a read, posted from its worker.
class ReadEvent : public QEvent
{
public:
    static QEvent::Type kind()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    ReadEvent(quint64 ticket, bool final, bool opened, QByteArrayList names)
        : QEvent(kind()), ticket(ticket), final(final), opened(opened), names(std::move(names))
    {
    }
    const quint64 ticket;
    const bool final;   // false: the sure names only, more to come
    const bool opened;
    QByteArrayList names;
};

} // namespace

DirTreeModel::DirTreeModel(const QByteArray &rootPath, QObject *parent)
    : QAbstractItemModel(parent)
    , m_top(std::make_unique<Node>())
    , m_collator(QLocale::system())
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = this;
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);

    SystemImageList &icons = SystemImageList::instance();
    m_folderIcon = icons.indexForIconName(QStringLiteral("folder"));
    m_rootIcon = icons.indexForIconName(QStringLiteral("drive-harddisk"), QStringLiteral("folder"));

    auto root = std::make_unique<Node>();
    root->path = rootPath.endsWith('/') ? rootPath : rootPath + '/';
    root->name = root->path;
    root->label = displayText(decodePath(root->path));
    root->parent = m_top.get();
    m_top->children.push_back(std::move(root));
    m_top->childrenRead = true;
}

DirTreeModel::~DirTreeModel()
{
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->receiver = nullptr;
    }
    for (const PendingRead &read : std::as_const(m_reads))
        read.cancelled->store(true);
}

DirTreeModel::Node *DirTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_top.get();
}

QModelIndex DirTreeModel::indexOf(Node *node) const
{
    return node == m_top.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QModelIndex DirTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || parent.column() > 0)
        return {};
    Node *node = nodeOf(parent);
    if (row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex DirTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int DirTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int DirTreeModel::columnCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

QVariant DirTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->label;
    case Qt::DecorationRole:
        return SystemImageList::instance().icon(node->parent == m_top.get() ? m_rootIcon : m_folderIcon);
    default:
        return {};
    }
}

bool DirTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const Node *node = nodeOf(parent);
    return !node->childrenRead || !node->children.empty();
}

bool DirTreeModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const Node *node = nodeOf(parent);
    return !node->childrenRead && node->readTicket == 0;
}

void DirTreeModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        startRead(nodeOf(parent));
}

bool DirTreeModel::isRead(const QModelIndex &parent) const
{
    return parent.isValid() && nodeOf(parent)->childrenRead;
}

bool DirTreeModel::isReadPending(const QModelIndex &parent) const
{
    return parent.isValid() && nodeOf(parent)->readTicket != 0;
}

void DirTreeModel::readChildren(const QModelIndex &parent)
{
    if (parent.isValid() && parent.column() == 0)
        fetchMore(parent);
}

void DirTreeModel::markStale(const QModelIndex &parent)
{
    if (parent.isValid() && parent.column() == 0) {
        Node *node = nodeOf(parent);
        node->stale = node->childrenRead;
    }
}

void DirTreeModel::rereadIfStale(const QModelIndex &parent)
{
    if (parent.isValid() && parent.column() == 0 && nodeOf(parent)->stale)
        startRead(nodeOf(parent));
}

void DirTreeModel::rereadChildren(const QModelIndex &parent)
{
    if (parent.isValid() && parent.column() == 0)
        startRead(nodeOf(parent));
}

void DirTreeModel::startRead(Node *node)
{
    node->stale = false;
    if (node->readTicket != 0) {
        // What is under way may have begun before the change the caller
        // knows of: read once more after it.
        node->rereadWanted = true;
        return;
    }
    const quint64 ticket = m_nextTicket++;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    node->readTicket = ticket;
    m_reads.insert(ticket, {node, cancelled});

    // The worker owns copies of all it uses; it is never joined, so a read
    // stuck in the kernel holds neither the window nor the program's end.
    std::thread([mailbox = m_mailbox, path = node->path, ticket, cancelled] {
        const auto post = [&](bool final, bool opened, QByteArrayList names) {
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (mailbox->receiver && !cancelled->load())
                QCoreApplication::postEvent(mailbox->receiver,
                                            new ReadEvent(ticket, final, opened, std::move(names)));
        };
        SubdirectoryNames names = readSubdirectoryNames(path);
        if (names.unsure.isEmpty()) {
            post(true, names.opened, std::move(names.sure));
            return;
        }
        // A list of its own for the model: sharing one with `all`, which
        // grows below, would have the two threads detach it at once.
        post(false, names.opened, QByteArrayList(names.sure.cbegin(), names.sure.cend()));
        QByteArrayList all = std::move(names.sure);
        for (const QByteArray &name : std::as_const(names.unsure)) {
            if (cancelled->load())
                return;
            if (isDirectoryEntry(path, name))
                all.append(name);
        }
        post(true, names.opened, std::move(all));
    }).detach();
}

void DirTreeModel::customEvent(QEvent *event)
{
    // The worker posted under the mailbox's lock: taking it here orders its
    // writes of the event before these reads in terms a race detector sees
    // (Qt's event queue synchronises too, but out of the detector's sight).
    { const std::lock_guard<std::mutex> lock(m_mailbox->mutex); }
    if (event->type() != ReadEvent::kind()) {
        QAbstractItemModel::customEvent(event);
        return;
    }
    auto *read = static_cast<ReadEvent *>(event);
    const auto pending = m_reads.constFind(read->ticket);
    if (pending == m_reads.cend())
        return; // its node went meanwhile
    Node *node = pending->node;
    if (read->final) {
        m_reads.erase(pending);
        node->readTicket = 0;
    }
    applyRead(node, std::move(read->names), read->opened, read->final);
    if (!read->final)
        return;
    if (node->rereadWanted) {
        node->rereadWanted = false;
        startRead(node);
        return;
    }
    emit childrenRead(indexOf(node));
}

void DirTreeModel::forgetReads(Node *node)
{
    if (node->readTicket != 0) {
        const auto pending = m_reads.constFind(node->readTicket);
        if (pending != m_reads.cend()) {
            pending->cancelled->store(true);
            m_reads.erase(pending);
        }
        node->readTicket = 0;
    }
    for (const auto &child : node->children)
        forgetReads(child.get());
}

void DirTreeModel::applyRead(Node *node, QByteArrayList names, bool opened, bool final)
{
    const bool readBefore = node->childrenRead;
    if (final)
        node->childrenRead = true;
    if (!opened) {
        // Unreadable: what was read before stays; a node never read ends
        // with no rows, and says so below.
        if (readBefore || !final)
            return;
        names.clear();
    }
    QScopedValueRollback<bool> reading(m_reading, true);

    struct Entry
    {
        QByteArray name;
        QString label;
    };
    std::vector<Entry> entries;
    QSet<QByteArray> nameSet;
    entries.reserve(size_t(names.size()));
    for (QByteArray &name : names) {
        nameSet.insert(name);
        QString label = displayText(decodePath(name));
        entries.push_back({std::move(name), std::move(label)});
    }
    // Names that collate equal (differing only in letter case, say) keep a
    // fixed order by their bytes, so the tree looks the same on every read.
    std::sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        const int order = m_collator.compare(a.label, b.label);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    // Only the end of a read knows which names are gone. Vanished names go
    // first, from the last row up, one run of rows at a time; the nodes of
    // names still there stay, with all they hold.
    std::vector<std::unique_ptr<Node>> &children = node->children;
    if (final) {
        for (int row = int(children.size()) - 1; row >= 0; --row) {
            if (nameSet.contains(children[size_t(row)]->name))
                continue;
            int first = row;
            while (first > 0 && !nameSet.contains(children[size_t(first) - 1]->name))
                --first;
            removeChildren(node, first, row);
            row = first;
        }
    }

    // New names go in order among the nodes there are. The nodes kept are in
    // the collator's order, as the names, so one walk over both finds the
    // row of each run of new names.
    QSet<QByteArray> kept;
    for (const auto &child : children)
        kept.insert(child->name);
    const auto before = [this](const Entry &entry, const Node &child) {
        const int order = m_collator.compare(entry.label, child.label);
        return order != 0 ? order < 0 : entry.name < child.name;
    };
    size_t row = 0;
    for (size_t i = 0; i < entries.size();) {
        if (kept.contains(entries[i].name)) {
            ++i;
            continue;
        }
        while (row < children.size() && !before(entries[i], *children[row]))
            ++row;
        std::vector<std::unique_ptr<Node>> added;
        for (; i < entries.size() && !kept.contains(entries[i].name)
             && (row >= children.size() || before(entries[i], *children[row]));
             ++i) {
            auto child = std::make_unique<Node>();
            child->path = node->path + entries[i].name + '/';
            child->name = std::move(entries[i].name);
            child->label = std::move(entries[i].label);
            child->parent = node;
            added.push_back(std::move(child));
        }
        const size_t count = added.size();
        insertChildren(node, int(row), std::move(added));
        row += count;
    }

    const QModelIndex parentIndex = indexOf(node);
    if (final && children.empty() && parentIndex.isValid()) {
        // No longer claims children: let the view drop the expand mark.
        emit dataChanged(parentIndex, parentIndex);
    }
}

void DirTreeModel::insertChildren(Node *node, int row, std::vector<std::unique_ptr<Node>> &&nodes)
{
    if (nodes.empty())
        return;
    beginInsertRows(indexOf(node), row, row + int(nodes.size()) - 1);
    node->children.insert(node->children.begin() + row, std::make_move_iterator(nodes.begin()),
                          std::make_move_iterator(nodes.end()));
    renumberChildren(node, row);
    endInsertRows();
}

void DirTreeModel::removeChildren(Node *node, int first, int last)
{
    for (int row = first; row <= last; ++row)
        forgetReads(node->children[size_t(row)].get());
    beginRemoveRows(indexOf(node), first, last);
    node->children.erase(node->children.begin() + first, node->children.begin() + last + 1);
    renumberChildren(node, first);
    endRemoveRows();
}

void DirTreeModel::renumberChildren(Node *node, int from)
{
    for (size_t row = size_t(from); row < node->children.size(); ++row)
        node->children[row]->row = int(row);
}

QModelIndex DirTreeModel::rootNodeIndex() const
{
    return index(0, 0);
}

QModelIndex DirTreeModel::childNamed(const QModelIndex &parent, QByteArrayView name) const
{
    if (!parent.isValid())
        return {};
    // Children are ordered by the collator, not by bytes, and several names
    // can collate equal: a linear scan is exact and cheap next to reading.
    for (const auto &child : nodeOf(parent)->children) {
        if (child->name == name)
            return indexOf(child.get());
    }
    return {};
}

QByteArray DirTreeModel::pathBytes(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->path : QByteArray();
}

QString DirTreeModel::path(const QModelIndex &index) const
{
    return index.isValid() ? decodePath(nodeOf(index)->path) : QString();
}

} // namespace components
