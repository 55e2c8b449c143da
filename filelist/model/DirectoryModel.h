#pragma once

#include "filelist/core/DirectoryLister.h"
#include "filelist/core/FileListExport.h"
#include "filelist/core/FileListFlags.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/core/FindData.h"
#include "filelist/core/FolderState.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

class QTimer;

namespace platform {
class DirectoryFollower;
struct FollowedChanges;
namespace detail {
class EntryInspector;
}
}

// The entries of one or more directories as an item model for Qt's views
// (QListView, QTreeView, QTableView) and QML, without the file list widget:
// a file model in the manner of QFileSystemModel, flat, one folder's (or
// several folders') entries at a time.
//
// - The directories are read on worker threads; rows arrive while the
//   program runs on, and `status` goes from Loading to Ready (or Error with
//   errorString()) when the last is in, with `finished()`.
// - The rows follow the disk (liveUpdates, on by default) through the same
//   DirectoryFollower as TFileList: an entry made, changed, renamed or
//   deleted is inserted, updated, moved or removed in place with exact
//   rowsInserted / dataChanged / rowsMoved / rowsRemoved, never a reset, at
//   the cost of the change (a row is found by its name, placed by a binary
//   search). Lost notices, a folder removed and made again, folders without
//   notices (network mounts, watches refused) are followed too.
// - folderStatus(i) tells how each folder stands (reading, listed, not
//   answering, gone, not readable); status and errorString sum them up.
// - Eight columns (Column) with header texts; sort(column, order) orders the
//   rows in the model, folders first, with the file list's keyed sort (100,000
//   rows in a few tens of milliseconds), so QTreeView::setSortingEnabled(true)
//   just works. Rows made later are sorted in.
// - Filters: nameFilters (the file list's masks: "*.txt;*.md", a bare word
//   matches anywhere in a name), showHidden, showFiles, showDirs, fileTypes
//   (the attribute filter). A filter change resets the model; it reads no
//   directory again.
// - Names are bytes: PathRole and path() give the exact bytes, FileUrlRole a
//   "file:" URL percent-encoded from them, filePath() a lossless QString
//   (see filelist/core/PathCodec.h); index(path) finds a row by either.
// - Type, MIME type and icon come from the name where it says something
//   (and from the kind of entry: folder, FIFO, socket, device, broken link);
//   where it says nothing, the file's first bytes are read on a worker and
//   the row changes when the answer comes. Permissions, owner, group and a
//   link's target are read on a worker too, for rows whose roles are asked.
//   No file system call of this model runs on the thread that owns it.
//
//     DirectoryModel model;
//     QTreeView view;
//     view.setModel(&model);
//     view.setSortingEnabled(true);
//     model.setDirectory(QDir::homePath());
//
// In QML (`import FileList`) the roles are read by name: path, filePath,
// fileUrl, name, size, modified, created, accessed, attributes, isDirectory,
// isLink, iconName, mimeType, typeName, permissions, owner, group,
// linkTarget, shortName.
class FILELIST_EXPORT DirectoryModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString directory READ directory WRITE setDirectory NOTIFY directoriesChanged)
    Q_PROPERTY(QStringList directories READ directories WRITE setDirectories NOTIFY directoriesChanged)
    Q_PROPERTY(bool showDotEntries READ showDotEntries WRITE setShowDotEntries NOTIFY showDotEntriesChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)
    Q_PROPERTY(bool liveUpdates READ liveUpdates WRITE setLiveUpdates NOTIFY liveUpdatesChanged)
    Q_PROPERTY(int sortColumn READ sortColumn WRITE setSortColumn NOTIFY sortChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortChanged)
    Q_PROPERTY(bool naturalNameOrder READ naturalNameOrder WRITE setNaturalNameOrder NOTIFY sortChanged)
    Q_PROPERTY(bool foldersFirst READ foldersFirst WRITE setFoldersFirst NOTIFY sortChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY filtersChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY filtersChanged)
    Q_PROPERTY(bool showFiles READ showFiles WRITE setShowFiles NOTIFY filtersChanged)
    Q_PROPERTY(bool showDirs READ showDirs WRITE setShowDirs NOTIFY filtersChanged)
    Q_PROPERTY(FileListFlags::FileTypes fileTypes READ fileTypes WRITE setFileTypes NOTIFY filtersChanged)
