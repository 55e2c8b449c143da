#include "DirectoryModel.h"

#include "EntryInspector_p.h"
#include "RowSortKeys.h"
#include "ShellInfo.h"
#include "Sorting.h"
#include "SystemImageList.h"
#include "filelist/core/AttributeFilter.h"
#include "filelist/core/DirectoryLister.h"
#include "filelist/core/DirectoryWatcher.h"
#include "filelist/core/FileDetails.h"
#include "filelist/core/FileDrop.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/core/MaskMatch.h"
#include "filelist/core/PathCodec.h"
#include "filelist/core/ShortName.h"

#include <QFileDevice>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <sys/stat.h>

using platform::detail::EntryDetails;
using platform::detail::EntryInspector;

// One listed entry. Entries live in a deque (their addresses never change)
// whether or not they pass the filters; the rows point at those that do.
struct DirectoryModel::Entry
{
    platform::FindData data;
    QString name; // decoded losslessly
    int directory = 0;
    int row = -1; // position in m_rows; -1 while filtered out (or free)
    quint64 ticket = 0; // names the entry to the inspector; new for each description
    // Whether the name tells the MIME type (0: not looked at yet, 1: yes, 2: no).
    mutable quint8 nameTellsType = 0;
    mutable bool detailsAsked = false;
    std::unique_ptr<EntryDetails> details;
};

// What the disk reports for one directory: entries made or changed (described
// anew), names gone, and whether `described` is the directory's whole content.
struct DirectoryModel::Changes
{
    int directory = -1;
    std::vector<platform::ListedEntry> described;
    QList<QByteArray> gone;
    bool complete = false;
};

namespace {

// How long a listing may go without a batch before it counts as not answering.
constexpr int NotAnsweringMs = 5000;

QDateTime toDateTime(const platform::FileTime &time)
{
    if (time.isZero())
        return {};
    return QDateTime::fromMSecsSinceEpoch(time.seconds * 1000 + time.nanoseconds / 1'000'000, Qt::UTC);
}

QString withFinalSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isDotEntry(const QByteArray &name)
{
    return name == "." || name == "..";
}

TFileInfo columnInfo(int column)
{
    static constexpr TFileInfo infos[DirectoryModel::ColumnCount] = {
        fiName, fiSize, fiType, fiModified, fiCreated, fiLastAccess, fiAttributes, fiDosName};
    return infos[column];
}

bool isTimeColumn(int column)
{
    return column == DirectoryModel::ModifiedColumn || column == DirectoryModel::CreatedColumn
           || column == DirectoryModel::AccessedColumn;
}

bool isValueColumn(int column)
{
    return column == DirectoryModel::SizeColumn || isTimeColumn(column);
}

// The keyed sort's column table for the model's columns: list-view position
// = column number. The keyed sort runs the time columns newest first while
// ascending (the file list's order); the model's ascending is oldest first,
// as in Qt's models, so the direction is turned for them.
TColumnTable sortTable(int column, Qt::SortOrder order)
{
    TColumnTable table;
    for (TColumnDef &def : table.ColumnDefs)
        def.ListIndex = -1;
    for (int c = 0; c < DirectoryModel::ColumnCount; ++c)
        table.ColumnDefs[columnInfo(c)].ListIndex = c;
    table.SortDescending = (order == Qt::DescendingOrder) != isTimeColumn(column);
    return table;
}

qint64 sortValue(const platform::FindData &data, int slot)
{
    switch (slot) {
    case svSize:
        return data.isDirectory() ? 0 : qint64(std::min<quint64>(data.size, quint64(std::numeric_limits<qint64>::max())));
    case svModified:
        return FileTimeSortValue(data.lastWriteTime);
    case svCreated:
        return FileTimeSortValue(data.creationTime);
    case svLastAccess:
        return FileTimeSortValue(data.lastAccessTime);
    }
    return 0;
}

int valueSlot(int column)
{
    switch (column) {
    case DirectoryModel::SizeColumn:
        return svSize;
    case DirectoryModel::ModifiedColumn:
        return svModified;
    case DirectoryModel::CreatedColumn:
        return svCreated;
    case DirectoryModel::AccessedColumn:
        return svLastAccess;
    }
    return -1;
}

const QMimeDatabase &mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

QString kindMimeType(platform::FileKind kind)
{
    switch (kind) {
    case platform::FileKind::Directory:
        return QStringLiteral("inode/directory");
    case platform::FileKind::SymbolicLink:
        return QStringLiteral("inode/symlink");
    case platform::FileKind::Fifo:
        return QStringLiteral("inode/fifo");
    case platform::FileKind::Socket:
        return QStringLiteral("inode/socket");
    case platform::FileKind::BlockDevice:
        return QStringLiteral("inode/blockdevice");
    case platform::FileKind::CharacterDevice:
        return QStringLiteral("inode/chardevice");
    case platform::FileKind::Regular:
        break;
    }
    return {};
}

QFileDevice::Permissions permissionsOf(quint32 mode)
{
    QFileDevice::Permissions permissions;
    const auto set = [&](quint32 bit, QFileDevice::Permissions which) {
        if (mode & bit)
            permissions |= which;
    };
    set(S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    set(S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser);
    set(S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser);
    set(S_IRGRP, QFileDevice::ReadGroup);
    set(S_IWGRP, QFileDevice::WriteGroup);
    set(S_IXGRP, QFileDevice::ExeGroup);
    set(S_IROTH, QFileDevice::ReadOther);
    set(S_IWOTH, QFileDevice::WriteOther);
    set(S_IXOTH, QFileDevice::ExeOther);
    return permissions;
}

} // namespace

// The rows as the keyed sort reads them. Texts of the columns sorted by text
// are made once, before the sort, and kept here while it runs.
class DirectoryModel::SortSource : public RowSortSource
{
public:
    SortSource(const DirectoryModel &model, int column)
        : m_model(model)
    {
        if (column >= 0 && !isValueColumn(column) && column != NameColumn) {
            m_texts.reserve(model.m_rows.size());
            for (const Entry *entry : model.m_rows)
                m_texts.push_back(model.columnText(*entry, column));
        }
    }
    bool isFolder(int row) const override
    {
        return m_model.m_foldersFirst && m_model.m_rows[size_t(row)]->data.isDirectory();
    }
    const QString &name(int row) const override { return m_model.m_rows[size_t(row)]->name; }
    const QString &columnText(int row, int) const override { return m_texts[size_t(row)]; }
    qint64 sortValue(int row, int slot) const override { return ::sortValue(m_model.m_rows[size_t(row)]->data, slot); }

private:
    const DirectoryModel &m_model;
    std::vector<QString> m_texts;
};

DirectoryModel::DirectoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_lister(new platform::DirectoryLister(this))
    , m_changeLister(new platform::DirectoryLister(this))
    , m_watcher(new platform::DirectoryWatcher(this))
    , m_inspector(new EntryInspector(this))
    , m_stallTimer(new QTimer(this))
{
    connect(m_lister, &platform::DirectoryLister::batchesReady, this, &DirectoryModel::takeBatches);
    connect(m_changeLister, &platform::DirectoryLister::batchesReady, this, &DirectoryModel::takeChangedEntries);
    connect(m_watcher, &platform::DirectoryWatcher::ready, this, [this] {
        if (m_waitingForWatches)
            startListing();
    });
    connect(m_watcher, &platform::DirectoryWatcher::entriesChanged, this, &DirectoryModel::entriesChanged);
    connect(m_watcher, &platform::DirectoryWatcher::everythingChanged, this, &DirectoryModel::resynchronize);
    connect(m_inspector, &EntryInspector::resultsReady, this, &DirectoryModel::takeDetails);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(NotAnsweringMs);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_listing) {
            m_stalled = true;
            setStatus(Error, tr("The folder does not answer"));
        }
    });
}

