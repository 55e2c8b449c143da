/*
 * Lists one or more directories as a table model. A lister fills entries batch by batch, a
 * follower reports later changes that apply() merges as differences, and an inspector supplies
 * per-entry details that are asked for lazily when a view reads certain roles. Entries live in a
 * deque with a free list, each folder keeps a name index built on first need, and m_rows points at
 * the entries that pass the filters, in sort order. Row numbers stored in entries may be stale
 * past m_renumberFrom, and rowOf() repairs them. Every step that emits signals checks m_generation
 * afterwards, because a handler may call refresh() and clear everything.
 */
#include "DirectoryModel.h"

#include "EntryInspector_p.h"
#include "RowDrift_p.h"
#include "RowRuns_p.h"
#include "RowSortKeys.h"
#include "ShellInfo.h"
#include "SortedPlacement_p.h"
#include "Sorting.h"
#include "SystemImageList.h"
#include "filelist/core/AttributeFilter.h"
#include "filelist/core/DirectoryFollower.h"
#include "filelist/core/DirectoryLister.h"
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
#include <QSet>
#include <QTimer>

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>

using platform::FolderState;
using platform::FolderStatus;
using platform::detail::EntryDetails;
using platform::detail::EntryInspector;

// One listed entry. Entries live in a deque (their addresses never change)
// whether or not they pass the filters; the rows point at those that do.
struct DirectoryModel::Entry
{
    // The entry as listed; data.name holds the raw name bytes that key the folder's index and
    // build the entry's path.
    platform::FindData data;
    QString name; // decoded losslessly
    // Index into m_directories and m_folders; -1 marks a free slot, which refilter(), indexNames()
    // and insertEntryRows() skip.
    int directory = 0;
    // Position in m_rows (see rowOf(): it may be out of date); -1 while
    // filtered out (or free).
    int row = -1;
    // m_asked maps the ticket back to the entry, so a result that arrives for an older ticket
    // finds nothing and is dropped.
    quint64 ticket = 0; // names the entry to the inspector; new for each description
    // Whether the name tells the MIME type (0: not looked at yet, 1: yes, 2: no).
    mutable quint8 nameTellsType = 0;
    // Set by askDetails() so that an entry is asked for only once per description; cleared
    // whenever the entry is described anew.
    mutable bool detailsAsked = false;
    // Filled by takeDetails(); data() reads permissions, owner, group and link target from it only
    // once its described flag is set.
    std::unique_ptr<EntryDetails> details;
};

// One listed directory: its entries by name (the index a change finds its
// entry through: made at its first need, then kept with the entries; most
// listings never need it) and how its reading stands.
struct DirectoryModel::Folder
{
    // Mutable so that const lookups can build it through indexNames(); it stays empty until
    // m_namesIndexed is set.
    mutable QHash<QByteArray, Entry *> entries;
    // Kept up to date by newEntry() and freeEntry(); folderStatus() reports it for a listed
    // folder.
    qsizetype count = 0; // its entries, shown or not
    // Last state reported by the lister, the follower or the wait timer; setFolderStatus() stores
    // a Listed count as 0.
    FolderStatus status;
    // The follower told of a new state while the listing ran: taken when it ends.
    bool followerSpoke = false;
};

namespace {

// Changes taken from the follower in one turn of the event loop, at most
// for about this long; the rest wait for the next turn.
constexpr qint64 ApplyTurnMs = 8;

// A zero file time gives a null QDateTime rather than the epoch; otherwise the seconds and
// nanoseconds become UTC milliseconds, e.g. 1 s and 500000000 ns give 1500 ms.
QDateTime toDateTime(const platform::FileTime &time)
{
    if (time.isZero())
        return {};
    return QDateTime::fromMSecsSinceEpoch(time.seconds * 1000 + time.nanoseconds / 1'000'000, Qt::UTC);
}

// "a" becomes "a/"; an empty path would become "/", so setDirectories() drops empty paths before
// calling this.
QString withFinalSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Compares raw name bytes; these two are kept or dropped together by m_showDotEntries and are
// never treated as hidden.
bool isDotEntry(const QByteArray &name)
{
    return name == "." || name == "..";
}

// The table is indexed directly, so column must lie in 0..ColumnCount-1; the order follows the
// model's column numbers.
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

// Columns the keyed sort orders by a number rather than by text.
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
    // Kinds the model does not show get no list position.
    for (TColumnDef &def : table.ColumnDefs)
        def.ListIndex = -1;
    // Each model column's kind points back at its column number.
    for (int c = 0; c < DirectoryModel::ColumnCount; ++c)
        table.ColumnDefs[columnInfo(c)].ListIndex = c;
    // Worked: Modified ascending gives true != true... that is, false != true, so SortDescending
    // is true and the keyed sort's newest-first becomes oldest-first; Name descending gives true
    // != false, also true.
    table.SortDescending = (order == Qt::DescendingOrder) != isTimeColumn(column);
    return table;
}

// What a row shows of an entry, and sorts by, besides its name.
bool sameDetails(const platform::FindData &a, const platform::FindData &b)
{
    // apply() uses this to skip entries that a complete rescan finds unchanged; it compares the
    // names separately.
    return a.attributes == b.attributes && a.size == b.size && a.lastWriteTime == b.lastWriteTime
           && a.creationTime == b.creationTime && a.lastAccessTime == b.lastAccessTime && a.kind == b.kind
           && a.isLink == b.isLink;
}

// One shared database, made on first use.
const QMimeDatabase &mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

// Maps the owner, group and other bits of a stat mode to QFileDevice flags, with the owner bits
// also setting the User flags; e.g. 0640 gives ReadOwner, ReadUser, WriteOwner, WriteUser and
// ReadGroup.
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

// The lister and the follower get the same options, so the entries each one describes compare
// alike in apply().
platform::DirectoryLister::Options listingOptions()
{
    platform::DirectoryLister::Options options;
    options.shortNames = false; // made from the name when shown
    return options;
}

} // namespace

