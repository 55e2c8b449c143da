#include "TFileList.h"
#include "TFileList_p.h"

#include "filelist/core/AttributeFilter.h"
#include "filelist/core/FileDetails.h"
#include "filelist/core/MaskMatch.h"
#include "filelist/model/RowPlacement.h"
#include "filelist/model/RowSortKeys.h"
#include "filelist/model/Sorting.h"
#include "filelist/core/DirectoryLister.h"
#include "filelist/core/DirectoryFollower.h"
#include "DetailsView.h"
#include "FreeMemory_p.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QHeaderView>
#include <QStyle>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <bit>
#include <cmath>
#include <optional>

namespace {

// A re-read lets the event loop run so the window stays responsive, but not
// after every single entry: a few milliseconds between turns is as responsive
// to the user and keeps a huge directory from being dominated by event
// processing. After every directory the loop always runs.
constexpr qint64 YieldIntervalMs = 4;
constexpr int RowsBetweenClockReads = 16;

// What a re-read waiting for entries is woken with by its own wake-ups.
constexpr int WakeForEntries = 1;

// A listing shows the rows it has found once it has run this long, and then
// at longer and longer intervals: a local listing mostly ends before its
// first showing and shows its rows once, and a slow one shows them as they
// come. Each showing tells the views of the new rows only.
qint64 FirstPublishMs = 150;
constexpr qint64 LastPublishMs = 1000;

// The sort at the end of a re-read runs in steps of a few milliseconds, with
// the event loop in between, once the rows are more than a moment's work.
constexpr int SortAtOnceRows = 20000;
constexpr qint64 SortStepMs = 8;
constexpr int SortKeysPerStep = 8192;

// A re-read frees the last listing's rows before it reads: all of up to
// this many (100,000 rows take 2-3 ms), of more for a step's length.
constexpr int FreeOldRowsAtOnce = 250000;
constexpr qint64 FreeOldRowsMs = SortStepMs;

const TFileInfos InitialViewColumns{fiName, fiSize, fiType, fiModified};

// Changes on disk are applied to the rows in slices of this long, with the
// event loop in between, in steps of about StepNs each.
constexpr qint64 ApplySliceMs = 4;
constexpr qint64 StepNs = 1'000'000;
// Changes that come this soon after a slice are a storm's: their slice
// waits for the next turn.
constexpr qint64 StormGapMs = 50;

// The directory part of an absolute path, ending in "/".
QString directoryPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
}

// `path` without repeated and final slashes, so that the directory a row
// reports (the Path column, OnFileAdd) is "/tmp/", never "//" or "/tmp//".
QString withoutExtraSlashes(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c != QLatin1Char('/') || !out.endsWith(QLatin1Char('/')))
            out += c;
    }
    if (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

// How many texts a row with these columns carries: the size text, always,
// and one for each shown column after Size.
int SubItemCount(TFileInfos columns)
{
    if (columns.contains(fiAll))
        return NumOfFileInfoColumns - 1;
    constexpr quint16 detailColumns = ((1u << fiAll) - 1) & ~((1u << fiName) | (1u << fiSize));
    return 1 + std::popcount(quint16(columns.bits() & detailColumns));
}

} // namespace

TFileList::TFileList(QWidget *parent)
    : TFileListView(parent)
    , m_fileTypes{ftArchive, ftReadonly}
    , m_displayDirectory(true)
    , m_displayParentDir(true)
    , m_viewColumns(InitialViewColumns)
    , m_sortColumn(fiName)
{
    m_columnTable.InitColumnDefs();
    m_columnTable.SortDescending = false;
    m_maskList = {QStringLiteral("*.*")};
    m_lister = new platform::DirectoryLister(this);
    m_follower = new platform::DirectoryFollower(this);
    connect(m_follower, &platform::DirectoryFollower::changesReady, this, &TFileList::TakeFollowedChanges);
    connect(m_follower, &platform::DirectoryFollower::ready, this, [this] {
        if (m_entryWait)
            m_entryWait->exit(WakeForEntries);
    });
    connect(m_lister, &platform::DirectoryLister::folderStateChanged, this, &TFileList::FolderStateChanged);
    connect(m_follower, &platform::DirectoryFollower::folderStateChanged, this, &TFileList::FolderStateChanged);
    m_applyTimer = new QTimer(this);
    m_applyTimer->setSingleShot(true);
    m_applyTimer->setInterval(0);
    connect(m_applyTimer, &QTimer::timeout, this, &TFileList::ApplyChangeSlice);
    connect(m_lister, &platform::DirectoryLister::batchesReady, this, [this] {
        if (m_entryWait)
            m_entryWait->exit(WakeForEntries);
    });
}

TFileList::~TFileList()
{
    // A re-read waiting for entries wakes at once and, finding the list
    // gone, leaves without touching it (see WaitForEntries); its workers
    // are abandoned.
    if (m_entryWait)
        m_entryWait->exit(WakeForEntries);
    m_lister->cancel();
}

void TFileList::Loaded()
{
    TFileListView::Loaded();
    BuildColumns();
}

// --- Properties -----------------------------------------------------------

QString TFileList::Directory() const
{
    return m_directoryList.Text();
}

void TFileList::SetDirectory(const QString &Value)
{
    // Always re-reads, also for an unchanged text: writing the directory is
    // how a caller asks for a fresh listing.
    m_directoryList.Clear();
    ParseDirectories(m_directoryList, Value);
    UpdateFileList();
}

void TFileList::SetDirectoryAsync(const QString &Value)
{
    m_directoryList.Clear();
    ParseDirectories(m_directoryList, Value);
    // A re-read that starts before the event loop gets here (another write,
    // or another SetDirectoryAsync) reads these directories already.
    const quint64 generation = m_refreshGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_refreshGeneration)
            UpdateFileList();
    });
}