DirectoryModel::~DirectoryModel() = default;

// --- Entries --------------------------------------------------------------

DirectoryModel::Entry *DirectoryModel::newEntry()
{
    Entry *entry;
    if (!m_freeEntries.empty()) {
        entry = m_freeEntries.back();
        m_freeEntries.pop_back();
    } else {
        entry = &m_entries.emplace_back();
    }
    entry->ticket = ++m_lastTicket;
    return entry;
}

void DirectoryModel::freeEntry(Entry *entry)
{
    m_asked.remove(entry->ticket);
    *entry = Entry();
    entry->directory = -1; // marks a free slot
    m_freeEntries.push_back(entry);
}

void DirectoryModel::clearEntries()
{
    m_rows.clear();
    m_entries.clear();
    m_freeEntries.clear();
    m_names.clear();
    m_namesIndexed = false;
    m_asked.clear();
    m_inspector->forget();
}

void DirectoryModel::indexNames() const
{
    if (m_namesIndexed)
        return;
    m_names.assign(size_t(m_directories.size()), {});
    for (const Entry &entry : m_entries) {
        if (entry.directory >= 0)
            m_names[size_t(entry.directory)].insert(entry.data.name, const_cast<Entry *>(&entry));
    }
    m_namesIndexed = true;
}

DirectoryModel::Entry *DirectoryModel::findEntry(int directory, const QByteArray &name) const
{
    indexNames();
    if (directory < 0 || size_t(directory) >= m_names.size())
        return nullptr;
    return m_names[size_t(directory)].value(name);
}

const platform::FindData &DirectoryModel::findData(int row) const
{
    return m_rows[size_t(row)]->data;
}

// --- Directories and listing -------------------------------------------------

QString DirectoryModel::directory() const
{
    return m_directories.size() == 1 ? m_directories.constFirst() : QString();
}

void DirectoryModel::setDirectory(const QString &path)
{
    setDirectories(path.isEmpty() ? QStringList() : QStringList{path});
}