// The rows as the keyed sort reads them. Texts of the columns sorted by text
// are made once, before the sort, and kept here while it runs.
class DirectoryModel::SortSource : public RowSortSource
{
public:
    // Texts are gathered only when a text-sorted column other than Name is sorted; value columns
    // are read through sortValue() and names through name().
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
        // With folders-first off every row answers false, so the keyed sort does not group
        // folders.
        return m_model.m_foldersFirst && m_model.m_rows[size_t(row)]->data.isDirectory();
    }
    const QString &name(int row) const override { return m_model.m_rows[size_t(row)]->name; }
    // The column argument is not used: m_texts holds only the constructor's column, in row order.
    const QString &columnText(int row, int) const override { return m_texts[size_t(row)]; }
    qint64 sortValue(int row, int slot) const override
    {
        // The slot selects which numeric value of the entry's data is read, for example its size
        // or one of its times.
        return FindDataSortValue(m_model.m_rows[size_t(row)]->data, TSortValue(slot));
    }

private:
    const DirectoryModel &m_model;
    std::vector<QString> m_texts;
};

DirectoryModel::DirectoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_lister(new platform::DirectoryLister(this))
    , m_follower(new platform::DirectoryFollower(this))
    , m_inspector(new EntryInspector(this))
    , m_followerWait(new QTimer(this))
    , m_applyTimer(new QTimer(this))
{
    // The column table must match the initial column and order before anything sorts.
    setSortTable();
    connect(m_lister, &platform::DirectoryLister::batchesReady, this, &DirectoryModel::takeBatches);
    connect(m_lister, &platform::DirectoryLister::folderStateChanged, this, &DirectoryModel::listerStateChanged);
    // Once watches are set up, a catch-up read asked for by setLiveUpdates() and a listing held
    // back by refresh() can go ahead.
    connect(m_follower, &platform::DirectoryFollower::ready, this, [this] {
        if (m_readAgainWhenReady) {
            m_readAgainWhenReady = false;
            m_follower->readAgain();
        }
        if (m_waitingForFollower)
            startListing();
    });
    connect(m_follower, &platform::DirectoryFollower::changesReady, this, &DirectoryModel::takeFollowedChanges);
    connect(m_follower, &platform::DirectoryFollower::folderStateChanged, this,
            &DirectoryModel::followerStateChanged);
    connect(m_inspector, &EntryInspector::resultsReady, this, &DirectoryModel::takeDetails);
    // Watches are set up on a worker, which a dead mount can hold: the
    // folders say so meanwhile, as a listing that hangs does.
    m_followerWait->setSingleShot(true);
    m_followerWait->setInterval(platform::DirectoryLister::NotAnsweringMs);
    // Fires only when the follower is still not ready after the lister's not-answering time; every
    // folder then shows NotAnswering until startListing() resets them.
    connect(m_followerWait, &QTimer::timeout, this, [this] {
        if (!m_waitingForFollower)
            return;
        for (int directory = 0; directory < int(m_folders.size()); ++directory)
            setFolderStatus(directory, FolderStatus{FolderState::NotAnswering, 0, 0});
    });
    m_applyTimer->setSingleShot(true);
    // A zero-interval single shot: the rest of a large set of followed changes is taken on a later
    // turn of the event loop.
    m_applyTimer->setInterval(0);
    connect(m_applyTimer, &QTimer::timeout, this, &DirectoryModel::takeFollowedChanges);
}

DirectoryModel::~DirectoryModel() = default;

// --- Entries --------------------------------------------------------------

DirectoryModel::Entry *DirectoryModel::newEntry(int directory, platform::ListedEntry &&listed)
{
    Entry *entry;
    // A freed slot is reused first, so the deque grows only when none is free; the addresses of
    // existing entries stay valid either way.
    if (!m_freeEntries.empty()) {
        entry = m_freeEntries.back();
        m_freeEntries.pop_back();
    } else {
        entry = &m_entries.emplace_back();
    }
    // A fresh ticket for each use of a slot, so a result asked for under an earlier occupant does
    // not reach this one.
    entry->ticket = ++m_lastTicket;
    entry->directory = directory;
    entry->data = std::move(listed.data);
    entry->name = std::move(listed.decodedName);
    Folder &folder = m_folders[size_t(directory)];
    ++folder.count;
    // The index is kept current only once it has been built; before that, indexNames() builds it
    // from every entry.
    if (m_namesIndexed)
        folder.entries.insert(entry->data.name, entry);
    return entry;
}

void DirectoryModel::freeEntry(Entry *entry)
{
    Folder &folder = m_folders[size_t(entry->directory)];
    --folder.count;
    QHash<QByteArray, Entry *> &names = folder.entries;
    // Removes the index entry only when it maps to this entry, leaving any other entry under that
    // name in place.
    if (const auto it = names.constFind(entry->data.name); it != names.cend() && *it == entry)
        names.erase(it);
    // A result still pending for this ticket is then ignored by takeDetails().
    m_asked.remove(entry->ticket);
    *entry = Entry();
    entry->directory = -1; // marks a free slot
    m_freeEntries.push_back(entry);
}

// Drops every entry and slot; callers wrap this in a model reset, and m_folders is handled by
// refresh() itself.
void DirectoryModel::clearEntries()
{
    m_rows.clear();
    m_renumberFrom = 0;
    m_drift = 0;
    // Bumped so that a loop that noted the old order can tell the rows were replaced.
    ++m_orderChanges;
    m_entries.clear();
    m_freeEntries.clear();
    m_namesIndexed = false;
    m_asked.clear();
    m_inspector->forget();
}

void DirectoryModel::indexNames() const
{
    // Built once; after that newEntry(), freeEntry() and apply() keep it current.
    if (m_namesIndexed)
        return;
    // Each hash is reserved to its folder's entry count before it is filled.
    for (const Folder &folder : m_folders)
        folder.entries.reserve(folder.count);
    for (const Entry &entry : m_entries) {
        if (entry.directory >= 0)
            m_folders[size_t(entry.directory)].entries.insert(entry.data.name, const_cast<Entry *>(&entry));
    }
    m_namesIndexed = true;
}

