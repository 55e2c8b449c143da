#pragma once

#include "filelist/core/FileListExport.h"
#include "filelist/core/FileListFlags.h"
#include "filelist/core/FileListTypes.h"
#include "TFileListView.h"
#include "filelist/core/TPatternList.h"
#include "filelist/core/FindData.h"
#include "filelist/core/DirectoryFollower.h"
#include "filelist/core/DirectoryLister.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QEventLoop;
class QTimer;

class TFileList;

// Event raised once per row after its detail texts are in place: the list,
// the row, the entry's directory (ending in "/") and the entry's find data.
using TFlInsertEvent = std::function<void(QObject *Sender, TListItem *Item, const QString &Path,
                                          const platform::FindData &FindData)>;

// A filter a program adds to the attributes and masks: true keeps the entry.
// Called during a re-read with each entry's name (as TFileList paths hold
// it: see filelist/core/PathCodec.h) and find data, "." and ".." included.
using TFileFilter = std::function<bool(const QString &Name, const platform::FindData &FindData)>;

// A file list: fills itself from one or more directories, filtered by masks
// and attributes, with detail columns, sorted by any shown column.
//
// Every write of Directory or Mask re-reads the list; FileTypes,
// DisplayDirectory, DisplayParentDir and (in the details view) ViewColumns
// re-read it on a real change; so does switching to the details view after
// ViewColumns changed in another view style. A re-read lets the event loop
// run while it reads, so a handler may start another re-read inside it: the
// interrupted one then stops reading and leaves the rows to the newer one.
class FILELIST_EXPORT TFileList : public TFileListView
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(bool DisplayDirectory READ DisplayDirectory WRITE SetDisplayDirectory)
    Q_PROPERTY(bool DisplayParentDir READ DisplayParentDir WRITE SetDisplayParentDir)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(FileListFlags::FileTypes FileTypes READ FileTypeFlags WRITE SetFileTypeFlags)
    Q_PROPERTY(FileListFlags::FileInfos ViewColumns READ ViewColumnFlags WRITE SetViewColumnFlags)
    // After ViewColumns: a form sets the columns first, then which one sorts.
    Q_PROPERTY(FileListColumns::Column SortColumn READ SortColumnProperty WRITE SetSortColumnProperty
                   NOTIFY sortChanged)
    Q_PROPERTY(bool SortDescending READ SortDescending NOTIFY sortChanged)
    Q_PROPERTY(bool SortIndicator READ SortIndicator WRITE SetSortIndicator)
    Q_PROPERTY(bool LiveUpdates READ LiveUpdates WRITE SetLiveUpdates)
    Q_PROPERTY(bool NaturalNameOrder READ NaturalNameOrder WRITE SetNaturalNameOrder)