void DirectoryModel::setDirectories(const QStringList &paths)
{
    QStringList directories;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            directories.append(withFinalSlash(path));
    }
    const bool changed = directories != m_directories;
    m_directories = directories;
    m_directoryBytes.clear();
    for (const QString &directory : std::as_const(m_directories))
        m_directoryBytes.append(platform::encodePath(directory));
    if (changed)
        emit directoriesChanged();
    refresh();
}

void DirectoryModel::setShowDotEntries(bool show)
{
    if (show == m_showDotEntries)
        return;
    m_showDotEntries = show;
    emit showDotEntriesChanged();
    refresh();
}

void DirectoryModel::refresh()
{
    m_lister->cancel();
    m_changeLister->cancel();
    m_describing = false;
    dropResync();
    m_pendingChanges.clear();
    m_stallTimer->stop();
    ++m_generation;
    const int before = count();
    beginResetModel();
    clearEntries();
    endResetModel();
    if (before != 0)
        emit countChanged();
    m_failed.clear();
    m_unreadable = false;
    m_stalled = false;
    m_unreadableReason.clear();
    m_seen.assign(size_t(m_directories.size()), 0);
    m_listing = false;
    m_waitingForWatches = false;
    if (m_directories.isEmpty()) {
        m_watcher->stop();
        setStatus(Null);
        emit finished();
        return;
    }
    setStatus(Loading);
    m_listing = true;
    if (m_liveUpdates) {
        watch();
        if (!m_watcher->isReady()) {
            // Listed once the watches are in place, so that no change made
            // meanwhile goes unseen.
            m_waitingForWatches = true;
            m_stallTimer->start();
            return;
        }
    }
    startListing();
}

void DirectoryModel::watch()
{
    if (m_watcher->directories() != m_directoryBytes || !m_watcher->isReady())
        m_watcher->watch(m_directoryBytes);
}

void DirectoryModel::startListing()
{
    m_waitingForWatches = false;
    platform::DirectoryLister::Options options;
    options.shortNames = false; // made from the name when shown
    m_lister->start(m_directoryBytes, options);
    m_stallTimer->start();
    m_sinceSort.start();
}

void DirectoryModel::takeBatches()
{
    platform::ListedBatch batch;
    bool any = false;
    while (m_lister->takeBatch(batch)) {
        any = true;
        const size_t directory = size_t(batch.directory);
        m_seen[directory] += int(batch.entries.size());
        // A directory that cannot be opened gives one empty batch; one that
        // can always gives "." and ".." (but "/" has neither).
        if (batch.directoryEnd && m_seen[directory] == 0 && m_directoryBytes.at(batch.directory) != "/") {
            m_unreadable = true;
            const quint64 ticket = ++m_lastTicket;
            m_failed.insert(ticket, batch.directory);
            m_inspector->ask({ticket, m_directoryBytes.at(batch.directory), EntryInspector::Kind::Directory});
        }
        std::vector<Entry *> rows;
        rows.reserve(batch.entries.size());
        for (platform::ListedEntry &listed : batch.entries) {
            if (!m_showDotEntries && isDotEntry(listed.data.name))
                continue;
            Entry *entry = newEntry();
            entry->data = std::move(listed.data);
            entry->name = std::move(listed.decodedName);
            entry->directory = batch.directory;
            // The index by name is made at its first use (a change on disk,
            // index(path)): most listings never need it.
            if (m_namesIndexed)
                m_names[directory].insert(entry->data.name, entry);
            if (passes(*entry))
                rows.push_back(entry);
        }
        if (rows.empty())
            continue;
        // Shown as they come; sorted when the listing ends (and now and then
        // while a slow one runs).
        const int first = count();
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        for (Entry *entry : rows) {
            entry->row = int(m_rows.size());
            m_rows.push_back(entry);
        }
        endInsertRows();
        emit countChanged();
    }
    if (any && m_listing) {
        m_stallTimer->start();
        if (m_stalled) {
            m_stalled = false;
            setStatus(m_unreadable ? Error : Loading, m_unreadable ? m_unreadableReason : QString()); // it answers again
        }
    }
    if (m_lister->isFinished() && m_listing) {
        finishListing();
    } else if (m_sortColumn >= 0 && m_sinceSort.elapsed() > 1000) {
        sortRows();
        m_sinceSort.start();
    }
}

void DirectoryModel::finishListing()
{
    m_listing = false;
    m_stallTimer->stop();
    sortRows();
    if (!m_unreadable)
        setStatus(Ready);
    else if (!m_unreadableReason.isEmpty())
        setStatus(Error, m_unreadableReason);
    // Otherwise Error once the inspector says why.
    emit finished();
    if (!m_pendingChanges.isEmpty())
        describeNextChanges();
}