DirectoryModel::Entry *DirectoryModel::findEntry(int directory, const QByteArray &name) const
{
    // A directory index out of range, or a name that is not held, gives null; the first call
    // builds every folder's index.
    if (directory < 0 || size_t(directory) >= m_folders.size())
        return nullptr;
    indexNames();
    return m_folders[size_t(directory)].entries.value(name);
}

const platform::FindData &DirectoryModel::findData(int row) const
{
    return m_rows[size_t(row)]->data;
}

int DirectoryModel::rowOf(const Entry *entry) const
{
    const int row = entry->row;
    if (row < 0)
        return -1;
    // A number below m_renumberFrom is true; so is one that names the entry
    // itself (a row just inserted or moved). A row that may have moved
    // since is looked for near its number when only a few rows moved, else
    // by numbering the rows anew.
    if (size_t(row) < m_renumberFrom || (size_t(row) < m_rows.size() && m_rows[size_t(row)] == entry))
        return row;
    // When lookNear finds the entry, only that row's number is stored; the other numbers stay as
    // they are.
    if (const std::ptrdiff_t near = platform::detail::lookNear(m_rows, entry, size_t(row), m_drift); near >= 0)
        return m_rows[size_t(near)]->row = int(near);
    // Otherwise every row from m_renumberFrom on is numbered again, which makes every number true
    // and clears the drift.
    for (size_t r = m_renumberFrom; r < m_rows.size(); ++r)
        m_rows[r]->row = int(r);
    m_renumberFrom = m_rows.size();
    m_drift = 0;
    return entry->row;
}

void DirectoryModel::rowsShiftedFrom(int row, std::size_t by) const
{
    // Rows before `row` keep their numbers; those from it on carry numbers
    // of at least `row`, off by at most the drift (see rowOf()).
    m_renumberFrom = std::min(m_renumberFrom, size_t(std::max(row, 0)));
    platform::detail::addDrift(m_drift, by);
}

// --- Directories and listing -------------------------------------------------

QString DirectoryModel::directory() const
{
    // Only a single listed directory is reported; with none or several the result is empty.
    return m_directories.size() == 1 ? m_directories.constFirst() : QString();
}

void DirectoryModel::setDirectory(const QString &path)
{
    // An empty path clears the list.
    setDirectories(path.isEmpty() ? QStringList() : QStringList{path});
}

void DirectoryModel::setDirectories(const QStringList &paths)
{
    QStringList directories;
    for (const QString &path : paths) {
        // Empty paths are dropped and the rest end in "/", so "a" and "a/" compare equal.
        if (!path.isEmpty())
            directories.append(withFinalSlash(path));
    }
    const bool changed = directories != m_directories;
    m_directories = directories;
    // Rebuilt on each call; an entry's path is these bytes followed by its raw name.
    m_directoryBytes.clear();
    for (const QString &directory : std::as_const(m_directories))
        m_directoryBytes.append(platform::encodePath(directory));
    if (changed)
        emit directoriesChanged();
    // Lists again even when the list is unchanged, so setting the same directories acts as a
    // refresh.
    refresh();
}

void DirectoryModel::setShowDotEntries(bool show)
{
    if (show == m_showDotEntries)
        return;
    m_showDotEntries = show;
    emit showDotEntriesChanged();
    // Dot entries are dropped while reading rather than by the filters, so a change here needs a
    // new listing, not refilter().
    refresh();
}

void DirectoryModel::refresh()
{
    // The current listing and any queued change-taking stop before anything is cleared.
    m_lister->cancel();
    m_applyTimer->stop();
    m_followerWait->stop();
    m_waitingForFollower = false;
    m_readAgainWhenReady = false;
    // A new generation tells any loop still running in a signal handler that its entries are gone.
    ++m_generation;
    const int before = count();
    beginResetModel();
    clearEntries();
    m_folders.clear();
    // One fresh folder per directory, each in the default status that the signals below report.
    m_folders.resize(size_t(m_directories.size()));
    endResetModel();
    if (before != 0)
        emit countChanged();
    for (int directory = 0; directory < int(m_folders.size()); ++directory)
        emit folderStateChanged(directory); // Reading, from the start
    // With no directories the follower stops and the model becomes Null at once; finished() is
    // still emitted.
    if (m_directories.isEmpty()) {
        m_listing = false;
        m_follower->stop();
        setStatus(Null);
        emit finished();
        return;
    }
    m_listing = true;
    updateStatus();
    if (m_liveUpdates) {
        follow();
        // Changes told before this listing are in its rows.
        platform::FollowedChanges older;
        // The loop body is empty: each call only discards one queued set.
        while (m_follower->takeChanges(older)) {
        }
        if (!m_follower->isReady()) {
            // Listed once the folders are followed, so that no change made
            // meanwhile goes unseen.
            m_waitingForFollower = true;
            m_followerWait->start();
            return;
        }
    }
    startListing();
}

void DirectoryModel::follow()
{
    // Follows again only when the directories differ or nothing is followed yet, so a refresh of
    // the same folders keeps its watches.
    if (m_follower->directories() != m_directoryBytes || m_follower->directories().isEmpty())
        m_follower->follow(m_directoryBytes, listingOptions());
}

void DirectoryModel::startListing()
{
    m_waitingForFollower = false;
    m_followerWait->stop();
    // Every folder goes back to the default status, which also clears a NotAnswering set while
    // waiting for the follower.
    for (int directory = 0; directory < int(m_folders.size()); ++directory)
        setFolderStatus(directory, FolderStatus{});
    m_lister->start(m_directoryBytes, listingOptions());
    // Starts the clock for the periodic sort of a slow listing.
    m_sinceSort.start();
}