public:
    explicit TFileList(QWidget *parent = nullptr);
    ~TFileList() override;

    // End-of-loading step: a form calls it once its layout is set up, after
    // any SetColumnCaption, so the first columns carry those captions.
    void Loaded() override;

    QString Directory() const;
    void SetDirectory(const QString &Value);
    // Writes the directory list from paths, not from a ";"-separated text, so
    // a directory whose name holds a ";" is listed as itself. Re-reads.
    void SetDirectoryList(const QStringList &Directories);
    // Writes Directory as SetDirectory() does, but returns at once: the
    // directories are read when the event loop next runs, from the loop's
    // own turn, never inside the caller's code (so the caller's stack is not
    // re-entered). Directory() reads the new text at once; the rows follow,
    // and listingFinished() tells when they are all in. A write of Directory
    // or Mask before then reads the list instead, once.
    void SetDirectoryAsync(const QString &Value);
    TFileTypes FileTypes() const { return m_fileTypes; }
    void SetFileTypes(TFileTypes Value);
    bool DisplayDirectory() const { return m_displayDirectory; }
    void SetDisplayDirectory(bool Value);
    bool DisplayParentDir() const { return m_displayParentDir; }
    void SetDisplayParentDir(bool Value);
    QString Mask() const;
    void SetMask(const QString &Value);
    TFileInfo SortColumn() const { return m_sortColumn; }
    void SetSortColumn(TFileInfo Value);
    TFileInfos ViewColumns() const { return m_viewColumns; }
    void SetViewColumns(TFileInfos Value);
    // Whether the rows run in the reversed order of the sort column
    // (before the time columns' own reversal).
    bool SortIsDescending() const;

    // Whether the rows follow the listed directories' changes on disk
    // (created, deleted, renamed and changed entries, shown within a second)
    // without a re-read; off by default. Changed rows keep their selection;
    // rows come and go in their sorted places. Needs a file system that
    // sends notices (inotify): network mounts mostly do not.
    bool LiveUpdates() const { return m_liveUpdates; }
    void SetLiveUpdates(bool Value);

    // The details view's header shows an arrow on the sort column, pointing
    // the way the rows run; off by default (no arrow).
    bool SortIndicator() const { return m_sortIndicator; }
    void SetSortIndicator(bool Value);
    // Names sort with the numbers in them by value ("file2" before
    // "file10"; see TNameOrder), by the Name column and where equal texts
    // of another column leave the order to the names. Off by default: names
    // sort by their texts. In the details view a change sorts at once;
    // otherwise the next re-read sorts.
    bool NaturalNameOrder() const { return m_naturalNameOrder; }
    void SetNaturalNameOrder(bool Value);

    // This list's column table: captions, widths, alignments, the columns'
    // positions and the direction of the sort. Each list has its own.
    const TColumnTable &ColumnTable() const { return m_columnTable; }
    bool SortDescending() const { return m_columnTable.SortDescending; }

    // SortColumn as the property system sees it. Writing it chooses the
    // column and keeps the direction: the current column is not reversed
    // (a form that names the default column must not reverse the order).
    FileListColumns::Column SortColumnProperty() const { return FileListColumns::Column(m_sortColumn); }
    void SetSortColumnProperty(FileListColumns::Column Value);

    // FileTypes and ViewColumns as the property system sees them.
    FileListFlags::FileTypes FileTypeFlags() const { return FileListFlags::FileTypes::fromInt(m_fileTypes.bits()); }
    void SetFileTypeFlags(FileListFlags::FileTypes Value) { SetFileTypes(TFileTypes::fromBits(quint8(Value.toInt()))); }
    FileListFlags::FileInfos ViewColumnFlags() const { return FileListFlags::FileInfos::fromInt(m_viewColumns.bits()); }
    void SetViewColumnFlags(FileListFlags::FileInfos Value) { SetViewColumns(TFileInfos::fromBits(quint16(Value.toInt()))); }

    TViewStyle ViewStyle() const override;
    void SetViewStyle(TViewStyle Style) override;

    TFlInsertEvent OnFileAdd;
    // Entries it refuses are not listed; empty: no filter. Takes effect at
    // the next re-read; AddFile() does not ask it. It must not re-read the
    // list.
    TFileFilter FileFilter;

    // Sets the caption of a column from the next column build on.
    void SetColumnCaption(TFileInfo Info, const QString &Caption);

    // One row for the file or folder `Path`, with its details and without any
    // filter, appended unsorted; nullptr when the path cannot be found.
    TListItem *AddFile(const QString &Path) override;

    // Re-reads every directory of the list.
    void UpdateFileList();
    // Re-reads every directory as UpdateFileList() does, then brings back
    // the selected rows, the current row and the scroll position where
    // their entries are still listed (what a user expects of F5).
    void Refresh();

    // The directory list and the mask patterns, for inspection.
    const TPatternList &DirectoryList() const { return m_directoryList; }
    const QStringList &MaskList() const { return m_maskList; }

    // Where the reading of directory number `Index` of DirectoryList()
    // stands: Reading (entries read so far), Listed (entries read, "." and
    // ".." among them), NotAnswering, NotReadable (with the errno).
    platform::FolderStatus FolderStatus(int Index = 0) const;