void DirectoryModel::setStatus(Status status, const QString &error)
{
    if (status == m_status && error == m_errorString)
        return;
    const bool wasLoading = m_status == Loading;
    m_status = status;
    m_errorString = error;
    emit statusChanged();
    if (wasLoading != (status == Loading))
        emit loadingChanged();
}

// --- Filters --------------------------------------------------------------

bool DirectoryModel::passes(const Entry &entry) const
{
    const platform::FindData &data = entry.data;
    if (!m_showHidden && data.name.startsWith('.') && !isDotEntry(data.name))
        return false;
    if (!MatchAttributes(data.attributes, TFileTypes::fromBits(quint8(m_fileTypes.toInt()))))
        return false;
    if (data.isDirectory())
        return m_showDirs;
    if (!m_showFiles)
        return false;
    return m_everyName || MatchPatterns(entry.name, m_masks, /*ExactMatch=*/true, /*CaseSensitive=*/false);
}

void DirectoryModel::refilter()
{
    emit filtersChanged();
    const int before = count();
    beginResetModel();
    m_rows.clear();
    for (Entry &entry : m_entries) {
        entry.row = -1;
        if (entry.directory >= 0 && passes(entry))
            m_rows.push_back(&entry);
    }
    renumber(0);
    if (m_sortColumn >= 0)
        sortRows(/*signals=*/false);
    endResetModel();
    if (before != count())
        emit countChanged();
}

void DirectoryModel::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    m_masks.clear();
    if (!filters.isEmpty())
        ParseMask(filters.join(QLatin1Char(';')), m_masks, /*ExpandWords=*/true, /*CaseSensitive=*/false);
    m_everyName = m_masks.isEmpty() || m_masks.contains(QStringLiteral("*")) || m_masks.contains(QStringLiteral("*.*"));
    refilter();
}

void DirectoryModel::setShowHidden(bool show)
{
    if (show != m_showHidden) {
        m_showHidden = show;
        refilter();
    }
}

void DirectoryModel::setShowFiles(bool show)
{
    if (show != m_showFiles) {
        m_showFiles = show;
        refilter();
    }
}

void DirectoryModel::setShowDirs(bool show)
{
    if (show != m_showDirs) {
        m_showDirs = show;
        refilter();
    }
}

void DirectoryModel::setFileTypes(FileListFlags::FileTypes types)
{
    if (types != m_fileTypes) {
        m_fileTypes = types;
        refilter();
    }
}

// --- Sorting --------------------------------------------------------------

void DirectoryModel::sort(int column, Qt::SortOrder order)
{
    if (column < -1 || column >= ColumnCount)
        return;
    const bool changed = column != m_sortColumn || order != m_sortOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    if (changed)
        emit sortChanged();
}

void DirectoryModel::setNaturalNameOrder(bool natural)
{
    if (natural == m_naturalNameOrder)
        return;
    m_naturalNameOrder = natural;
    sortRows();
    emit sortChanged();
}

void DirectoryModel::setFoldersFirst(bool first)
{
    if (first == m_foldersFirst)
        return;
    m_foldersFirst = first;
    sortRows();
    emit sortChanged();
}

void DirectoryModel::renumber(int from)
{
    for (size_t row = size_t(from); row < m_rows.size(); ++row)
        m_rows[row]->row = int(row);
}