public:
    enum Role {
        // The entry's full path, exact bytes (QByteArray).
        PathRole = Qt::UserRole + 1,
        // The same, decoded losslessly (QString; see filelist/core/PathCodec.h).
        FilePathRole,
        // The name as shown (QString; also Qt::DisplayRole of the Name column).
        NameRole,
        // Byte count (qint64), 0 for folders.
        SizeRole,
        // Times (QDateTime, UTC; invalid where the file system keeps none).
        ModifiedRole,
        CreatedRole,
        AccessedRole,
        // The attribute word (uint; platform::FileAttribute bits).
        AttributesRole,
        IsDirectoryRole,
        // The icon's name in the desktop's icon theme (QString), for views
        // that draw icons themselves; Qt::DecorationRole gives the QIcon.
        IconNameRole,
        // A "file:" URL of the exact bytes (QUrl), right for every name.
        FileUrlRole,
        // The MIME type's name ("text/plain", "inode/directory"; QString).
        MimeTypeRole,
        // Its description, as the Type column shows it (QString).
        TypeNameRole,
        // QFileDevice::Permissions (int), read on a worker: invalid until known.
        PermissionsRole,
        // The owner's and the group's names (QString; the number where the
        // system has no name for it), read on a worker.
        OwnerRole,
        GroupRole,
        // Where a symbolic link points (QString, decoded losslessly; empty
        // for an entry that is not a link), read on a worker.
        LinkTargetRole,
        // The entry itself is a symbolic link (bool).
        IsLinkRole,
        // The 8.3 name (QString), the name itself when that is a legal one.
        ShortNameRole,
    };
    Q_ENUM(Role)

    enum Column {
        NameColumn,
        SizeColumn,
        TypeColumn,
        ModifiedColumn,
        CreatedColumn,
        AccessedColumn,
        AttributesColumn,
        ShortNameColumn,
        ColumnCount
    };
    Q_ENUM(Column)

    // Null: no directory; Loading: reading (a listing, or a folder read
    // again whole while the rows follow the disk); Ready: every entry is in;
    // Error: a directory could not be read, does not answer or was removed
    // while listed (errorString() says which and why: no such folder,
    // permission denied, not answering, removed). With several
    // directories, Error when one of them is in error; the others' rows are
    // there. Taken from folderStatus() of every directory.
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit DirectoryModel(QObject *parent = nullptr);
    ~DirectoryModel() override;

    // The directory listed; empty when none or several are.
    QString directory() const;
    // Lists `path` (a directory; its entries' paths are path + "/" + name).
    void setDirectory(const QString &path);
    QStringList directories() const { return m_directories; }
    void setDirectories(const QStringList &paths);
    // "." and ".." as rows (off by default).
    bool showDotEntries() const { return m_showDotEntries; }
    void setShowDotEntries(bool show);

    Status status() const { return m_status; }
    QString errorString() const { return m_errorString; }
    bool isLoading() const { return m_status == Loading; }
    int count() const { return int(m_rows.size()); }

    // How directory number `index` of directories() stands: Reading (with
    // the entries read so far), Listed (with its entries), NotAnswering,
    // Gone (removed after it was listed: its rows went; they come back when
    // it is made again) or NotReadable (error: the errno). With
    // folderStateChanged(index) when it changes.
    platform::FolderStatus folderStatus(int index = 0) const;

    // On by default: rows follow the disk. Off: the rows stay as listed until
    // refresh().
    bool liveUpdates() const { return m_liveUpdates; }
    void setLiveUpdates(bool on);

    // The column the rows are sorted by (-1: the order the file system gives,
    // new rows at the end) and the direction. Name by default, ascending.
    int sortColumn() const { return m_sortColumn; }
    void setSortColumn(int column) { sort(column, m_sortOrder); }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order) { sort(m_sortColumn, order); }
    // Names with their numbers by value ("file2" before "file10"); off by default.
    bool naturalNameOrder() const { return m_naturalNameOrder; }
    void setNaturalNameOrder(bool natural);
    // Folders before files in both directions (on by default).
    bool foldersFirst() const { return m_foldersFirst; }
    void setFoldersFirst(bool first);

    // Masks for the files' names ("*.txt", "*.cpp;*.h"; letter case never
    // matters); folders are never filtered by them. Empty: every file.
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    // Entries whose name begins with "." (off by default).
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool show);
    bool showFiles() const { return m_showFiles; }
    void setShowFiles(bool show);
    bool showDirs() const { return m_showDirs; }
    void setShowDirs(bool show);
    // The attribute filter of TFileList (MatchAttributes): ftAll by default.
    FileListFlags::FileTypes fileTypes() const { return m_fileTypes; }
    void setFileTypes(FileListFlags::FileTypes types);

    // The entry of row `row`.
    const platform::FindData &findData(int row) const;
    // Its full path, exact bytes; empty for a row that is not there.
    QByteArray path(int row) const;

    // The row of the entry at `path` (decoded losslessly, as filePath()
    // gives it), in `column`; invalid when no row shows it.
    Q_INVOKABLE QModelIndex index(const QString &path, int column = 0) const;
    // The same by exact bytes.
    QModelIndex index(const QByteArray &path, int column = 0) const;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    // The entry's path, decoded losslessly (encodePath() of it is the exact bytes).
    Q_INVOKABLE QString filePath(const QModelIndex &index) const;
    // A "file:" URL of its exact bytes.
    Q_INVOKABLE QUrl fileUrl(const QModelIndex &index) const;
    Q_INVOKABLE bool isDir(const QModelIndex &index) const;

    // The value of the role named `roleName` (as roleNames() names it:
    // "name", "fileUrl", ...) of row `row`, for QML code outside a delegate;
    // invalid for an unknown row or role.
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;

    // Lists the directories again (the model is reset).
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stable: rows that compare equal keep their order. Folders first unless
    // foldersFirst is off; ties by name. Runs on the calling thread:
    // O(n log n) on compact keys (see RowSortKeys).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Drags out: "text/uri-list" with "file:" URLs of the rows' exact paths.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