signals:
    // FolderStatus(Index) changed.
    void FolderStateChanged(int Index);
    // A re-read ended with every row in place (not when a newer re-read
    // took over or the list was deleted).
    void listingFinished();
    // The sort column or its direction changed (by code or a header click).
    void sortChanged();

protected:
    void FillDetails(TListItem *Item, const QString &Path, const platform::FindData &FindData);
    void ColClick(int column) override;

private:
    // FillDetails for an entry whose type of name entryNameType() gave
    // (-1: looked up from the name here).
    void FillRowDetails(TListItem *Item, const QString &Path, const platform::FindData &FindData, int NameType);
    // FillRowDetails without OnFileAdd.
    void FillTexts(TListItem *Item, const QString &Path, const platform::FindData &FindData, int NameType = -1);
    // Calls OnFileAdd (assigned); its exception stops here.
    void RaiseFileAdd(TListItem *Item, const QString &Path, const platform::FindData &FindData);

private:
    // Reads the directories into rows; false when a newer re-read took over
    // or the program is ending.
    bool ReadDirectories(const QStringList &directories, quint64 generation);
    // Makes the rows of one batch of a directory's entries; false when a
    // newer re-read took over.
    bool ScanEntries(const QString &Dir, std::vector<platform::ListedEntry> &entries, quint64 generation);
    // Whether an entry gets a row under the filters; `everyName` when the
    // masks take every name.
    bool IsListed(const platform::FindData &entry, const QString &name, const QStringList &masks, bool everyName);
    // A new row for the entry `name` of Dir, with its details.
    TListItem *MakeRow(const QString &Dir, const platform::FindData &entry, const QString &name, int nameType);
    // Live updates: the watched directories' changed entries are described
    // on workers, a directory at a time, and applied to the rows in slices
    // of a few milliseconds, each change at its own cost (see
    // ApplyEntryChanges).
    struct EntryChanges
    {
        // directory (in m_watchedDirectories), entries described anew, names
        // gone, and whether the described entries are all there is.
        platform::FollowedChanges followed;
        // Worked out in steps before the changes are applied: the rows that
        // a complete change leaves out go, and entries described under a new
        // name whose row is one of the gone names were renamed.
        bool goneListed = false;
        bool prepared = false;
        qsizetype nextGoneLookedAt = 0;
        qsizetype nextDescribedLookedAt = 0;
        QHash<quint64, QByteArray> goneByFileId; // file number -> gone name
        QHash<QByteArray, QByteArray> renamedFrom; // new name -> old name
        QSet<QByteArray> renamedOld; // the old names of renamedFrom
        qsizetype nextGone = 0;
        qsizetype nextDescribed = 0;
    };
    void WatchDirectories(const QStringList &directories);
    platform::DirectoryLister::Options UpdateOptions() const;
    void TakeFollowedChanges();
    // Forgets the changes seen so far (a re-read reads them).
    void DropFollowedChanges();
    void ApplyChangeSlice();
    // Works out up to `limit` entries of what the changes need before they
    // are applied (see EntryChanges), `done` of them; true once all is
    // worked out.
    bool PrepareEntryChanges(EntryChanges &changes, int limit, int &done);
    // Applies up to `limit` of the queued changes of `changes`, `done` of
    // them; false when a handler read the list again meanwhile.
    bool ApplyEntryChanges(EntryChanges &changes, int limit, int &done);
    // A new row for a described entry, at its sorted place.
    bool InsertChangedEntry(const QString &dir, const platform::ListedEntry &listed, quint64 generation);
    // Gives a row the entry's new name and details in place.
    void RefillRow(TListItem *row, const QString &dir, const platform::ListedEntry &listed);
    // Whether the rows are in the order of the sort column and direction as
    // a sort left them (changes then keep them so, each row placed at its
    // cost); rows added by AddFile, a sort by another column not applied,
    // or a program's own sort mean not.
    bool RowsInOrder() const;
    void NoteRowsInOrder();
    int CompareRows(const TListItem *a, const TListItem *b) const;
    // Runs the event loop until the lister has entries or has finished;
    // false when a newer re-read took over or the program is ending.
    bool WaitForEntries(quint64 generation);
    void BuildColumns();
    // The width in layout units a shown column starts with: its table width,
    // or more where its caption or texts need more in the current font.
    int FittingColumnWidth(TFileInfo info, const TColumnDef &def) const;
    void ShowSortIndicator();
    bool AcceptedByFileFilter(const platform::FindData &Entry);
    TFileInfos RowColumns() const;
    const QString &DecodedName(const QByteArray &name);
    const QString &DisplayedPath(const QString &path);
    void SortRows();
    // The sort at the end of a re-read, in steps with the event loop run in
    // between; false when a newer re-read took over meanwhile.
    bool SortRowsInSteps(quint64 generation);
    bool YieldToEventLoop(quint64 generation, bool always);
    // Tells the views of the rows appended since the last showing, once the
    // re-read has run the first-showing interval and then at growing ones.
    void PublishRowsIfDue();

    TFileTypes m_fileTypes;
    TPatternList m_directoryList;
    QStringList m_maskList;
    bool m_displayDirectory = true;
    bool m_displayParentDir = true;
    TFileInfos m_viewColumns;
    TFileInfo m_sortColumn = fiName;
    TColumnTable m_columnTable;
    bool m_naturalNameOrder = false;
    // The set the details view's columns were last built for.
    TFileInfos m_builtColumns;
    bool m_columnsBuilt = false;
    bool m_sortIndicator = false;

    // Re-read bookkeeping: each re-read takes a new generation; a re-read
    // that finds a newer generation after yielding stops reading.
    quint64 m_refreshGeneration = 0;
    int m_refreshDepth = 0;
    TViewStyle m_savedViewStyle = vsIcon;
    QElapsedTimer m_sinceYield;
    int m_rowsSinceClock = 0; // calls of YieldToEventLoop since it read the clock
    QElapsedTimer m_sincePublish;
    qint64 m_publishInterval = 0;
    // Reads the directories on worker threads.
    platform::DirectoryLister *m_lister = nullptr;
    // Live updates.
    bool m_liveUpdates = false;
    platform::DirectoryFollower *m_follower = nullptr;
    QStringList m_watchedDirectories;
    // Described changes waiting for their slice, oldest first.
    std::deque<EntryChanges> m_changesToApply;
    QTimer *m_applyTimer = nullptr;
    bool m_applying = false;
    // Since the last slice ended: changes that come within a storm wait for
    // a turn of their own instead of adding a second slice to this one.
    QElapsedTimer m_sinceSlice;
    // Entries worked out, rows of gone entries taken away, and described
    // entries applied, per step: each adapts so that a step of its kind
    // takes about a millisecond.
    int m_preparedPerStep = 64;
    int m_gonePerStep = 64;
    int m_changesPerStep = 16;
    // What the rows' order was last known to be right for.
    struct RowOrder
    {
        int param = -1;
        bool descending = false;
        bool natural = false;
        quint64 orderChanges = 0;
        int count = -1;
        bool operator==(const RowOrder &) const = default;
    };
    RowOrder CurrentRowOrder() const;
    RowOrder m_rowsOrderedFor;
    // The event loop in which the innermost re-read waits for entries.
    QEventLoop *m_entryWait = nullptr;
    // The last entry name decoded, and its bytes.
    QByteArray m_decodedNameBytes;
    QString m_decodedName;
    // The directory path last shown in the Path column, and its text.
    QString m_displayedPathSource;
    QString m_displayedPath;
};