void DirectoryModel::sortRows(bool withSignals)
{
    if (m_sortColumn < 0 || m_rows.size() < 2)
        return;
    const SortSource source(*this, m_sortColumn);
    RowSortKeys keys(m_sortColumn, sortTable(m_sortColumn, m_sortOrder),
                     m_naturalNameOrder ? noNatural : noText);
    keys.addRows(source, count());
    const std::vector<int> order = keys.order();
    bool moves = false;
    for (size_t k = 0; k < order.size() && !moves; ++k)
        moves = order[k] != int(k);
    if (!moves)
        return;

    QModelIndexList before;
    std::vector<Entry *> entries;
    if (withSignals) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        before = persistentIndexList();
        entries.reserve(size_t(before.size()));
        for (const QModelIndex &index : std::as_const(before))
            entries.push_back(m_rows[size_t(index.row())]);
    }
    std::vector<Entry *> rows(m_rows.size());
    for (size_t k = 0; k < order.size(); ++k)
        rows[k] = m_rows[size_t(order[k])];
    m_rows = std::move(rows);
    renumber(0);
    if (withSignals) {
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(createIndex(entries[size_t(i)]->row, before[i].column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

int DirectoryModel::compare(const Entry &a, const Entry &b) const
{
    if (m_foldersFirst && a.data.isDirectory() != b.data.isDirectory())
        return a.data.isDirectory() ? -1 : 1;
    int result = 0;
    const int slot = valueSlot(m_sortColumn);
    if (slot >= 0) {
        const qint64 va = sortValue(a.data, slot), vb = sortValue(b.data, slot);
        result = va == vb ? 0 : (va < vb ? -1 : 1);
    } else if (m_sortColumn > NameColumn) {
        result = CompareTexts(columnText(a, m_sortColumn), columnText(b, m_sortColumn));
    }
    if (result == 0)
        result = CompareNames(a.name, b.name, m_naturalNameOrder ? noNatural : noText);
    return m_sortOrder == Qt::DescendingOrder ? -result : result;
}

int DirectoryModel::insertionRow(const Entry &entry) const
{
    if (m_sortColumn < 0)
        return count();
    // After the rows it ties with, as a stable sort would leave it.
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), &entry,
                                     [this](const Entry *a, const Entry *b) { return compare(*a, *b) < 0; });
    return int(it - m_rows.begin());
}

// --- Following the disk ---------------------------------------------------------

void DirectoryModel::setLiveUpdates(bool on)
{
    if (on == m_liveUpdates)
        return;
    m_liveUpdates = on;
    emit liveUpdatesChanged();
    if (!on) {
        m_watcher->stop();
        m_changeLister->cancel();
        m_describing = false;
        dropResync();
        m_pendingChanges.clear();
        return;
    }
    if (m_directories.isEmpty())
        return;
    // What changed while nobody watched is found by reading the folders
    // again once the watches are in place, and applied as a difference.
    watch();
    if (!m_listing)
        resynchronize();
}

void DirectoryModel::entriesChanged(int directory, const QList<QByteArray> &names)
{
    QSet<QByteArray> &pending = m_pendingChanges[directory];
    for (const QByteArray &name : names)
        pending.insert(name);
    if (!m_listing && !m_describing)
        describeNextChanges();
}

void DirectoryModel::describeNextChanges()
{
    if (m_pendingChanges.isEmpty() || m_listing)
        return;
    const auto next = m_pendingChanges.begin();
    m_changeDirectory = next.key();
    m_changeNames = QList<QByteArray>(next.value().cbegin(), next.value().cend());
    m_pendingChanges.erase(next);
    m_changed.clear();
    if (m_changeDirectory < 0 || m_changeDirectory >= m_directoryBytes.size())
        return describeNextChanges();
    platform::DirectoryLister::Options options;
    options.shortNames = false;
    m_describing = true;
    m_changeLister->startEntries(m_directoryBytes.at(m_changeDirectory), m_changeNames, options);
}

void DirectoryModel::takeChangedEntries()
{
    platform::ListedBatch batch;
    while (m_changeLister->takeBatch(batch)) {
        for (platform::ListedEntry &entry : batch.entries)
            m_changed.push_back(std::move(entry));
    }
    // (A late announcement of a description already taken finds nothing.)
    if (!m_describing || !m_changeLister->isFinished())
        return;
    m_describing = false;
    Changes changes;
    changes.directory = m_changeDirectory;
    QSet<QByteArray> described;
    for (const platform::ListedEntry &entry : m_changed)
        described.insert(entry.data.name);
    for (const QByteArray &name : std::as_const(m_changeNames)) {
        if (!described.contains(name))
            changes.gone.append(name);
    }
    changes.described = std::move(m_changed);
    m_changed.clear();
    apply(changes);
    describeNextChanges();
}

void DirectoryModel::resynchronize()
{
    if (m_directories.isEmpty() || m_listing)
        return;
    // A listing of its own, applied directory by directory as complete
    // changes: rows that are still there stay, with their selection.
    m_pendingChanges.clear();
    m_changeLister->cancel();
    m_describing = false;
    dropResync();
    m_resyncLister = new platform::DirectoryLister(this);
    m_resyncEntries.assign(size_t(m_directories.size()), {});
    platform::DirectoryLister *lister = m_resyncLister;
    connect(lister, &platform::DirectoryLister::batchesReady, this, [this, lister] {
        if (lister != m_resyncLister)
            return;
        platform::ListedBatch batch;
        while (m_resyncLister->takeBatch(batch)) {
            auto &entries = m_resyncEntries[size_t(batch.directory)];
            std::move(batch.entries.begin(), batch.entries.end(), std::back_inserter(entries));
        }
        if (!m_resyncLister->isFinished())
            return;
        auto lists = std::move(m_resyncEntries);
        dropResync();
        for (size_t directory = 0; directory < lists.size(); ++directory) {
            Changes changes;
            changes.directory = int(directory);
            changes.described = std::move(lists[directory]);
            changes.complete = true;
            apply(changes);
        }
        describeNextChanges();
    });
    platform::DirectoryLister::Options options;
    options.shortNames = false;
    m_resyncLister->start(m_directoryBytes, options);
}

void DirectoryModel::dropResync()
{
    if (!m_resyncLister)
        return;
    m_resyncLister->cancel();
    m_resyncLister->disconnect(this);
    m_resyncLister->deleteLater(); // maybe inside its own signal
    m_resyncLister = nullptr;
}

void DirectoryModel::apply(Changes &changes)
{
    const int directory = changes.directory;
    if (directory < 0 || directory >= m_directories.size())
        return;
    indexNames();
    const int before = count();
    QHash<QByteArray, Entry *> &names = m_names[size_t(directory)];
    const auto forget = [&](Entry *entry) {
        if (entry->row >= 0)
            removeRow(entry);
        names.remove(entry->data.name);
        freeEntry(entry);
    };
    for (const QByteArray &name : std::as_const(changes.gone)) {
        if (Entry *entry = names.value(name))
            forget(entry);
    }
    if (changes.complete) {
        QSet<QByteArray> present;
        for (const platform::ListedEntry &listed : changes.described)
            present.insert(listed.data.name);
        std::vector<Entry *> goneEntries;
        for (Entry *entry : std::as_const(names)) {
            if (!present.contains(entry->data.name))
                goneEntries.push_back(entry);
        }
        for (Entry *entry : goneEntries)
            forget(entry);
    }
    for (platform::ListedEntry &listed : changes.described) {
        if (!m_showDotEntries && isDotEntry(listed.data.name))
            continue;
        Entry *entry = names.value(listed.data.name);
        if (!entry) {
            entry = newEntry();
            entry->directory = directory;
            entry->data = std::move(listed.data);
            entry->name = std::move(listed.decodedName);
            names.insert(entry->data.name, entry);
            if (passes(*entry))
                insertRow(entry);
            continue;
        }
        const bool wasShown = entry->row >= 0;
        const bool same = entry->data.attributes == listed.data.attributes && entry->data.size == listed.data.size
                          && entry->data.lastWriteTime == listed.data.lastWriteTime
                          && entry->data.creationTime == listed.data.creationTime
                          && entry->data.lastAccessTime == listed.data.lastAccessTime
                          && entry->data.kind == listed.data.kind && entry->data.isLink == listed.data.isLink;
        if (same && changes.complete)
            continue; // a complete re-read finds most entries as they were
        entry->data = std::move(listed.data);
        entry->name = std::move(listed.decodedName);
        // Described anew: what the workers told of it may be out of date.
        m_asked.remove(entry->ticket);
        entry->ticket = ++m_lastTicket;
        entry->details.reset();
        entry->detailsAsked = false;
        entry->nameTellsType = 0;
        const bool shown = passes(*entry);
        if (wasShown && !shown) {
            removeRow(entry);
        } else if (!wasShown && shown) {
            insertRow(entry);
        } else if (shown) {
            placeRow(entry);
        }
    }
    if (before != count())
        emit countChanged();
}

void DirectoryModel::insertRow(Entry *entry)
{
    const int row = insertionRow(*entry);
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, entry);
    renumber(row);
    endInsertRows();
}