void DirectoryModel::takeBatches()
{
    platform::ListedBatch batch;
    // Every waiting batch is taken, since one signal can stand for several.
    while (m_lister->takeBatch(batch)) {
        std::vector<Entry *> rows;
        rows.reserve(batch.entries.size());
        for (platform::ListedEntry &listed : batch.entries) {
            // Hidden dot entries get no entry at all; entries that fail the filters get an entry
            // but no row, so refilter() can show them later.
            if (!m_showDotEntries && isDotEntry(listed.data.name))
                continue;
            Entry *entry = newEntry(batch.directory, std::move(listed));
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
    // A listing that is still waiting for the follower is not finished here.
    if (m_lister->isFinished() && m_listing && !m_waitingForFollower) {
        finishListing();
    } else if (m_sortColumn >= 0 && m_sinceSort.elapsed() > 1000) {
        sortRows();
        m_sinceSort.start();
    }
}

void DirectoryModel::finishListing()
{
    // m_listing goes false first so that followerStateChanged() below sets the status instead of
    // only noting it.
    m_listing = false;
    sortRows();
    // What the follower learnt while the rows were read is newer than how
    // the listing ended.
    for (int directory = 0; directory < int(m_folders.size()); ++directory) {
        if (std::exchange(m_folders[size_t(directory)].followerSpoke, false))
            followerStateChanged(directory);
    }
    updateStatus();
    // Handlers of finished() may call refresh(); the new listing then holds these changes in its
    // rows, and the old queue is left alone.
    const quint64 generation = m_generation;
    emit finished();
    // Changes seen while the rows were read, applied now.
    if (generation == m_generation)
        takeFollowedChanges();
}

// --- Folder states and status ------------------------------------------------

FolderStatus DirectoryModel::folderStatus(int index) const
{
    // An index out of range gives a default status.
    if (index < 0 || size_t(index) >= m_folders.size())
        return FolderStatus();
    FolderStatus status = m_folders[size_t(index)].status;
    // A listed folder's stored count is always 0, so the live count of its entries, shown or not,
    // is put in.
    if (status.state == FolderState::Listed)
        status.count = m_folders[size_t(index)].count;
    return status;
}

void DirectoryModel::listerStateChanged(int directory)
{
    // The lister's word counts only while its listing is the current one; while waiting for the
    // follower, the wait timer's status stands.
    if (m_listing && !m_waitingForFollower)
        setFolderStatus(directory, m_lister->status(directory));
}

void DirectoryModel::followerStateChanged(int directory)
{
    if (directory < 0 || size_t(directory) >= m_folders.size() || !m_liveUpdates)
        return;
    // During a listing the follower's state is only noted; finishListing() replays it after the
    // lister's own states.
    if (m_listing) {
        m_folders[size_t(directory)].followerSpoke = true;
        return;
    }
    const FolderStatus followed = m_follower->status(directory);
    const FolderStatus &now = m_folders[size_t(directory)].status;
    // A folder that was not there when listed is not "removed" when the
    // follower finds it still missing.
    if (followed.state == FolderState::Gone && now.state == FolderState::NotReadable
        && (now.error == ENOENT || now.error == ENOTDIR))
        return;
    setFolderStatus(directory, followed);
}

void DirectoryModel::setFolderStatus(int directory, FolderStatus status)
{
    if (directory < 0 || size_t(directory) >= m_folders.size())
        return;
    FolderStatus &now = m_folders[size_t(directory)].status;
    if (status.state == FolderState::Listed)
        status.count = 0; // counted when asked: the entries change
    // An equal status emits nothing, so repeated reports do not disturb the views.
    if (now == status)
        return;
    now = status;
    emit folderStateChanged(directory);
    updateStatus();
}

// Turns a folder's failed state and errno into the text shown as the model's error; reading and
// listed folders give an empty text.
QString DirectoryModel::folderError(int directory) const
{
    const FolderStatus &status = m_folders[size_t(directory)].status;
    // Shown through displayText(), so escaped bytes appear as U+FFFD; an index out of range gives
    // an empty path.
    const QString path = platform::displayText(m_directories.value(directory));
    switch (status.state) {
    case FolderState::NotAnswering:
        return tr("The folder does not answer: %1").arg(path);
    case FolderState::Gone:
        return tr("The folder was removed: %1").arg(path);
    case FolderState::NotReadable:
        if (status.error == ENOENT || status.error == ENOTDIR)
            return tr("No such folder: %1").arg(path);
        if (status.error == EACCES || status.error == EPERM)
            return tr("Permission denied: %1").arg(path);
        // Any other errno is described by the system's own message.
        if (status.error != 0)
            return tr("Cannot read %1: %2").arg(path, qt_error_string(status.error));
        return tr("Cannot read %1").arg(path);
    case FolderState::Reading:
    case FolderState::Listed:
        break;
    }
    return {};
}

void DirectoryModel::updateStatus()
{
    if (m_directories.isEmpty()) {
        setStatus(Null);
        return;
    }
    // A folder that does not answer says so at once; one that cannot be
    // read (or went) once the listing has ended; a folder read again whole
    // while the rows follow the disk is loading.
    int notAnswering = -1, failed = -1;
    // A running listing counts as reading even when every folder has already reported.
    bool reading = m_listing;
    for (int directory = 0; directory < int(m_folders.size()); ++directory) {
        switch (m_folders[size_t(directory)].status.state) {
        case FolderState::NotAnswering:
            // The first folder in list order that does not answer is the one named in the error.
            if (notAnswering < 0)
                notAnswering = directory;
            break;
        case FolderState::Gone:
        case FolderState::NotReadable:
            if (failed < 0)
                failed = directory;
            break;
        case FolderState::Reading:
            reading = true;
            break;
        case FolderState::Listed:
            break;
        }
    }
    // Precedence: not answering, then failed (only once the listing has ended), then loading, then
    // ready; e.g. a folder Gone while the listing runs still shows Loading.
    if (notAnswering >= 0)
        setStatus(Error, folderError(notAnswering));
    else if (failed >= 0 && !m_listing)
        setStatus(Error, folderError(failed));
    else if (reading)
        setStatus(Loading);
    else
        setStatus(Ready);
}

void DirectoryModel::setStatus(Status status, const QString &error)
{
    if (status == m_status && error == m_errorString)
        return;
    const bool wasLoading = m_status == Loading;
    m_status = status;
    m_errorString = error;
    emit statusChanged();
    // loadingChanged fires only when Loading is entered or left, not between other statuses.
    if (wasLoading != (status == Loading))
        emit loadingChanged();
}

// --- Filters --------------------------------------------------------------

bool DirectoryModel::passes(const platform::FindData &data, const QString &name) const
{
    // Hidden means a raw name starting with "."; "." and ".." are exempt, so m_showDotEntries
    // alone decides them.
    if (!m_showHidden && data.name.startsWith('.') && !isDotEntry(data.name))
        return false;
    // The attribute filter applies to directories and files alike, before the show-dirs and
    // show-files switches.
    if (!MatchAttributes(data.attributes, TFileTypes::fromBits(quint8(m_fileTypes.toInt()))))
        return false;
    if (data.isDirectory())
        return m_showDirs;
    if (!m_showFiles)
        return false;
    // Masks apply only to non-directories and match the decoded name as a whole, ignoring case;
    // m_everyName skips the match when the masks take every name.
    return m_everyName || MatchPatterns(name, m_masks, /*ExactMatch=*/true, /*CaseSensitive=*/false);
}

bool DirectoryModel::passes(const Entry &entry) const
{
    return passes(entry.data, entry.name);
}

// Rebuilds the rows from every live entry, in deque order, under a model reset, then sorts without
// layout signals, since the reset already tells the views.
void DirectoryModel::refilter()
{
    emit filtersChanged();
    const int before = count();
    beginResetModel();
    m_rows.clear();
    for (Entry &entry : m_entries) {
        entry.row = -1;
        if (entry.directory >= 0 && passes(entry)) {
            entry.row = int(m_rows.size());
            m_rows.push_back(&entry);
        }
    }
    // Every row number is true after the rebuild.
    m_renumberFrom = m_rows.size();
    m_drift = 0;
    ++m_orderChanges;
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
    // An empty list, or masks that take every name, let every file pass without a match.
    m_everyName = m_masks.isEmpty() || TakesEveryName(m_masks);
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
    // Column -1 turns sorting off and keeps the file system's order; any other value outside the
    // columns is ignored.
    if (column < -1 || column >= ColumnCount)
        return;
    const bool changed = column != m_sortColumn || order != m_sortOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    setSortTable();
    // Sorts even when nothing changed, so a call also orders rows that arrived since the last
    // sort.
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

void DirectoryModel::setSortTable()
{
    m_sortTable = sortTable(m_sortColumn, m_sortOrder);
}

void DirectoryModel::sortRows(bool withSignals)
{
    // Nothing to do while unsorted or with fewer than two rows.
    if (m_sortColumn < 0 || m_rows.size() < 2)
        return;
    const SortSource source(*this, m_sortColumn);
    // Name ties break by the natural or the plain order, as compare() does.
    RowSortKeys keys(m_sortColumn, m_sortTable, m_naturalNameOrder ? noNatural : noText);
    keys.addRows(source, count());
    const std::vector<int> order = keys.order();
    bool moves = false;
    // When the keyed order is the identity, no signals are emitted.
    for (size_t k = 0; k < order.size() && !moves; ++k)
        moves = order[k] != int(k);
    if (!moves)
        return;

    QModelIndexList before;
    std::vector<Entry *> entries;
    if (withSignals) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The entries behind the persistent indexes are noted before the rows move, so that each
        // index can follow its entry.
        before = persistentIndexList();
        entries.reserve(size_t(before.size()));
        for (const QModelIndex &index : std::as_const(before))
            entries.push_back(m_rows[size_t(index.row())]);
    }
    std::vector<Entry *> rows(m_rows.size());
    for (size_t k = 0; k < order.size(); ++k)
        rows[k] = m_rows[size_t(order[k])];
    m_rows = std::move(rows);
    // Every number becomes true, so rowOf() has nothing to repair.
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row]->row = int(row);
    m_renumberFrom = m_rows.size();
    m_drift = 0;
    ++m_orderChanges;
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
    // The order of the keyed sort (RowSortKeys) for the same column table,
    // so that rows it sorted stay sorted as rows are placed among them.
    if (m_foldersFirst && a.data.isDirectory() != b.data.isDirectory())
        return a.data.isDirectory() ? -1 : 1;
    int result = 0;
    // A column with a sort value (size or a time) compares numbers; any later column without one
    // compares its shown text; Name, and any tie, fall to the name order.
    if (const int slot = SortValueOfColumn(m_sortColumn, m_sortTable); slot >= 0) {
        const qint64 va = FindDataSortValue(a.data, TSortValue(slot));
        const qint64 vb = FindDataSortValue(b.data, TSortValue(slot));
        result = va == vb ? 0 : (va < vb ? -1 : 1);
    } else if (m_sortColumn > NameColumn) {
        result = CompareTexts(columnText(a, m_sortColumn), columnText(b, m_sortColumn));
    }
    if (result == 0)
        result = CompareNames(a.name, b.name, m_naturalNameOrder ? noNatural : noText);
    // Only the column and name result is flipped; the folder grouping above returns earlier, so
    // folders stay first in either direction.
    return m_sortOrder == Qt::DescendingOrder ? -result : result;
}

// --- Following the disk ---------------------------------------------------------

void DirectoryModel::setLiveUpdates(bool on)
{
    if (on == m_liveUpdates)
        return;
    m_liveUpdates = on;
    emit liveUpdatesChanged();
    // Turning off stops the follower and any queued change-taking; the rows stay as they are.
    if (!on) {
        m_follower->stop();
        m_applyTimer->stop();
        m_readAgainWhenReady = false;
        return;
    }
    if (m_directories.isEmpty())
        return;
    // What changed while nobody followed is found by reading the folders
    // again once they are followed, and applied as a difference.
    follow();
    if (m_waitingForFollower)
        return; // the listing starts once they are
    // A ready follower reads the folders again at once; otherwise the ready handler does it.
    if (m_follower->isReady())
        m_follower->readAgain();
    else
        m_readAgainWhenReady = true;
}

void DirectoryModel::takeFollowedChanges()
{
    // The listing's rows come first: changes seen meanwhile are at least as
    // new as they are, and are taken when it ends.
    if (m_listing || !m_liveUpdates || m_follower->directories() != m_directoryBytes)
        return;
    QElapsedTimer spent;
    spent.start();
    const quint64 generation = m_generation;
    platform::FollowedChanges changes;
    // Each turn takes at least one set and stops after about ApplyTurnMs when more wait, resuming
    // through the zero-interval timer, so other events are handled between turns.
    while (m_follower->takeChanges(changes)) {
        apply(changes);
        if (generation != m_generation)
            return; // a handler listed the folders again: they hold these changes
        if (spent.elapsed() >= ApplyTurnMs && m_follower->hasChanges()) {
            m_applyTimer->start();
            return;
        }
    }
}

void DirectoryModel::apply(platform::FollowedChanges &changes)
{
    const int directory = changes.directory;
    if (directory < 0 || size_t(directory) >= m_folders.size())
        return;
    const int before = count();
    const quint64 generation = m_generation;
    // The name index is needed here and is built on first use.
    indexNames();
    QHash<QByteArray, Entry *> &names = m_folders[size_t(directory)].entries;

    // Entries gone: the names told, and for the folder's whole content every
    // entry it does not hold.
    QSet<Entry *> gone;
    for (const QByteArray &name : std::as_const(changes.gone)) {
        if (Entry *entry = names.value(name))
            gone.insert(entry);
    }
    // A complete report names the folder's whole content, so any indexed entry it does not name is
    // gone.
    if (changes.complete) {
        QSet<QByteArray> present;
        present.reserve(qsizetype(changes.described.size()));
        for (const platform::ListedEntry &listed : changes.described)
            present.insert(listed.data.name);
        for (Entry *entry : std::as_const(names)) {
            if (!present.contains(entry->data.name))
                gone.insert(entry);
        }
    }
    // An entry gone under one name and described under another with the
    // same file number was renamed: it keeps its row (and the row its
    // selection) under the new name.
    QHash<quint64, Entry *> goneByFileId;
    for (Entry *entry : std::as_const(gone)) {
        // A file number of 0 never matches a rename.
        if (entry->data.fileId != 0)
            goneByFileId.insert(entry->data.fileId, entry);
    }

    std::vector<Entry *> leaving;  // shown rows that go
    std::vector<Entry *> arriving; // entries to show
    std::vector<std::pair<Entry *, platform::ListedEntry *>> changed; // shown rows described anew
    for (platform::ListedEntry &listed : changes.described) {
        if (!m_showDotEntries && isDotEntry(listed.data.name))
            continue;
        Entry *entry = names.value(listed.data.name);
        // A name still present keeps its entry, even when the gone list also named it.
        if (entry) {
            gone.remove(entry);
        } else if (const auto renamed = goneByFileId.constFind(listed.data.fileId);
                   listed.data.fileId != 0 && renamed != goneByFileId.cend()) {
            // Worked: "a.txt" gone and "b.txt" described with the same nonzero file number: the
            // entry is re-keyed from a.txt to b.txt and handled below as a changed entry.
            entry = *renamed;
            goneByFileId.erase(renamed);
            gone.remove(entry);
            names.remove(entry->data.name);
            names.insert(listed.data.name, entry);
        }
        if (!entry) {
            entry = newEntry(directory, std::move(listed));
            if (passes(*entry))
                arriving.push_back(entry);
            continue;
        }
        // The rename branch also reaches here, and is never skipped because its name differs.
        if (changes.complete && entry->data.name == listed.data.name && sameDetails(entry->data, listed.data))
            continue; // a whole folder read again finds most entries as they were
        // Shown before and after: waits in `changed`; leaving or arriving: updated now and queued;
        // neither: only updated.
        const bool wasShown = entry->row >= 0;
        const bool shown = passes(listed.data, listed.decodedName);
        if (wasShown && shown) {
            // Described anew once placed, so that the other rows stay in order.
            changed.emplace_back(entry, &listed);
            continue;
        }
        entry->data = std::move(listed.data);
        entry->name = std::move(listed.decodedName);
        // Any pending result of the old ticket is dropped, and the new ticket lets the details be
        // asked for again.
        m_asked.remove(entry->ticket);
        entry->ticket = ++m_lastTicket;
        entry->details.reset();
        entry->detailsAsked = false;
        entry->nameTellsType = 0;
        if (wasShown)
            leaving.push_back(entry);
        else if (shown)
            arriving.push_back(entry);
    }
    // Gone entries that have a row leave as well.
    for (Entry *entry : std::as_const(gone)) {
        if (entry->row >= 0)
            leaving.push_back(entry);
    }

    // Order: rows removed, then entries freed, then changed rows re-placed, then new rows
    // inserted; each step emits signals and stops if a handler began a new generation.
    removeEntryRows(std::move(leaving));
    if (generation != m_generation)
        return;
    for (Entry *entry : std::as_const(gone)) {
        if (entry->row >= 0) // shown again by a handler of the views' signals
            removeEntryRows({entry});
        if (generation != m_generation)
            return;
        // freeEntry() resets the slot, so it comes only after the entry's row is gone.
        freeEntry(entry);
    }
    for (auto &[entry, listed] : changed) {
        entry->data = std::move(listed->data);
        entry->name = std::move(listed->decodedName);
        // What the workers told of it may be out of date.
        m_asked.remove(entry->ticket);
        entry->ticket = ++m_lastTicket;
        entry->details.reset();
        entry->detailsAsked = false;
        entry->nameTellsType = 0;
        // placeRow() moves the row when its new details put it elsewhere, and tells the views of
        // its new texts.
        if (entry->row >= 0)
            placeRow(entry);
        if (generation != m_generation)
            return;
    }
    insertEntryRows(std::move(arriving));
    if (generation == m_generation && before != count())
        emit countChanged();
}

void DirectoryModel::removeEntryRows(std::vector<Entry *> entries)
{
    // In one pass: the views hear of each run of neighbouring rows once, and
    // the rows after them learn their new positions once, when next asked.
    std::vector<std::pair<int, Entry *>> rows;
    rows.reserve(entries.size());
    for (Entry *entry : entries) {
        // Stale numbers are repaired first; entries without a row are skipped.
        if (const int row = rowOf(entry); row >= 0)
            rows.emplace_back(row, entry);
    }
    if (rows.empty())
        return;
    // Sorted by row with duplicates dropped, so that firstOfRun() can find runs of neighbouring
    // rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const quint64 generation = m_generation;
    // Runs are removed from the last one back, so removing one leaves the numbers of earlier runs
    // valid; e.g. rows 2, 3, 4 and 9 remove 9 first, then 2..4.
    for (size_t end = rows.size(); end > 0;) {
        const size_t first = platform::detail::firstOfRun(rows, end);
        const int from = rows[first].first;
        const int to = rows[end - 1].first;
        beginRemoveRows({}, from, to);
        for (int row = from; row <= to; ++row)
            m_rows[size_t(row)]->row = -1;
        m_rows.erase(m_rows.begin() + from, m_rows.begin() + to + 1);
        rowsShiftedFrom(from, size_t(to - from + 1));
        const quint64 orderChanges = ++m_orderChanges;
        endRemoveRows();
        if (generation != m_generation)
            return;
        end = first;
        if (end > 0 && m_orderChanges != orderChanges) {
            // A handler of the views' signals reordered the rows: the
            // positions of the rest are taken again.
            std::vector<Entry *> rest;
            for (size_t i = 0; i < end; ++i)
                rest.push_back(rows[i].second);
            removeEntryRows(std::move(rest));
            return;
        }
    }
}

void DirectoryModel::insertEntryRows(std::vector<Entry *> entries)
{
    // Free slots and entries that already have a row are left out.
    std::erase_if(entries, [](const Entry *entry) { return entry->directory < 0 || entry->row >= 0; });
    if (entries.empty())
        return;
    const quint64 generation = m_generation;
    if (m_sortColumn < 0) {
        // The file system's order: new rows at the end.
        const int first = count();
        beginInsertRows({}, first, first + int(entries.size()) - 1);
        for (Entry *entry : entries) {
            entry->row = int(m_rows.size());
            m_rows.push_back(entry);
        }
        ++m_orderChanges;
        endInsertRows();
        return;
    }
    // The new rows in their order, then each run of them that goes between
    // the same two rows in at once, at the place a binary search finds.
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const Entry *a, const Entry *b) { return compare(*a, *b) < 0; });
    int lowest = 0; // the rows before it come before every new row left
    quint64 orderChanges = m_orderChanges;
    for (size_t i = 0; i < entries.size();) {
        Entry *first = entries[i];
        // Re-checked for each run, since signal handlers run between runs.
        if (first->directory < 0 || first->row >= 0) {
            ++i; // a handler freed or showed it meanwhile
            continue;
        }
        if (m_orderChanges != orderChanges)
            lowest = 0; // a handler reordered the rows
        const auto orderOf = [this, first](int row) { return compare(*m_rows[size_t(row)], *first); };
        const auto unskipped = [](int) { return false; };
        // The search covers only rows from `lowest` on, since the new rows are already in order.
        const int at = platform::detail::SortedPlacement(count(), orderOf, unskipped).insertPosition(lowest, count());
        size_t end = i + 1;
        // Later new entries join the run while the row at `at` still sorts after them, or while
        // `at` is the end; e.g. new B and C before an existing D go in together.
        while (end < entries.size() && entries[end]->directory >= 0 && entries[end]->row < 0
               && (at == count() || compare(*m_rows[size_t(at)], *entries[end]) > 0))
            ++end;
        beginInsertRows({}, at, at + int(end - i) - 1);
        m_rows.insert(m_rows.begin() + at, entries.begin() + qsizetype(i), entries.begin() + qsizetype(end));
        for (size_t k = i; k < end; ++k)
            entries[k]->row = at + int(k - i);
        rowsShiftedFrom(at, end - i);
        orderChanges = ++m_orderChanges;
        endInsertRows();
        if (generation != m_generation)
            return;
        // Later new rows sort at or after this run, so the next search starts past it.
        lowest = at + int(end - i);
        i = end;
    }
}

