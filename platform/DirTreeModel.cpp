/*
 * A tree model of the directories under one root path, filled only as it is expanded, that keeps
 * every name as its exact bytes. An invisible top node has the root as its only child. Each node
 * owns its children and knows its parent and row, so index() and parent() go through the index's
 * internal pointer without searching. A node's children are read from disk on its first
 * fetchMore() or childNamed(), sorted by a case-insensitive numeric collator, and inserted in one
 * block. Until then the node claims to have children, so views offer to expand it.
 */
#include "DirTreeModel.h"

#include "DirectoryEnumerator.h"
#include "FindData.h"
#include "PathCodec.h"
#include "SystemImageList.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace platform {

// Each node owns its children through unique_ptr, so the whole tree is freed from m_top down.
struct DirTreeModel::Node
{
    QByteArray name;   // exact bytes; the whole path for the root
    // A child's path is its parent's path plus its name and "/": root "/home/" and child "user"
    // give "/home/user/".
    QByteArray path;   // exact bytes, ending in "/"
    QString label;     // what the tree shows
    Node *parent = nullptr;
    // The node's place in its parent's children, set when it is appended, so parent() can build an
    // index directly.
    int row = 0;
    // False until the folder has been read; hasChildren() answers true for such a node.
    bool childrenRead = false;
    std::vector<std::unique_ptr<Node>> children;
};

DirTreeModel::DirTreeModel(const QByteArray &rootPath, QObject *parent)
    : QAbstractItemModel(parent)
    , m_top(std::make_unique<Node>())
    , m_collator(QLocale::system())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode sorts "dir2" before "dir10".
    m_collator.setNumericMode(true);

    SystemImageList &icons = SystemImageList::instance();
    m_folderIcon = icons.indexForIconName(QStringLiteral("folder"));
    m_rootIcon = icons.indexForIconName(QStringLiteral("drive-harddisk"), QStringLiteral("folder"));

    auto root = std::make_unique<Node>();
    // Ends the root in "/" so child paths can be joined without a separator check: "/mnt" becomes
    // "/mnt/".
    root->path = rootPath.endsWith('/') ? rootPath : rootPath + '/';
    root->name = root->path;
    root->label = displayText(decodePath(root->path));
    root->parent = m_top.get();
    m_top->children.push_back(std::move(root));
    // The top node is marked read, so it is never listed from disk and keeps the root as its only
    // row.
    m_top->childrenRead = true;
}

DirTreeModel::~DirTreeModel() = default;

DirTreeModel::Node *DirTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the top node, so rowCount(QModelIndex()) is 1.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_top.get();
}

QModelIndex DirTreeModel::indexOf(Node *node) const
{
    return node == m_top.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QModelIndex DirTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // There is only column 0, and an index in another column has no children.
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
        // The root, a direct child of the top node, shows the drive icon; every other node shows
        // the folder icon.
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
    // An unread node claims children; a read one does only if it has any.
    return !node->childrenRead || !node->children.empty();
}

bool DirTreeModel::canFetchMore(const QModelIndex &parent) const
{
    return parent.column() <= 0 && !nodeOf(parent)->childrenRead;
}

void DirTreeModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        readChildren(nodeOf(parent));
}

void DirTreeModel::readChildren(Node *node)
{
    // Marked first, so a fetchMore() reached while the rows are inserted does not read the folder
    // a second time.
    node->childrenRead = true;
    m_reading = true;

    struct Entry
    {
        QByteArray name;
        QString label;
    };
    std::vector<Entry> entries;
    DirectoryEnumerator enumerator(node->path);
    FindData data;
    while (enumerator.next(data)) {
        if (!data.isDirectory() || data.name == "." || data.name == "..")
            continue;
        // The label is the decoded name made fit to show; the name keeps the raw bytes for
        // building paths.
        entries.push_back({data.name, displayText(decodePath(data.name))});
    }
    // Names that collate equal (differing only in letter case, say) keep a
    // fixed order by their bytes, so the tree looks the same on every read.
    std::sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        const int order = m_collator.compare(a.label, b.label);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    const QModelIndex parentIndex = indexOf(node);
    if (!entries.empty()) {
        // The node had no children before this read, so the new rows are 0 to n-1.
        beginInsertRows(parentIndex, 0, int(entries.size()) - 1);
        node->children.reserve(entries.size());
        for (Entry &entry : entries) {
            auto child = std::make_unique<Node>();
            child->path = node->path + entry.name + '/';
            child->name = std::move(entry.name);
            child->label = std::move(entry.label);
            child->parent = node;
            child->row = int(node->children.size());
            node->children.push_back(std::move(child));
        }
        endInsertRows();
    } else if (parentIndex.isValid()) {
        // No longer claims children: let the view drop the expand mark.
        emit dataChanged(parentIndex, parentIndex);
    }
    m_reading = false;
}

QModelIndex DirTreeModel::rootNodeIndex() const
{
    // The root is the only row under the invalid parent.
    return index(0, 0);
}

QModelIndex DirTreeModel::childNamed(const QModelIndex &parent, QByteArrayView name)
{
    if (!parent.isValid())
        return {};
    Node *node = nodeOf(parent);
    // Reads on demand, so a path can be walked down without a view expanding each node first.
    if (!node->childrenRead)
        readChildren(node);
    // Children are ordered by the collator, not by bytes, and several names
    // can collate equal: a linear scan is exact and cheap next to reading.
    for (const auto &child : node->children) {
        if (child->name == name)
            return indexOf(child.get());
    }
    return {};
}

QByteArray DirTreeModel::pathBytes(const QModelIndex &index) const
{
    // The bytes keep the trailing "/".
    return index.isValid() ? nodeOf(index)->path : QByteArray();
}

QString DirTreeModel::path(const QModelIndex &index) const
{
    return index.isValid() ? decodePath(nodeOf(index)->path) : QString();
}

} // namespace platform