void DirectoryModel::removeRow(Entry *entry)
{
    const int row = entry->row;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    entry->row = -1;
    renumber(row);
    endRemoveRows();
}

void DirectoryModel::placeRow(Entry *entry)
{
    // A changed entry keeps its row (and selection); it moves when its new
    // details put it elsewhere in the order.
    const int row = entry->row;
    m_rows.erase(m_rows.begin() + row);
    const int place = insertionRow(*entry);
    m_rows.insert(m_rows.begin() + row, entry);
    if (place != row) {
        beginMoveRows({}, row, row, {}, place > row ? place + 1 : place);
        m_rows.erase(m_rows.begin() + row);
        m_rows.insert(m_rows.begin() + place, entry);
        renumber(std::min(row, place));
        endMoveRows();
    }
    emit dataChanged(index(entry->row, 0), index(entry->row, ColumnCount - 1));
}

// --- Details from the workers ----------------------------------------------

void DirectoryModel::askDetails(const Entry &entry) const
{
    if (entry.detailsAsked || entry.details)
        return;
    entry.detailsAsked = true;
    const bool content = entry.data.kind == platform::FileKind::Regular && !entry.data.isDirectory()
                         && !nameTellsType(entry);
    auto *self = const_cast<DirectoryModel *>(this);
    self->m_asked.insert(entry.ticket, const_cast<Entry *>(&entry));
    m_inspector->ask({entry.ticket, m_directoryBytes.at(entry.directory) + entry.data.name,
                      content ? EntryInspector::Kind::EntryAndContent : EntryInspector::Kind::Entry});
}