void DirectoryModel::placeRow(Entry *entry)
{
    // A changed entry keeps its row (and selection); it moves when its new
    // details put it elsewhere in the order.
    const int from = rowOf(entry);
    if (from < 0)
        return;
    int to = from;
    if (m_sortColumn >= 0) {
        const auto orderOf = [this, entry](int row) { return compare(*m_rows[size_t(row)], *entry); };
        const auto unskipped = [](int) { return false; };
        // placeOf() gives the row the entry should take among the others, counted as if it were
        // not in the list.
        to = platform::detail::SortedPlacement(count(), orderOf, unskipped).placeOf(from);
    }
    const quint64 generation = m_generation;
    // The move's destination is the row it goes before, in the old numbering, so a move down
    // passes to + 1; e.g. from 2 to 5 passes 6. beginMoveRows() may refuse, and then nothing
    // moves.
    if (to != from && beginMoveRows({}, from, from, {}, to > from ? to + 1 : to)) {
        if (to > from)
            std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
        else
            std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
        // Only the rows from the lower of the two positions on change their numbers, each by one.
        rowsShiftedFrom(std::min(from, to), 1);
        entry->row = to;
        ++m_orderChanges;
        endMoveRows();
        if (generation != m_generation)
            return;
    }
    // Looked up again, since a handler of the move may have changed the rows; the views hear of
    // the changed texts whether or not it moved.
    const int row = rowOf(entry);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// --- Details from the workers ----------------------------------------------

void DirectoryModel::askDetails(const Entry &entry) const
{
    // Each entry is asked for at most once per description.
    if (entry.detailsAsked || entry.details)
        return;
    entry.detailsAsked = true;
    // Content is read only for regular files whose name gives no MIME type.
    const bool content = entry.data.kind == platform::FileKind::Regular && !entry.data.isDirectory()
                         && !nameTellsType(entry);
    // data() is const, yet the request must be recorded so that the result finds its entry again.
    auto *self = const_cast<DirectoryModel *>(this);
    self->m_asked.insert(entry.ticket, const_cast<Entry *>(&entry));
    // The full path in raw bytes, so a name that is not UTF-8 reaches the right file.
    m_inspector->ask({entry.ticket, m_directoryBytes.at(entry.directory) + entry.data.name,
                      content ? EntryInspector::Kind::EntryAndContent : EntryInspector::Kind::Entry});
}

void DirectoryModel::takeDetails()
{
    std::vector<EntryInspector::Result> results;
    m_inspector->take(results);
    std::vector<const Entry *> changed; // rows whose details came, in place
    for (EntryInspector::Result &result : results) {
        Entry *entry = m_asked.take(result.ticket);
        if (!entry)
            continue; // described anew or gone meanwhile
        entry->details = std::make_unique<EntryDetails>(std::move(result.details));
        // A filtered-out entry keeps its details, and no signal is sent for it.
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
    // One dataChanged spans from the lowest to the highest changed row across all columns; e.g.
    // rows 3 and 10 update 3..10.
    int first = count(), last = -1;
    for (const Entry *entry : changed) {
        const int row = rowOf(entry);
        if (row < 0)
            continue;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last < 0)
        return;
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// --- Texts and types --------------------------------------------------------

bool DirectoryModel::nameTellsType(const Entry &entry) const
{
    // Cached per description: the lookup by name runs once until apply() resets the flag.
    if (entry.nameTellsType == 0)
        entry.nameTellsType = mimeDatabase().mimeTypesForFileName(entry.name).isEmpty() ? 2 : 1;
    return entry.nameTellsType == 1;
}

QString DirectoryModel::mimeTypeName(const Entry &entry) const
{
    // Order: the type of the entry's kind, when it has one, then the type read from content, then
    // the type the extension gives.
    const QString kind = platform::kindMimeType(entry.data.kind);
    if (!kind.isEmpty())
        return kind;
    if (entry.details && !entry.details->contentMimeType.isEmpty())
        return entry.details->contentMimeType;
    return mimeDatabase().mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension).name();
}

QString DirectoryModel::typeName(const Entry &entry) const
{
    // The comment of the type read from content wins for non-directories; otherwise
    // entryTypeName() decides from the name and the data.
    if (entry.details && !entry.details->contentMimeType.isEmpty() && !entry.data.isDirectory())
        return mimeDatabase().mimeTypeForName(entry.details->contentMimeType).comment();
    return platform::entryTypeName(entry.name, entry.data);
}

QString DirectoryModel::iconName(const Entry &entry) const
{
    if (entry.data.isDirectory())
        return QStringLiteral("folder");
    const QMimeType type = mimeDatabase().mimeTypeForName(mimeTypeName(entry));
    // A name the database does not know falls back to the generic binary icon.
    return type.isValid() ? type.iconName() : QStringLiteral("application-octet-stream");
}

QString DirectoryModel::shortName(const Entry &entry) const
{
    // A legal 8.3 name is shown as it is; otherwise the made short name, whose bytes are all
    // ASCII, so Latin-1 decoding keeps them exactly.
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
        // Directories show no size.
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
    // An out-of-range row gives empty bytes; otherwise the directory's raw bytes and then the raw
    // name.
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
    // The decoded path is encoded back to bytes, so a name that is not UTF-8 still finds its
    // entry.
    return index(platform::encodePath(path), column);
}

QModelIndex DirectoryModel::index(const QByteArray &path, int column) const
{
    QByteArray full = path;
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    const qsizetype slash = full.lastIndexOf('/');
    // A path without "/" names no entry.
    if (slash < 0 || column < 0 || column >= ColumnCount)
        return {};
    // The directory keeps its final "/", as m_directoryBytes does: e.g. "/tmp/x/" gives "/tmp/"
    // and "x".
    const QByteArray directory = full.left(slash + 1);
    const QByteArray name = full.mid(slash + 1);
    // The first listed directory with this exact byte form decides; a filtered-out entry gives an
    // invalid index.
    for (int d = 0; d < m_directoryBytes.size(); ++d) {
        if (m_directoryBytes.at(d) != directory)
            continue;
        if (const Entry *entry = findEntry(d, name); entry && entry->row >= 0)
            return createIndex(rowOf(entry), column);
    }
    return {};
}

QString DirectoryModel::filePath(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = *m_rows[size_t(index.row())];
    // The decoded directory and name, for use as a path; not meant for display.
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
    // The row is checked against the count, so a stale index answers false.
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
    // Gives details only once they are described; otherwise asks for them (once) and returns null,
    // so the role reads empty until takeDetails() signals the change.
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
        // Directories take the folder icon; a type read from content picks an icon by its names;
        // otherwise the file name decides.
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
        // Directories report size 0.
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
        // Non-links answer an empty text at once, without asking for details.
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
    // Vertical headers and unknown sections fall back to the base class.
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
    // Looks a role up by its role name, e.g. "size" gives SizeRole; an unknown name gives an
    // invalid variant.
    const int role = roleNames().key(roleName.toUtf8(), -1);
    return role < 0 ? QVariant() : data(index(row, 0), role);
}

QHash<int, QByteArray> DirectoryModel::roleNames() const
{
    // The base roles are kept, and the model's own names are added to them.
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
    // Rows can be selected and dragged; they are not editable and accept no drops.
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
    // With no valid index there is no MIME data at all.
    if (paths.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    // Each raw path becomes a local file URL, so a name that is not UTF-8 still names the right
    // file.
    mime->setUrls(platform::urlsOfLocalPaths(paths));
    return mime;
}

Qt::DropActions DirectoryModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}