void TFileList::SetDirectoryList(const QStringList &Directories)
{
    m_directoryList.Clear();
    for (QString dir : Directories) {
        if (dir.isEmpty())
            continue;
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        m_directoryList.Add(dir);
    }
    UpdateFileList();
}

void TFileList::SetFileTypes(TFileTypes Value)
{
    if (Value == m_fileTypes)
        return;
    m_fileTypes = Value;
    UpdateFileList();
}

void TFileList::SetDisplayDirectory(bool Value)
{
    if (Value == m_displayDirectory)
        return;
    m_displayDirectory = Value;
    UpdateFileList();
}

void TFileList::SetDisplayParentDir(bool Value)
{
    if (Value == m_displayParentDir)
        return;
    m_displayParentDir = Value;
    // Without folder rows there is no ".." row to add or remove.
    if (m_displayDirectory)
        UpdateFileList();
}

QString TFileList::Mask() const
{
    return m_maskList.join(QLatin1Char(';'));
}

void TFileList::SetMask(const QString &Value)
{
    ParseMask(Value, m_maskList, /*ExpandWords=*/true, /*CaseSensitive=*/false);
    UpdateFileList();
}

void TFileList::SetViewColumns(TFileInfos Value)
{
    if (Value == m_viewColumns)
        return;
    m_viewColumns = Value;
    // Outside the details view nothing shows the columns: the set is only
    // stored, and the next re-read brings columns and rows to it together.
    if (ViewStyle() == vsReport) {
        BuildColumns();
        UpdateFileList();
    }
}

TViewStyle TFileList::ViewStyle() const
{
    // A re-read shows the icon view while it works; callers see the style that
    // comes back when it ends.
    return m_refreshDepth > 0 ? m_savedViewStyle : TFileListView::ViewStyle();
}

void TFileList::SetViewStyle(TViewStyle Style)
{
    // Columns chosen outside the details view were only stored: coming back
    // to it, the columns are built for them and the rows read again with
    // their texts, so each text stands under its own header.
    const bool columnsOutOfDate = Style == vsReport && m_columnsBuilt && m_builtColumns != m_viewColumns;
    // A style chosen while a re-read is running takes effect when it ends,
    // instead of being overwritten by the style the re-read restores.
    if (m_refreshDepth > 0)
        m_savedViewStyle = Style;
    else
        TFileListView::SetViewStyle(Style);
    if (columnsOutOfDate)
        UpdateFileList();
}

void TFileList::SetColumnCaption(TFileInfo Info, const QString &Caption)
{
    if (Info >= fiAll)
        return;
    if (m_columnTable.ColumnDefs[Info].Caption != Caption)
        m_columnTable.ColumnDefs[Info].Caption = Caption;
}

// --- Columns --------------------------------------------------------------