void DirectoryModel::takeDetails()
{
    std::vector<EntryInspector::Result> results;
    m_inspector->take(results);
    std::vector<const Entry *> changed; // rows whose details came, in place
    for (EntryInspector::Result &result : results) {
        if (m_failed.contains(result.ticket)) {
            // A directory check: why a folder could not be read.
            const int directory = m_failed.take(result.ticket);
            const QString path = platform::displayText(m_directories.value(directory));
            const int error = result.details.error;
            QString why;
            if (error == ENOENT || error == ENOTDIR)
                why = tr("No such folder: %1").arg(path);
            else if (error == EACCES || error == EPERM)
                why = tr("Permission denied: %1").arg(path);
            else if (error != 0)
                why = tr("Cannot read %1: %2").arg(path, qt_error_string(error));
            else
                why = tr("Cannot read %1").arg(path);
            // The first folder's reason is the one shown.
            if (m_unreadableReason.isEmpty())
                m_unreadableReason = why;
            if (!m_stalled)
                setStatus(Error, m_unreadableReason);
            continue;
        }
        Entry *entry = m_asked.take(result.ticket);
        if (!entry)
            continue; // described anew or gone meanwhile
        entry->details = std::make_unique<EntryDetails>(std::move(result.details));
        if (entry->row < 0)
            continue;
        // A type read from a file's content may move it in the Type order:
        // placed at once, while it is the only row out of order.
        if (m_sortColumn == TypeColumn && !entry->details->contentMimeType.isEmpty())
            placeRow(entry);
        else
            changed.push_back(entry);
    }
    if (changed.empty())
        return;
    int first = count(), last = -1;
    for (const Entry *entry : changed) {
        first = std::min(first, entry->row);
        last = std::max(last, entry->row);
    }
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// --- Texts and types --------------------------------------------------------

bool DirectoryModel::nameTellsType(const Entry &entry) const
{
    if (entry.nameTellsType == 0)
        entry.nameTellsType = mimeDatabase().mimeTypesForFileName(entry.name).isEmpty() ? 2 : 1;
    return entry.nameTellsType == 1;
}

QString DirectoryModel::mimeTypeName(const Entry &entry) const
{
    const QString kind = kindMimeType(entry.data.kind);
    if (!kind.isEmpty())
        return kind;
    if (entry.details && !entry.details->contentMimeType.isEmpty())
        return entry.details->contentMimeType;
    return mimeDatabase().mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension).name();
}

QString DirectoryModel::typeName(const Entry &entry) const
{
    if (entry.details && !entry.details->contentMimeType.isEmpty() && !entry.data.isDirectory())
        return mimeDatabase().mimeTypeForName(entry.details->contentMimeType).comment();
    return platform::entryTypeName(entry.name, entry.data);
}

QString DirectoryModel::iconName(const Entry &entry) const
{
    if (entry.data.isDirectory())
        return QStringLiteral("folder");
    const QMimeType type = mimeDatabase().mimeTypeForName(mimeTypeName(entry));
    return type.isValid() ? type.iconName() : QStringLiteral("application-octet-stream");
}

QString DirectoryModel::shortName(const Entry &entry) const
{
    if (platform::isLegalShortName(entry.data.name))
        return platform::displayText(entry.name);
    return QString::fromLatin1(platform::makeShortName(entry.data.name));
}

QString DirectoryModel::columnText(const Entry &entry, int column) const
{
    const platform::FindData &data = entry.data;
    switch (column) {
    case NameColumn:
        return platform::displayText(entry.name);
    case SizeColumn:
        return data.isDirectory() ? QString() : m_locale.formattedDataSize(qint64(data.size));
    case TypeColumn:
        return typeName(entry);
    case ModifiedColumn:
        return FormatFileTime(data.lastWriteTime);
    case CreatedColumn:
        return FormatFileTime(data.creationTime);
    case AccessedColumn:
        return FormatFileTime(data.lastAccessTime);
    case AttributesColumn:
        return FormatAttributes(data.attributes);
    case ShortNameColumn:
        return shortName(entry);
    }
    return {};
}

// --- Paths ------------------------------------------------------------------

QByteArray DirectoryModel::path(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const Entry &entry = *m_rows[size_t(row)];
    return m_directoryBytes.at(entry.directory) + entry.data.name;
}

QModelIndex DirectoryModel::index(int row, int column, const QModelIndex &parent) const
{
    return QAbstractTableModel::index(row, column, parent);
}

QModelIndex DirectoryModel::index(const QString &path, int column) const
{
    return index(platform::encodePath(path), column);
}

QModelIndex DirectoryModel::index(const QByteArray &path, int column) const
{
    QByteArray full = path;
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    const qsizetype slash = full.lastIndexOf('/');
    if (slash < 0 || column < 0 || column >= ColumnCount)
        return {};
    const QByteArray directory = full.left(slash + 1);
    const QByteArray name = full.mid(slash + 1);
    for (int d = 0; d < m_directoryBytes.size(); ++d) {
        if (m_directoryBytes.at(d) != directory)
            continue;
        if (const Entry *entry = findEntry(d, name); entry && entry->row >= 0)
            return createIndex(entry->row, column);
    }
    return {};
}

QString DirectoryModel::filePath(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = *m_rows[size_t(index.row())];
    return m_directories.at(entry.directory) + entry.name;
}

QUrl DirectoryModel::fileUrl(const QModelIndex &index) const
{
    const QByteArray bytes = index.isValid() ? path(index.row()) : QByteArray();
    if (bytes.isEmpty())
        return {};
    return platform::urlsOfLocalPaths({bytes}).value(0);
}

