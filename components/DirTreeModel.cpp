#include "DirTreeModel.h"

#include "platform/DirectoryEnumerator.h"
#include "platform/FindData.h"
#include "platform/PathCodec.h"
#include "platform/SystemImageList.h"

#include <QLocale>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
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
    bool childrenRead = false;
    bool stale = false; // collapsed in a view since it was read
    std::vector<std::unique_ptr<Node>> children;
};

DirTreeModel::DirTreeModel(const QByteArray &rootPath, QObject *parent)
    : QAbstractItemModel(parent)
    , m_top(std::make_unique<Node>())
    , m_collator(QLocale::system())
{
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

DirTreeModel::~DirTreeModel() = default;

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
    return !nodeOf(parent)->childrenRead;
}

void DirTreeModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        readChildren(nodeOf(parent));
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
        readChildren(nodeOf(parent));
}

void DirTreeModel::rereadChildren(const QModelIndex &parent)
{
    if (parent.isValid() && parent.column() == 0)
        readChildren(nodeOf(parent));
}

void DirTreeModel::readChildren(Node *node)
{
    const bool readBefore = node->childrenRead;
    node->childrenRead = true;
    node->stale = false;
    DirectoryEnumerator enumerator(node->path);
    if (readBefore && !enumerator.isOpen())
        return;
    enumerator.setShortNames(false); // the tree shows only the long names
    QScopedValueRollback<bool> reading(m_reading, true);

    struct Entry
    {
        QByteArray name;
        QString label;
    };
    std::vector<Entry> entries;
    QSet<QByteArray> names;
    FindData data;
    while (enumerator.next(data)) {
        if (!data.isDirectory() || data.name == "." || data.name == "..")
            continue;
        names.insert(data.name);
        entries.push_back({data.name, displayText(decodePath(data.name))});
    }
    // Names that collate equal (differing only in letter case, say) keep a
    // fixed order by their bytes, so the tree looks the same on every read.
    std::sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        const int order = m_collator.compare(a.label, b.label);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    // Vanished names go first, from the last row up, one run of rows at a
    // time; the nodes of names still there stay, with all they hold.
    std::vector<std::unique_ptr<Node>> &children = node->children;
    for (int row = int(children.size()) - 1; row >= 0; --row) {
        if (names.contains(children[size_t(row)]->name))
            continue;
        int first = row;
        while (first > 0 && !names.contains(children[size_t(first) - 1]->name))
            --first;
        removeChildren(node, first, row);
        row = first;
    }

    // The kept nodes are in the order of the names just read, so one walk
    // over both finds the row of each run of new names.
    QSet<QByteArray> kept;
    for (const auto &child : children)
        kept.insert(child->name);
    size_t row = 0;
    for (size_t i = 0; i < entries.size();) {
        if (kept.contains(entries[i].name)) {
            while (row < children.size() && children[row]->name != entries[i].name)
                ++row;
            row = std::min(row + 1, children.size());
            ++i;
            continue;
        }
        std::vector<std::unique_ptr<Node>> added;
        for (; i < entries.size() && !kept.contains(entries[i].name); ++i) {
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
    if (children.empty() && parentIndex.isValid()) {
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

QModelIndex DirTreeModel::childNamed(const QModelIndex &parent, QByteArrayView name, MissingChild missing)
{
    if (!parent.isValid())
        return {};
    Node *node = nodeOf(parent);
    const bool readBefore = node->childrenRead;
    if (!readBefore)
        readChildren(node);
    // Children are ordered by the collator, not by bytes, and several names
    // can collate equal: a linear scan is exact and cheap next to reading.
    const auto find = [&]() -> QModelIndex {
        for (const auto &child : node->children) {
            if (child->name == name)
                return indexOf(child.get());
        }
        return {};
    };
    QModelIndex found = find();
    if (!found.isValid() && readBefore && missing == MissingChild::RereadOnce) {
        // Made since the node was read: what was read is out of date.
        readChildren(node);
        found = find();
    }
    return found;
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