signals:
    void directoriesChanged();
    void showDotEntriesChanged();
    void loadingChanged();
    void countChanged();
    void statusChanged();
    void liveUpdatesChanged();
    void sortChanged();
    void filtersChanged();
    // The last entry of the listing is in the model (also after an error).
    void finished();
    // folderStatus(index) changed.
    void folderStateChanged(int index);

private:
    struct Entry;
    struct Folder;
    class SortSource;

    // A new entry of `directory`, in its folder's index by name.
    Entry *newEntry(int directory, platform::ListedEntry &&listed);
    void freeEntry(Entry *entry);
    void clearEntries();
    void startListing();
    void takeBatches();
    void finishListing();
    // Folder states, and the status and error they sum up to.
    void listerStateChanged(int directory);
    void followerStateChanged(int directory);
    void setFolderStatus(int directory, platform::FolderStatus status);
    void updateStatus();
    QString folderError(int directory) const;
    void setStatus(Status status, const QString &error = {});
    bool passes(const platform::FindData &data, const QString &name) const;
    bool passes(const Entry &entry) const;
    void refilter();
    QString columnText(const Entry &entry, int column) const;
    QString typeName(const Entry &entry) const;
    QString mimeTypeName(const Entry &entry) const;
    QString iconName(const Entry &entry) const;
    QString shortName(const Entry &entry) const;
    bool nameTellsType(const Entry &entry) const;
    // Asks a worker for the entry's details unless it has them or asked.
    void askDetails(const Entry &entry) const;
    void takeDetails();
    // -1, 0 or 1: the order of two entries in the current sort.
    int compare(const Entry &a, const Entry &b) const;
    void setSortTable();
    void sortRows(bool withSignals = true);
    // The rows' positions: Entry::row of a shown entry, looked for near it
    // when only a few rows before it moved, else numbered anew.
    int rowOf(const Entry *entry) const;
    void rowsShiftedFrom(int row, std::size_t by) const;
    // Live updates.
    void follow();
    void takeFollowedChanges();
    void apply(platform::FollowedChanges &changes);
    // Removes the rows of the shown `entries` in one pass.
    void removeEntryRows(std::vector<Entry *> entries);
    // Shows `entries` (filtered in, not yet rows) at their places.
    void insertEntryRows(std::vector<Entry *> entries);
    // Moves the shown `entry`, whose details changed, to its place and
    // tells the views of its new details.
    void placeRow(Entry *entry);
    Entry *findEntry(int directory, const QByteArray &name) const;
    void indexNames() const;

    QStringList m_directories;
    QList<QByteArray> m_directoryBytes;
    std::deque<Entry> m_entries; // every entry listed, passing the filters or not
    std::vector<Entry *> m_freeEntries;
    std::vector<Entry *> m_rows; // the rows, in order
    mutable std::size_t m_renumberFrom = 0; // rows before it know their position
    mutable std::size_t m_drift = 0;        // how far the others may be from it (RowDrift_p.h)
    quint64 m_orderChanges = 0; // reorders, removals and insertions of rows
    std::vector<Folder> m_folders; // by directory: its entries by name, its state
    mutable bool m_namesIndexed = false;
    platform::DirectoryLister *m_lister;
    platform::DirectoryFollower *m_follower;
    platform::detail::EntryInspector *m_inspector;
    QTimer *m_followerWait; // the follower's watches are late: "not answering"
    QTimer *m_applyTimer; // changes left for the next turn of the event loop
    quint64 m_generation = 0;
    quint64 m_lastTicket = 0;
    // Entries whose details a worker was asked for, by ticket.
    QHash<quint64, Entry *> m_asked;
    QElapsedTimer m_sinceSort;
    QLocale m_locale;
    TColumnTable m_sortTable; // the keyed sort's view of the sort column and order

    Status m_status = Null;
    QString m_errorString;
    bool m_showDotEntries = false;
    bool m_liveUpdates = true;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_naturalNameOrder = false;
    bool m_foldersFirst = true;
    QStringList m_nameFilters;
    QStringList m_masks; // parsed
    bool m_everyName = true;
    bool m_showHidden = false;
    bool m_showFiles = true;
    bool m_showDirs = true;
    FileListFlags::FileTypes m_fileTypes = FileListFlags::ftAll;
    bool m_listing = false;
    bool m_waitingForFollower = false;
    bool m_readAgainWhenReady = false; // following again: catch up once it has started
};