bool DirectoryModel::isDir(const QModelIndex &index) const
{
    return index.isValid() && index.row() < count() && m_rows[size_t(index.row())]->data.isDirectory();
}

// --- The item model -----------------------------------------------------------

int DirectoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int DirectoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DirectoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = *m_rows[size_t(index.row())];
    const platform::FindData &data = entry.data;
    const auto details = [this, &entry]() -> const EntryDetails * {
        if (entry.details && entry.details->described)
            return entry.details.get();
        askDetails(entry);
        return nullptr;
    };
    // Where the name says nothing, the content tells the type: asked once.
    const auto typeKnown = [this, &entry] {
        if (!entry.data.isDirectory() && entry.data.kind == platform::FileKind::Regular && !entry.details
            && !nameTellsType(entry))
            askDetails(entry);
    };
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == TypeColumn)
            typeKnown();
        return columnText(entry, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::DecorationRole: {
        if (index.column() != NameColumn)
            return {};
        typeKnown();
        int icon;
        if (data.isDirectory()) {
            icon = platform::FolderShellInfo().iconIndex;
        } else if (entry.details && !entry.details->contentMimeType.isEmpty()) {
            const QMimeType type = mimeDatabase().mimeTypeForName(entry.details->contentMimeType);
            icon = platform::SystemImageList::instance().indexForIconName(type.iconName(), type.genericIconName());
        } else {
            icon = platform::fileNameShellInfo(entry.name).iconIndex;
        }
        return platform::SystemImageList::instance().icon(platform::entryIconIndex(icon, data));
    }
    case NameRole:
        return platform::displayText(entry.name);
    case PathRole:
        return path(index.row());
    case FilePathRole:
        return m_directories.at(entry.directory) + entry.name;
    case FileUrlRole:
        return fileUrl(index);
    case SizeRole:
        return qint64(data.isDirectory() ? 0 : data.size);
    case ModifiedRole:
        return toDateTime(data.lastWriteTime);
    case CreatedRole:
        return toDateTime(data.creationTime);
    case AccessedRole:
        return toDateTime(data.lastAccessTime);
    case AttributesRole:
        return uint(data.attributes);
    case IsDirectoryRole:
        return data.isDirectory();
    case IsLinkRole:
        return data.isLink;
    case IconNameRole:
        typeKnown();
        return iconName(entry);
    case MimeTypeRole:
        typeKnown();
        return mimeTypeName(entry);
    case TypeNameRole:
        typeKnown();
        return typeName(entry);
    case ShortNameRole:
        return shortName(entry);
    case PermissionsRole:
        if (const EntryDetails *known = details())
            return int(permissionsOf(known->mode));
        return {};
    case OwnerRole:
        if (const EntryDetails *known = details())
            return known->owner;
        return {};
    case GroupRole:
        if (const EntryDetails *known = details())
            return known->group;
        return {};
    case LinkTargetRole:
        if (!data.isLink)
            return QString();
        if (const EntryDetails *known = details())
            return known->linkTarget;
        return {};
    default:
        return {};
    }
}

QVariant DirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return DefaultColumnCaption(columnInfo(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == SizeColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant DirectoryModel::get(int row, const QString &roleName) const
{
    if (row < 0 || row >= count())
        return {};
    const int role = roleNames().key(roleName.toUtf8(), -1);
    return role < 0 ? QVariant() : data(index(row, 0), role);
}

QHash<int, QByteArray> DirectoryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert({
        {PathRole, "path"},
        {FilePathRole, "filePath"},
        {FileUrlRole, "fileUrl"},
        {NameRole, "name"},
        {SizeRole, "size"},
        {ModifiedRole, "modified"},
        {CreatedRole, "created"},
        {AccessedRole, "accessed"},
        {AttributesRole, "attributes"},
        {IsDirectoryRole, "isDirectory"},
        {IsLinkRole, "isLink"},
        {IconNameRole, "iconName"},
        {MimeTypeRole, "mimeType"},
        {TypeNameRole, "typeName"},
        {PermissionsRole, "permissions"},
        {OwnerRole, "owner"},
        {GroupRole, "group"},
        {LinkTargetRole, "linkTarget"},
        {ShortNameRole, "shortName"},
    });
    return names;
}

Qt::ItemFlags DirectoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList DirectoryModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *DirectoryModel::mimeData(const QModelIndexList &indexes) const
{
    // One URL per row (a row's columns come as several indexes), in the
    // order the rows were given.
    QList<QByteArray> paths;
    QSet<int> rows;
    for (const QModelIndex &index : indexes) {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            continue;
        if (!rows.contains(index.row())) {
            rows.insert(index.row());
            paths.append(path(index.row()));
        }
    }
    if (paths.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setUrls(platform::urlsOfLocalPaths(paths));
    return mime;
}

Qt::DropActions DirectoryModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}