namespace {

// Wide texts of the kind column `info` shows, in the formats the rows use:
// a ten-digit size, a date and time with two-digit parts late in the day in
// every month (month names differ in width), every attribute letter, a made
// short name. None where the texts are too varied (names, types, paths) for
// a few to stand for them.
QStringList SampleColumnTexts(TFileInfo info)
{
    switch (info) {
    case fiSize:
        return {FormatFileSize(9'999'999'999ULL, 0)};
    case fiModified:
    case fiCreated:
    case fiLastAccess: {
        QStringList texts;
        for (int month = 1; month <= 12; ++month) {
            platform::FileTime time;
            time.seconds = QDateTime(QDate(2026, month, 28), QTime(22, 58)).toSecsSinceEpoch();
            time.isSet = true;
            texts << FormatFileTime(time);
        }
        return texts;
    }
    case fiAttributes:
        return {FormatAttributes(platform::FileAttributeDirectory | platform::FileAttributeArchive |
                                 platform::FileAttributeReadOnly | platform::FileAttributeSystem |
                                 platform::FileAttributeHidden | platform::FileAttributeTemporary)};
    case fiDosName:
        return {QStringLiteral("MMMM~3F2.MMM")};
    case fiDosExt:
        return {QStringLiteral(".MMM")};
    default:
        return {};
    }
}

} // namespace

int TFileList::FittingColumnWidth(TFileInfo info, const TColumnDef &def) const
{
    // The widths of the column table are for a small font; scaled by the
    // font's digit width they fit most fonts, but not every locale's date
    // format or caption: a column starts wide enough for its caption (with
    // the header's margins and sort arrow) and its sample text (with a
    // cell's margins) in the details view's own font.
    const platform::DetailsView *view = ReportView();
    const QHeaderView *header = view->header();
    const QStyle *style = view->style();
    const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int pixels = header->fontMetrics().horizontalAdvance(def.Caption) + 3 * headerMargin
        + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int cellMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (const QString &sample : SampleColumnTexts(info))
        pixels = std::max(pixels, view->fontMetrics().horizontalAdvance(sample) + 2 * cellMargin + 2);
    const int units = int(std::ceil(pixels / ColumnWidthScale()));
    return std::max(def.Width, units);
}

void TFileList::BuildColumns()
{
    ClearColumns();
    // Name and Size always exist, at positions 0 and 1, so that sub-item 0 is
    // always the size text; hidden, they are only narrowed to nothing.
    for (TFileInfo info : {fiName, fiSize}) {
        TColumnDef &def = m_columnTable.ColumnDefs[info];
        def.ListIndex = int(info);
        AddColumn(def.Caption, IsColumnShown(m_viewColumns, info) ? FittingColumnWidth(info, def) : 0, def.Alignment);
        m_columnTable.ListColumnInfo[size_t(info)] = info;
    }
    int next = 2;
    for (int i = fiType; i < fiAll; ++i) {
        const auto info = TFileInfo(i);
        TColumnDef &def = m_columnTable.ColumnDefs[info];
        if (!IsColumnShown(m_viewColumns, info)) {
            def.ListIndex = -1;
            continue;
        }
        AddColumn(def.Caption, FittingColumnWidth(info, def), def.Alignment);
        def.ListIndex = next;
        m_columnTable.ListColumnInfo[size_t(next)] = info;
        ++next;
    }
    m_builtColumns = m_viewColumns;
    m_columnsBuilt = true;
    ShowSortIndicator();
}

void TFileList::SetSortIndicator(bool Value)
{
    m_sortIndicator = Value;
    ShowSortIndicator();
}

bool TFileList::SortIsDescending() const
{
    return m_columnTable.SortDescending;
}

void TFileList::ShowSortIndicator()
{
    // The arrow says which way the rows run on screen: the time columns run
    // newest first while the direction is not reversed.
    const int position = m_columnTable.ColumnDefs[m_sortColumn].ListIndex;
    if (!m_sortIndicator || !m_columnsBuilt || position < 0) {
        SetHeaderSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    const bool timeColumn = m_sortColumn == fiModified || m_sortColumn == fiCreated || m_sortColumn == fiLastAccess;
    const bool reversed = SortIsDescending() != timeColumn;
    SetHeaderSortIndicator(position, reversed ? Qt::DescendingOrder : Qt::AscendingOrder);
}

TFileInfos TFileList::RowColumns() const
{
    // Rows carry the texts of the columns on screen, so that sub-item k-1 is
    // always the text of column k. Before the first build that is the set.
    return m_columnsBuilt ? m_builtColumns : m_viewColumns;
}

// --- Re-read --------------------------------------------------------------

void TFileList::Refresh()
{
    const ViewState state = SaveViewState();
    const quint64 generation = m_refreshGeneration + 1;
    UpdateFileList();
    // A re-read started meanwhile (another folder chosen) owns the rows.
    if (m_refreshGeneration == generation && m_refreshDepth == 0)
        RestoreViewState(state);
}

void TFileList::UpdateFileList()
{
    const quint64 generation = ++m_refreshGeneration;
    const bool outermost = m_refreshDepth == 0;
    // A re-read this one interrupts may be waiting for entries: it wakes,
    // once this one is over, to find that it was overtaken.
    if (m_entryWait)
        m_entryWait->exit(WakeForEntries);

    if (outermost)
        m_savedViewStyle = TFileListView::ViewStyle();
    ++m_refreshDepth;
    const int oldRows = Items()->count();
    Items()->clear();
    // The last listing's rows go before the new ones come (2-3 ms of
    // processor time for 100,000 rows; a larger list a step's length, and
    // the event loop frees the rest while the new rows take its rows'
    // places): otherwise a listing faster than the event loop's turns grows
    // beside them. Counted in rows, not time, up to the larger lists: on a
    // busy machine the thread may lose its core in the middle, and a clock's
    // deadline would then leave most of them to grow beside.
    Items()->freeDiscarded(oldRows <= FreeOldRowsAtOnce ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                        : QDeadlineTimer(FreeOldRowsMs));
    // Rows are told to the views in runs while the directories are read, so
    // a long listing shows what it has found so far.
    Items()->beginAppending();
    m_sincePublish.start();
    m_publishInterval = FirstPublishMs;
    // Columns chosen outside the details view come into force with the rows
    // that are read for them.
    if (m_columnsBuilt && m_builtColumns != m_viewColumns)
        BuildColumns();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // Runs also when a row maker throws. A list deleted while the re-read
    // let the event loop run (its window closed, its parent deleted) is not
    // touched again: only the cursor, which is the application's, goes back.
    bool sorted = false;
    const QPointer<TFileList> alive(this);
    const auto endSteps = qScopeGuard([this, generation, &sorted, &alive] {
        if (!alive) {
            QGuiApplication::restoreOverrideCursor();
            return;
        }
        // A re-read that a newer one interrupted leaves the rows to it: they
        // are the newer listing's, already sorted.
        if (generation == m_refreshGeneration) {
            m_lister->cancel();
            if (!sorted)
                SortRows();
        }
        Items()->endAppending();
        if (--m_refreshDepth == 0) {
            TFileListView::SetViewStyle(m_savedViewStyle);
            // Changes seen while the rows were read, applied now.
            QTimer::singleShot(0, this, [this] {
                if (m_refreshDepth == 0 && !m_applyTimer->isActive()
                    && (!m_changesToApply.empty() || m_follower->hasChanges()))
                    ApplyChangeSlice();
            });
        }
        QGuiApplication::restoreOverrideCursor();
        // Only a re-read that ran to its end with its rows (sorted is set
        // after the last step; an exception never gets there).
        if (sorted && generation == m_refreshGeneration)
            emit listingFinished();
    });

    // Changes on disk seen meanwhile are applied once the re-read has ended;
    // those seen before are in the rows it reads.
    DropFollowedChanges();
    // A copy: a handler that runs while this re-read yields may rewrite the list.
    const QStringList directories = m_directoryList.Entries();
    // Watched from before the directories are read, so that nothing that
    // changes while they are read goes unseen.
    if (m_liveUpdates)
        WatchDirectories(directories);
    if (!ReadDirectories(directories, generation))
        return; // a newer re-read took over, or the program is ending
    // A large listing gives back what the last listing's rows and the
    // attribute memo left free before its sort takes its scratch, and the
    // scratch after it: the list's highest memory stays its own.
    const bool large = Items()->count() > SortAtOnceRows;
    if (large) {
        Items()->squeeze();
        platform::releaseFreeMemory();
    }
    sorted = SortRowsInSteps(generation);
    if (sorted && large)
        platform::releaseFreeMemory();
}

bool TFileList::ReadDirectories(const QStringList &directories, quint64 generation)
{
    if (directories.isEmpty())
        return true;
    QList<QByteArray> paths;
    paths.reserve(directories.size());
    for (const QString &dir : directories)
        paths.append(platform::encodePath(dir));
    // Short names are shown by two columns and handed to OnFileAdd; without
    // either, making one per entry is wasted work.
    const TFileInfos columns = RowColumns();
    platform::DirectoryLister::Options options;
    options.shortNames = OnFileAdd || IsColumnShown(columns, fiDosName) || IsColumnShown(columns, fiDosExt);
    options.nameType = platform::entryNameType; // the workers type the names
    // With live updates, the directories are read once their watches are in
    // place, so that no change made meanwhile goes unseen.
    while (m_liveUpdates && !m_follower->isReady()) {
        if (!WaitForEntries(generation))
            return false;
    }
    m_lister->start(paths, options);

    platform::ListedBatch batch;
    for (;;) {
        while (m_lister->takeBatch(batch)) {
            const QString &dir = directories.at(batch.directory);
            if (!ScanEntries(dir, batch.entries, generation))
                return false;
            // After every directory the event loop always runs.
            if (batch.directoryEnd && !YieldToEventLoop(generation, /*always=*/true))
                return false;
        }
        if (m_lister->isFinished())
            return true;
        if (!WaitForEntries(generation))
            return false;
    }
}

bool TFileList::WaitForEntries(quint64 generation)
{
    QEventLoop wait;
    // The rows found so far show when they are due, also while the wait goes
    // on (a slow mount may take seconds for its next entries).
    QTimer publish;
    publish.setSingleShot(true);
    const auto schedulePublish = [this, &publish] {
        if (m_refreshDepth > 0 && m_sincePublish.isValid())
            publish.start(int(std::clamp<qint64>(m_publishInterval - m_sincePublish.elapsed(), 0, LastPublishMs)));
    };
    connect(&publish, &QTimer::timeout, this, [this, &schedulePublish] {
        PublishRowsIfDue();
        schedulePublish();
    });
    PublishRowsIfDue();
    schedulePublish();
    QEventLoop *const outer = std::exchange(m_entryWait, &wait);
    const QPointer<TFileList> alive(this);
    // Wakes with WakeForEntries when the lister has news (a batch, or the
    // end), a newer re-read started (see UpdateFileList) or the list is
    // being deleted, and with another code at the program's end
    // (QCoreApplication::exit ends every event loop, and any later one at
    // once).
    const int wake = wait.exec();
    if (!alive)
        return false; // deleted meanwhile: nothing of it may be touched
    m_entryWait = outer;
    if (generation != m_refreshGeneration)
        return false;
    if (wake != WakeForEntries) {
        // Nobody wants the listing any more: the program is ending.
        m_lister->cancel();
        return false;
    }
    return true;
}

bool TFileList::IsListed(const platform::FindData &entry, const QString &name, const QStringList &masks,
                         bool everyName)
{
    if (!MatchAttributes(entry.attributes, m_fileTypes) || !AcceptedByFileFilter(entry))
        return false;
    if (entry.isDirectory()) {
        const bool isSelf = entry.name == ".";
        const bool isParent = entry.name == "..";
        return !isSelf && m_displayDirectory && (!isParent || m_displayParentDir);
    }
    if (everyName)
        return true;
    // The name as it is: MatchPatterns folds its case. (Upper-casing it
    // first would turn "ß" into "SS", and a file would no longer match a
    // mask that is its own name.)
    return MatchPatterns(name, masks, /*ExactMatch=*/true, /*CaseSensitive=*/false);
}

TListItem *TFileList::MakeRow(const QString &Dir, const platform::FindData &entry, const QString &name, int nameType)
{
    // A folder row gets its caption after its details, as the row maker
    // gives every folder the same placeholder; a file row keeps the display
    // name the base row maker gives it, made from the name alone (not the
    // path Dir + name, which would cost a path per row) and the type the
    // worker found for the name.
    TListItem *item = entry.isDirectory() ? AddFolder(Dir + name) : AddFileNamed(name, nameType);
    item->setPath(Dir, name);
    if (m_liveUpdates)
        Items()->setEntryFileId(item, entry.fileId); // how its rename is known
    FillRowDetails(item, Dir, entry, nameType);
    return item;
}

bool TFileList::ScanEntries(const QString &Dir, std::vector<platform::ListedEntry> &entries, quint64 generation)
{
    const QStringList masks = m_maskList; // stays valid if a handler rewrites the mask
    const bool everyName = TakesEveryName(masks); // no name needs matching
    // A handler that runs an event loop of its own may see the list deleted.
    const QPointer<TFileList> alive(this);
    // The rows' time texts look at the time zone once, not once a text.
    const FileTimeRun timeRun;
    for (platform::ListedEntry &listed : entries) {
        const platform::FindData &entry = listed.data;
        m_decodedNameBytes = entry.name;
        m_decodedName = std::move(listed.decodedName);
        // A copy: an OnFileAdd handler may decode other names before the
        // caption is set.
        const QString name = m_decodedName;
        if (IsListed(entry, name, masks, everyName)) {
            TListItem *item = MakeRow(Dir, entry, name, listed.nameType);
            if (!alive || generation != m_refreshGeneration)
                return false; // a handler started a newer listing; this row is gone
            if (entry.isDirectory())
                item->setCaption(platform::displayText(name));
        }
        if (!YieldToEventLoop(generation, /*always=*/false))
            return false;
    }
    return true;
}

// --- Live updates ---------------------------------------------------------

void TFileList::SetLiveUpdates(bool Value)
{
    if (Value == m_liveUpdates)
        return;
    m_liveUpdates = Value;
    Items()->setEntryIndexed(Value);
    if (!Value) {
        m_follower->stop();
        m_changesToApply.clear();
        m_applyTimer->stop();
        return;
    }
    if (m_refreshDepth == 0)
        WatchDirectories(m_directoryList.Entries());
}

void TFileList::WatchDirectories(const QStringList &directories)
{
    QList<QByteArray> paths;
    for (const QString &dir : directories)
        paths.append(platform::encodePath(dir));
    if (paths == m_follower->directories())
        return; // what changed meanwhile is still to be applied
    m_changesToApply.clear();
    m_watchedDirectories = directories;
    m_follower->follow(paths, UpdateOptions());
}

platform::DirectoryLister::Options TFileList::UpdateOptions() const
{
    platform::DirectoryLister::Options options;
    const TFileInfos columns = RowColumns();
    options.shortNames = OnFileAdd || IsColumnShown(columns, fiDosName) || IsColumnShown(columns, fiDosExt);
    options.nameType = platform::entryNameType;
    return options;
}

void TFileList::TakeFollowedChanges()
{
    // While earlier changes wait for their slices, newer ones stay with the
    // follower, which joins those of a folder: a name changed many times in
    // a storm is applied once, with its last state. Taken at once otherwise,
    // and applied in slices once no re-read runs: a re-read's rows are older
    // than the changes seen while it runs.
    if (!m_changesToApply.empty())
        return;
    EntryChanges changes;
    while (m_follower->takeChanges(changes.followed)) {
        const platform::FollowedChanges &followed = changes.followed;
        if (followed.described.empty() && followed.gone.isEmpty() && !followed.complete)
            continue;
        m_changesToApply.push_back(std::exchange(changes, EntryChanges()));
    }
    // A single change shows at once; a storm goes on in later slices, one
    // a turn.
    if (m_changesToApply.empty() || m_applying || m_applyTimer->isActive())
        return;
    if (m_sinceSlice.isValid() && m_sinceSlice.elapsed() < StormGapMs)
        m_applyTimer->start();
    else
        ApplyChangeSlice();
}

void TFileList::DropFollowedChanges()
{
    m_changesToApply.clear();
    m_applyTimer->stop();
    platform::FollowedChanges seenBefore;
    while (m_follower->takeChanges(seenBefore)) {
    }
}

void TFileList::ApplyChangeSlice()
{
    if (m_refreshDepth > 0 || m_applying)
        return; // the re-read's rows are the disk's; what it missed comes after it
    m_applying = true;
    const auto done = qScopeGuard([this] {
        m_applying = false;
        m_sinceSlice.start();
    });
    const QDeadlineTimer slice(ApplySliceMs);
    const quint64 generation = m_refreshGeneration;
    for (;;) {
        if (m_changesToApply.empty()) {
            TakeFollowedChanges(); // (queued only: this is the slice)
            if (m_changesToApply.empty())
                break;
        }
        EntryChanges &changes = m_changesToApply.front();
        const int directory = changes.followed.directory;
        if (directory < 0 || directory >= m_watchedDirectories.size()
            || m_directoryList.Entries() != m_watchedDirectories) {
            m_changesToApply.pop_front();
            continue;
        }
        // Steps of about a millisecond whatever a change costs, so that the
        // slice ends close to its deadline; working changes out, taking gone
        // rows away and applying described entries cost differently (a row
        // made and placed costs many times a row taken away), so each has
        // steps of its own.
        int &perStep = !changes.prepared                                 ? m_preparedPerStep
                       : changes.nextGone < changes.followed.gone.size() ? m_gonePerStep
                                                                         : m_changesPerStep;
        QElapsedTimer step;
        step.start();
        int done = 0;
        if (!ApplyEntryChanges(changes, perStep, done) || generation != m_refreshGeneration)
            return; // a handler read the list again: these changes are in its rows
        // From the entries the step did: a step that found little left to
        // do says nothing of what a full one costs.
        if (done > 0) {
            const qint64 spent = std::max<qint64>(step.nsecsElapsed(), 1);
            const qint64 fitting = qint64(done) * StepNs / spent;
            perStep = int(std::clamp<qint64>((perStep + fitting) / 2, 1, 1024));
        }
        if (changes.prepared && changes.nextGone >= changes.followed.gone.size()
            && changes.nextDescribed >= qsizetype(changes.followed.described.size()))
            m_changesToApply.pop_front();
        if (slice.hasExpired())
            break;
    }
    if (!m_changesToApply.empty() || m_follower->hasChanges())
        m_applyTimer->start();
}

bool TFileList::PrepareEntryChanges(EntryChanges &changes, int limit, int &done)
{
    done = 0;
    const platform::FollowedChanges &followed = changes.followed;
    const QString &dir = m_watchedDirectories.at(followed.directory);
    if (followed.complete && !changes.goneListed) {
        // Every row of the directory whose entry was not described goes, in
        // the same pass as the others. One look at the directory's rows.
        changes.goneListed = true;
        QSet<QString> present;
        present.reserve(qsizetype(followed.described.size()));
        for (const platform::ListedEntry &listed : followed.described)
            present.insert(listed.decodedName);
        for (const TListItem *row : Items()->rowsOfDirectory(dir)) {
            const QString name = Items()->entryName(row);
            if (!present.contains(name))
                changes.followed.gone.append(platform::encodePath(name));
        }
        return false;
    }
    // An entry that went under one name and came under another in the same
    // changes, with the same file number, was renamed: its row takes the new
    // name and keeps its selection. The gone names' rows first, then the
    // described entries, each in steps.
    int taken = 0;
    for (; taken < limit && changes.nextGoneLookedAt < followed.gone.size(); ++taken) {
        const QByteArray &name = followed.gone.at(changes.nextGoneLookedAt++);
        for (const TListItem *row : Items()->rowsOfEntry(dir, platform::decodePath(name))) {
            if (const quint64 id = Items()->entryFileId(row))
                changes.goneByFileId.insert(id, name);
        }
    }
    done = taken;
    if (changes.nextGoneLookedAt < followed.gone.size())
        return false;
    if (!changes.goneByFileId.isEmpty()) {
        for (; taken < limit && changes.nextDescribedLookedAt < qsizetype(followed.described.size()); ++taken) {
            const platform::ListedEntry &listed = followed.described[size_t(changes.nextDescribedLookedAt++)];
            const auto old = changes.goneByFileId.constFind(listed.data.fileId);
            if (listed.data.fileId == 0 || old == changes.goneByFileId.constEnd()
                || !Items()->rowsOfEntry(dir, listed.decodedName).isEmpty())
                continue;
            changes.renamedFrom.insert(listed.data.name, *old);
            changes.renamedOld.insert(*old);
            changes.goneByFileId.erase(old);
        }
        done = taken;
        if (changes.nextDescribedLookedAt < qsizetype(followed.described.size()))
            return false;
    }
    changes.prepared = true;
    changes.goneByFileId = {};
    return true;
}

int TFileList::CompareRows(const TListItem *a, const TListItem *b) const
{
    return CompareItems(a, b, m_columnTable.ColumnDefs[m_sortColumn].ListIndex, m_columnTable,
                        m_naturalNameOrder ? noNatural : noText);
}

TFileList::RowOrder TFileList::CurrentRowOrder() const
{
    return RowOrder{m_columnTable.ColumnDefs[m_sortColumn].ListIndex, m_columnTable.SortDescending,
                    m_naturalNameOrder, Items()->orderChanges(), Items()->count()};
}

bool TFileList::RowsInOrder() const
{
    return m_rowsOrderedFor == CurrentRowOrder();
}

void TFileList::NoteRowsInOrder()
{
    m_rowsOrderedFor = CurrentRowOrder();
}

bool TFileList::ApplyEntryChanges(EntryChanges &changes, int limit, int &done)
{
    done = 0;
    const quint64 generation = m_refreshGeneration;
    if (!changes.prepared) {
        PrepareEntryChanges(changes, limit, done);
        return true; // a step of its own
    }
    const platform::FollowedChanges &followed = changes.followed;
    const QString dir = m_watchedDirectories.at(followed.directory);
    const QStringList masks = m_maskList;
    const bool everyName = TakesEveryName(masks);
    // Sorted rows stay sorted: each changed or new row is placed by a binary
    // search. Rows in another order are sorted once, after the changes.
    const bool ordered = RowsInOrder();

    QList<TListItem *> leaving;
    std::vector<TListItem *> refilled;
    std::vector<const platform::ListedEntry *> arriving;
    int taken = 0;
    for (; taken < limit && changes.nextGone < followed.gone.size(); ++taken) {
        const QByteArray &name = followed.gone.at(changes.nextGone++);
        if (!changes.renamedOld.contains(name)) // (its row goes on under the new name)
            leaving += Items()->rowsOfEntry(dir, platform::decodePath(name));
    }
    if (taken > 0)
        limit = 0; // described entries in a step of their own
    for (; taken < limit && changes.nextDescribed < qsizetype(followed.described.size()); ++taken) {
        const platform::ListedEntry &listed = followed.described[size_t(changes.nextDescribed++)];
        const QString &name = listed.decodedName;
        QList<TListItem *> rows = Items()->rowsOfEntry(dir, name);
        const auto renamed = changes.renamedFrom.constFind(listed.data.name);
        if (renamed != changes.renamedFrom.constEnd()) {
            const QList<TListItem *> before = Items()->rowsOfEntry(dir, platform::decodePath(*renamed));
            if (rows.isEmpty())
                rows = before; // the renamed entry's rows, under its new name
            else
                leaving += before;
        }
        m_decodedNameBytes = listed.data.name;
        m_decodedName = name;
        if (!IsListed(listed.data, name, masks, everyName)) {
            leaving += rows; // gone from the list's view: filtered out now
            continue;
        }
        bool kept = false;
        for (TListItem *row : std::as_const(rows)) {
            // The same kind of entry: its row takes the new details in
            // place, keeping its selection.
            if (row->imageIndex() >= 0 && listed.data.isDirectory() == row->subItem(0).isEmpty()) {
                RefillRow(row, dir, listed);
                if (generation != m_refreshGeneration)
                    return false;
                refilled.push_back(row);
                kept = true;
            } else {
                leaving += row;
            }
        }
        if (!kept)
            arriving.push_back(&listed);
    }

    done = taken;
    Items()->remove(leaving);
    if (ordered) {
        NoteRowsInOrder();
        RowPlacement placement(*Items(), [this](const TListItem *a, const TListItem *b) { return CompareRows(a, b); });
        for (const TListItem *row : refilled)
            placement.addUnplaced(row);
        for (TListItem *row : refilled)
            placement.place(row);
        NoteRowsInOrder();
    }
    for (const platform::ListedEntry *listed : arriving) {
        if (!InsertChangedEntry(dir, *listed, generation))
            return false;
    }
    if (!ordered && (!leaving.isEmpty() || !refilled.empty() || !arriving.empty()))
        SortRows();
    return true;
}

void TFileList::RefillRow(TListItem *row, const QString &dir, const platform::ListedEntry &listed)
{
    const platform::FindData &entry = listed.data;
    const QString &name = listed.decodedName;
    const platform::ShellFileInfo shell = entry.isDirectory() ? platform::FolderShellInfo()
                                                              : platform::fileTypeShellInfo(name, listed.nameType);
    row->setImageIndex(shell.iconIndex);
    row->setCaption(entry.isDirectory() ? platform::displayText(name) : shell.displayName);
    row->setPath(dir, name);
    Items()->setEntryFileId(row, entry.fileId);
    row->clearSubItems();
    FillRowDetails(row, dir, entry, listed.nameType);
}

bool TFileList::InsertChangedEntry(const QString &dir, const platform::ListedEntry &listed, quint64 generation)
{
    // The row is made complete outside the list and goes in at its place, so
    // the views hear of one new row; OnFileAdd sees it in the list.
    const platform::FindData &entry = listed.data;
    const QString &name = listed.decodedName;
    const bool ordered = RowsInOrder();
    TListItem *item = Items()->create();
    if (entry.isDirectory()) {
        item->setCaption(platform::displayText(name));
        item->setImageIndex(platform::FolderShellInfo().iconIndex);
    } else {
        const platform::ShellFileInfo shell = platform::fileTypeShellInfo(name, listed.nameType);
        item->setCaption(shell.displayName);
        item->setImageIndex(shell.iconIndex);
    }
    item->setPath(dir, name);
    Items()->setEntryFileId(item, entry.fileId);
    FillTexts(item, dir, entry, listed.nameType);
    RowPlacement placement(*Items(), [this](const TListItem *a, const TListItem *b) { return CompareRows(a, b); });
    Items()->insert(ordered ? placement.insertPosition(item) : Items()->count(), item);
    if (ordered)
        NoteRowsInOrder();
    if (OnFileAdd) {
        RaiseFileAdd(item, dir, entry);
        if (generation != m_refreshGeneration)
            return false;
        // The handler may have changed the row's texts.
        if (ordered && RowsInOrder()) {
            placement.place(item);
            NoteRowsInOrder();
        }
    }
    return true;
}

platform::FolderStatus TFileList::FolderStatus(int Index) const
{
    // Once read, what the follower learnt since (removed, not answering,
    // read again) says more than how the listing ended.
    const platform::FolderStatus listed = m_lister->status(Index);
    if (m_refreshDepth == 0 && m_liveUpdates && m_directoryList.Entries() == m_watchedDirectories) {
        const platform::FolderStatus followed = m_follower->status(Index);
        if (followed.state != platform::FolderState::Listed)
            return followed;
    }
    return listed;
}

bool TFileList::AcceptedByFileFilter(const platform::FindData &Entry)
{
    if (!FileFilter)
        return true;
    // A handler's exception goes no further than its call, as for every
    // handler: an entry the filter could not judge is left out.
    try {
        return FileFilter(DecodedName(Entry.name), Entry);
    } catch (...) {
        return false;
    }
}

bool TFileList::YieldToEventLoop(quint64 generation, bool always)
{
    bool due = always || !m_sinceYield.isValid();
    // The clock is read every few rows only: a row takes about a
    // microsecond, and reading the clock a sizeable share of that.
    if (!due && ++m_rowsSinceClock >= RowsBetweenClockReads) {
        m_rowsSinceClock = 0;
        due = m_sinceYield.elapsed() >= YieldIntervalMs;
    }
    if (due) {
        m_rowsSinceClock = 0;
        PublishRowsIfDue();
        const QPointer<TFileList> alive(this);
        QCoreApplication::processEvents();
        if (!alive)
            return false; // deleted meanwhile: nothing of it may be touched
        FileTimeRun::zoneMayHaveChanged(); // what ran may have set TZ
        m_sinceYield.start();
    }
    return generation == m_refreshGeneration;
}

void TFileList::PublishRowsIfDue()
{
    // The views hear of the new rows now and then, less often the more rows
    // there are, so that showing them stays a small share of the work.
    if (m_refreshDepth > 0 && m_sincePublish.isValid() && m_sincePublish.elapsed() >= m_publishInterval) {
        Items()->publishAppended();
        m_sincePublish.start();
        m_publishInterval = std::min(m_publishInterval * 2, LastPublishMs);
    }
}

void platform::detail::setFirstRowsShownAfter(qint64 ms)
{
    FirstPublishMs = ms;
}

// --- Rows -----------------------------------------------------------------

const QString &TFileList::DecodedName(const QByteArray &name)
{
    // The scan, the row maker and FillDetails all need the entry's name as a
    // string, one right after the other: decode it once.
    if (name != m_decodedNameBytes) {
        m_decodedNameBytes = name;
        m_decodedName = platform::decodePath(name);
    }
    return m_decodedName;
}

const QString &TFileList::DisplayedPath(const QString &path)
{
    // Every row of a directory shows the same path: make its text once, and
    // let the rows share it.
    if (path != m_displayedPathSource) {
        m_displayedPathSource = path;
        m_displayedPath = platform::displayText(path);
    }
    return m_displayedPath;
}

void TFileList::FillDetails(TListItem *Item, const QString &Path, const platform::FindData &FindData)
{
    FillRowDetails(Item, Path, FindData, -1);
}

void TFileList::FillRowDetails(TListItem *Item, const QString &Path, const platform::FindData &FindData, int NameType)
{
    FillTexts(Item, Path, FindData, NameType);
    if (OnFileAdd)
        RaiseFileAdd(Item, Path, FindData);
}

void TFileList::RaiseFileAdd(TListItem *Item, const QString &Path, const platform::FindData &FindData)
{
    // A handler's exception goes no further than its call, as for every
    // handler: the row stays, with its texts, and the listing goes on.
    try {
        OnFileAdd(this, Item, Path, FindData);
    } catch (...) {
    }
    FileTimeRun::zoneMayHaveChanged(); // the handler may have set TZ
}

void TFileList::FillTexts(TListItem *Item, const QString &Path, const platform::FindData &FindData, int NameType)
{
    const TFileInfos columns = RowColumns();
    const auto shown = [columns](TFileInfo info) { return IsColumnShown(columns, info); };

    Item->reserveSubItems(SubItemCount(columns));
    // Links, FIFOs, sockets and devices are drawn as the desktop draws them;
    // the row maker knew only the name.
    const int icon = platform::entryIconIndex(Item->imageIndex(), FindData);
    if (icon != Item->imageIndex())
        Item->setImageIndex(icon);
    StoreSortValues(Item, FindData);
    Item->appendSubItem(FormatFileSize(FindData.size, FindData.attributes));
    if (shown(fiType))
        Item->appendSubItem(NameType >= 0 ? platform::entryTypeNameOfType(QString(), NameType, FindData)
                                          : platform::entryTypeName(DecodedName(FindData.name), FindData));
    if (shown(fiModified))
        Item->appendSubItem(FormatFileTime(FindData.lastWriteTime));
    if (shown(fiCreated))
        Item->appendSubItem(FormatFileTime(FindData.creationTime));
    if (shown(fiLastAccess))
        Item->appendSubItem(FormatFileTime(FindData.lastAccessTime));
    if (shown(fiAttributes))
        Item->appendSubItem(FormatAttributes(FindData.attributes));
    if (shown(fiDosName) || shown(fiDosExt)) {
        const QString dosName = FindData.shortName.isEmpty()
                                    ? platform::displayText(DecodedName(FindData.name))
                                    : QString::fromLatin1(FindData.shortName);
        if (shown(fiDosName))
            Item->appendSubItem(dosName);
        if (shown(fiDosExt))
            Item->appendSubItem(DosExtension(dosName));
    }
    if (shown(fiPath))
        Item->appendSubItem(DisplayedPath(Path));
}

TListItem *TFileList::AddFile(const QString &Path)
{
    if (Path.isEmpty())
        return nullptr; // names no file
    // A bare or relative name is taken relative to the current directory, so
    // the row still knows the directory that holds it.
    const QString full = withoutExtraSlashes(
        QDir::isAbsolutePath(Path) ? Path : platform::withFinalSlash(platform::currentDirectory()) + Path);

    platform::FindData data;
    if (!platform::describePath(platform::encodePath(full), data))
        return nullptr;

    const quint64 generation = m_refreshGeneration;
    const QString dir = directoryPart(full);
    TListItem *item = data.isDirectory() ? AddFolder(full) : TFileListView::AddFile(full);
    item->setPath(dir, full.mid(dir.size()));
    if (m_liveUpdates)
        Items()->setEntryFileId(item, data.fileId);
    FillDetails(item, dir, data);
    if (generation != m_refreshGeneration)
        return nullptr; // a handler re-read the list: the row is gone
    // A folder row shows the folder's name, as rows of a listing do.
    if (data.isDirectory())
        item->setCaption(platform::displayText(DecodedName(data.name)));
    return item;
}

// --- Sorting --------------------------------------------------------------

void TFileList::SortRows()
{
    SortFileListRows(Items(), m_columnTable.ColumnDefs[m_sortColumn].ListIndex, m_columnTable,
                     m_naturalNameOrder ? noNatural : noText);
    NoteRowsInOrder();
}

bool TFileList::SortRowsInSteps(quint64 generation)
{
    for (;;) {
        const int param = m_columnTable.ColumnDefs[m_sortColumn].ListIndex;
        const bool descending = m_columnTable.SortDescending;
        const bool natural = m_naturalNameOrder;
        const int rows = Items()->count();
        const quint64 orderChanges = Items()->orderChanges();
        if (rows <= SortAtOnceRows) {
            SortRows();
            return true;
        }
        RowSortKeys keys(param, m_columnTable, natural ? noNatural : noText);
        std::optional<RowOrdering> ordering;
        bool known = false;
        bool changed = false;
        while (!known) {
            // A slice of the keys, or a step of the ordering that ends at
            // its deadline; then the event loop.
            if (keys.count() < rows) {
                keys.addRows(*Items(), std::min(rows, keys.count() + SortKeysPerStep));
            } else {
                if (!ordering)
                    ordering.emplace(keys);
                known = ordering->step(QDeadlineTimer(SortStepMs));
            }
            if (!YieldToEventLoop(generation, /*always=*/true))
                return false; // a newer re-read took over: its rows
            // A handler that sorted or deleted the rows left them as it
            // wants them: its state stands, as it would had it run after
            // the sort.
            if (Items()->orderChanges() != orderChanges)
                return true;
            // One that only asked for another order: begin again.
            changed = param != m_columnTable.ColumnDefs[m_sortColumn].ListIndex
                || descending != m_columnTable.SortDescending || natural != m_naturalNameOrder;
            if (changed)
                break;
        }
        if (changed)
            continue;

        std::vector<int> order = ordering->takeOrder();
        // The ordering's records go before the rows are put in order, which
        // takes a second row list for a moment.
        ordering.reset();
        // Rows a handler added meanwhile (AddFile) stay after the sorted
        // ones, unsorted, as AddFile leaves them.
        for (int row = rows; row < Items()->count(); ++row)
            order.push_back(row);
        // The rows go into their order at once; learning their new positions
        // (a write to every row, all over the heap) takes steps, during
        // which the views are told to wait for the rows in their new order.
        BeginUpdate();
        const QPointer<TFileList> alive(this);
        const auto endUpdate = qScopeGuard([this, &alive] {
            if (alive)
                EndUpdate();
        });
        bool numbered = Items()->reorderRowsInSteps(order, QDeadlineTimer(SortStepMs));
        // (The first steps check the order and put it in force: a change
        // of order seen after a step of its own is a handler's.)
        quint64 ordered = Items()->orderChanges();
        while (!numbered) {
            if (!YieldToEventLoop(generation, /*always=*/true))
                return false;
            if (Items()->orderChanges() != ordered)
                return true; // a handler sorted the rows itself: its order stands
            numbered = Items()->reorderRowsInSteps(order, QDeadlineTimer(SortStepMs));
            ordered = Items()->orderChanges();
        }
        NoteRowsInOrder();
        return true;
    }
}

void TFileList::SetSortColumn(TFileInfo Value)
{
    if (Value >= fiAll || !IsColumnShown(m_viewColumns, Value))
        return;
    if (Value == m_sortColumn)
        m_columnTable.SortDescending = !m_columnTable.SortDescending;
    else
        m_sortColumn = Value; // another column keeps the current direction
    ShowSortIndicator();
    if (ViewStyle() == vsReport)
        SortRows();
    emit sortChanged();
}

void TFileList::SetSortColumnProperty(FileListColumns::Column Value)
{
    if (TFileInfo(Value) != m_sortColumn)
        SetSortColumn(TFileInfo(Value));
}

void TFileList::ColClick(int column)
{
    if (column >= 0 && column < ColumnCount() && column < NumOfFileInfoColumns)
        SetSortColumn(m_columnTable.ListColumnInfo[size_t(column)]);
    TFileListView::ColClick(column);
}

void TFileList::SetNaturalNameOrder(bool Value)
{
    if (Value == m_naturalNameOrder)
        return;
    m_naturalNameOrder = Value;
    if (ViewStyle() == vsReport)
        SortRows();
}
