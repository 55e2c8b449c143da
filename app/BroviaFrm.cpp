#include "BroviaFrm.h"

#include "About.h"
#include "DefaultApplication.h"
#include "ElidingLabel.h"
#include "Forms.h"
#include "LocationEntry.h"
#include "OptFrm.h"
#include "SeaFrm.h"
#include "ToolbarPictures.h"
#include "WorkerCall.h"

#include "components/DirTree.h"
#include "components/FilterComboBox.h"
#include "components/PathComboBox.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/widgets/TFileList.h"
#include "filelist/widgets/Beep.h"
#include "filelist/core/DirectoryCheck.h"
#include "filelist/core/FindData.h"
#include "filelist/core/PathCodec.h"
#include "filelist/core/SingleLineText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <cerrno>
#include <tuple>
#include <utility>

TBrovia *Brovia = nullptr;

const QString TBrovia::MaskFilter = QStringLiteral(
    "All files (*.*)|*.*|Pascal Sources (*.PAS)|*.PAS|Delphi Projects (*.DPR)|*.DPR|"
    "Delphi Sources (*.DPR,*.PAS)|*.DPR;*.PAS|Delphi Compiled Unit (*.DCU)|*.DCU|"
    "Delphi Forms (*.DFM)|*.DFM|Text Files (*.TXT)|*.TXT");

namespace {

// Width the left pane starts with.
constexpr int InitialTreeWidth = 169;

// The Italian captions of the detail columns; the short extension keeps its
// own caption.
const std::array<std::pair<TFileInfo, const char *>, 9> ColumnCaptions{{
    {fiName, "Nome"},
    {fiSize, "Dimensioni"},
    {fiType, "Tipo"},
    {fiModified, "Modificato"},
    {fiCreated, "Creato"},
    {fiLastAccess, "Ultimo accesso"},
    {fiAttributes, "Attributi"},
    {fiDosName, "Nome Dos"},
    {fiPath, "Cartella"},
}};

QToolButton *makeViewButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

// A separator of a toolbar, named like the other controls.
QAction *addNamedSeparator(QToolBar *toolbar, const char *name)
{
    QAction *separator = toolbar->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

// Ticks each box whose member `set` holds and unticks the others.
template <typename Boxes, typename Set>
void tickBoxes(const Boxes &boxes, const Set &set)
{
    for (const auto &[box, member] : boxes)
        box->setChecked(set.contains(member));
}

// The set of the members whose boxes are ticked.
template <typename Set, typename Boxes>
Set tickedMembers(const Boxes &boxes)
{
    Set set;
    for (const auto &[box, member] : boxes)
        if (box->isChecked())
            set.insert(member);
    return set;
}

// Counts the re-reads whose rows the status line does not follow while one
// runs (it may let the event loop run for long).
class QuietRereads
{
public:
    explicit QuietRereads(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~QuietRereads() { --m_depth; }
    QuietRereads(const QuietRereads &) = delete;
    QuietRereads &operator=(const QuietRereads &) = delete;

private:
    int &m_depth;
};

// The folder above `folder` (ending in "/"); "/" for "/".
QString folderAbove(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

// How often the count of a listing under way is shown anew.
constexpr int ReadingTickMs = 250;

} // namespace

// While a re-read the window started runs, the status line says that the
// folder is being read, names it from the start and shows the count so far.
class TBrovia::ReadingScope
{
public:
    explicit ReadingScope(TBrovia *window)
        : m_window(window)
    {
        ++m_window->m_readingDepth;
        // Runs inside the re-read, which lets the event loop run: by then
        // the list holds the new folder.
        QTimer::singleShot(0, m_window, [window = m_window] {
            if (window->m_quietRereads == 0)
                window->UpdateStatus();
        });
    }
    ~ReadingScope() { --m_window->m_readingDepth; }
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;

private:
    TBrovia *m_window;
};

TBrovia::TBrovia(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    m_worker = new WorkerCall(this);
    m_readingTicker = new QTimer(this);
    m_readingTicker->setInterval(ReadingTickMs);
    createToolbarControls();
    createStatusPanel();
    createLocationEntry();

    N3 = View1->insertSeparator(ItemDisplayDirectory);
    N3->setObjectName(QStringLiteral("N3"));
    N2 = View1->insertSeparator(ItemSetAttributes);
    N2->setObjectName(QStringLiteral("N2"));

    // The tree keeps its width when the window grows; the list takes the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({InitialTreeWidth, width() - InitialTreeWidth});

    createKeyItems();
    connectHandlers();
    Loaded();
}

TBrovia::~TBrovia() = default;

void TBrovia::createToolbarControls()
{
    PathComboBox1 = new components::PathComboBox(Toolbar971);
    PathComboBox1->setObjectName(QStringLiteral("PathComboBox1"));
    PathComboBox1->setToolTip(tr("Quick path select"));
    PathComboBox1->setMinimumWidth(190);
    Toolbar971->addWidget(PathComboBox1);
    ToolbarSep973 = addNamedSeparator(Toolbar971, "ToolbarSep973");
    BtnCdUp = new QToolButton(Toolbar971);
    BtnCdUp->setObjectName(QStringLiteral("BtnCdUp"));
    BtnCdUp->setAutoRaise(true);
    BtnCdUp->setToolTip(tr("Up one level"));
    Toolbar971->addWidget(BtnCdUp);
    BtnBack = new QToolButton(Toolbar971);
    BtnBack->setObjectName(QStringLiteral("BtnBack"));
    BtnBack->setAutoRaise(true);
    BtnBack->setToolTip(tr("Back"));
    Toolbar971->addWidget(BtnBack);
    BtnForward = new QToolButton(Toolbar971);
    BtnForward->setObjectName(QStringLiteral("BtnForward"));
    BtnForward->setAutoRaise(true);
    BtnForward->setToolTip(tr("Forward"));
    Toolbar971->addWidget(BtnForward);

    FilterComboBox1 = new components::FilterComboBox(tbViewStyle);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setToolTip(tr("Select file mask"));
    FilterComboBox1->setMinimumWidth(145);
    FilterComboBox1->SetFilter(MaskFilter);
    tbViewStyle->addWidget(FilterComboBox1);
    ToolbarSep971 = addNamedSeparator(tbViewStyle, "ToolbarSep971");
    BtnViewIcon = makeViewButton(tbViewStyle, "BtnViewIcon", tr("View Icons"));
    BtnViewSmallIcon = makeViewButton(tbViewStyle, "BtnViewSmallIcon", tr("View Small Icons"));
    BtnViewList = makeViewButton(tbViewStyle, "BtnViewList", tr("View List"));
    BtnViewReport = makeViewButton(tbViewStyle, "BtnViewReport", tr("View Details"));
    for (QToolButton *button : {BtnViewIcon, BtnViewSmallIcon, BtnViewList, BtnViewReport})
        tbViewStyle->addWidget(button);
    ToolbarSep972 = addNamedSeparator(tbViewStyle, "ToolbarSep972");
    cbDisplayDir = new QCheckBox(tr("Show Dir"), tbViewStyle);
    cbDisplayDir->setObjectName(QStringLiteral("cbDisplayDir"));
    cbDisplayDir->setToolTip(tr("List directories"));
    cbDisplayDir->setChecked(true);
    tbViewStyle->addWidget(cbDisplayDir);
    ToolbarSep974 = addNamedSeparator(tbViewStyle, "ToolbarSep974");
    cbDisplayParent = new QCheckBox(tr("Parent"), tbViewStyle);
    cbDisplayParent->setObjectName(QStringLiteral("cbDisplayParent"));
    cbDisplayParent->setToolTip(tr("Show the parent folder entry"));
    cbDisplayParent->setChecked(false);
    tbViewStyle->addWidget(cbDisplayParent);
    showToolbarPictures();
}

void TBrovia::showToolbarPictures()
{
    // Drawn in the window's own colours, so they read on a dark palette as
    // on a light one; drawn again when the palette changes.
    const std::array<std::pair<QToolButton *, ToolbarPictures::Picture>, 7> pictures{{
        {BtnCdUp, ToolbarPictures::GoUp},
        {BtnBack, ToolbarPictures::GoBack},
        {BtnForward, ToolbarPictures::GoForward},
        {BtnViewIcon, ToolbarPictures::ViewIcons},
        {BtnViewSmallIcon, ToolbarPictures::ViewSmallIcons},
        {BtnViewList, ToolbarPictures::ViewList},
        {BtnViewReport, ToolbarPictures::ViewDetails},
    }};
    for (const auto &[button, picture] : pictures)
        button->setIcon(ToolbarPictures::icon(picture, button->palette()));
}

void TBrovia::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && BtnCdUp)
        showToolbarPictures();
}

void TBrovia::createKeyItems()
{
    // Keys a file manager's user reaches for, each also in the menu.
    // Enter belongs to the list alone: in the path selector it commits the
    // path, in the dialogs it presses their buttons.
    ItemOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ItemOpen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FileList1->addAction(ItemOpen);
    ItemGoUp->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Up)});
    ItemRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    ItemExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ItemBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    ItemForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    ItemLocation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ItemShowHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // The mouse's back and forward buttons are seen wherever they are
    // pressed: the views (the list's, the tree) would take them as a plain
    // click, so their presses are looked at first; other widgets pass them
    // on to the window (mousePressEvent).
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>())
        view->viewport()->installEventFilter(this);

    N4 = View1->insertSeparator(ItemRefresh);
    N4->setObjectName(QStringLiteral("N4"));
    N5 = File1->insertSeparator(ItemExit);
    N5->setObjectName(QStringLiteral("N5"));
}

void TBrovia::createStatusPanel()
{
    // One panel spanning the whole bar; permanent, so that the bar's
    // temporary messages (menu hints) never hide it.
    // A long directory list is shortened in its middle instead of widening
    // the window or hiding the row count.
    m_statusPanel = new ElidingLabel(StatusBar1);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    StatusBar1->addPermanentWidget(m_statusPanel, 1);
}

void TBrovia::createLocationEntry()
{
    // In the header's frame, hidden until Ctrl+L: while it shows, the header
    // steps aside for it.
    EditLocation = new LocationEntry(PanelRightLabel);
    EditLocation->setObjectName(QStringLiteral("EditLocation"));
    EditLocation->setToolTip(tr("Type a folder's path and press Enter"));
    EditLocation->hide();
    LabelLocationError = new QLabel(PanelRightLabel);
    LabelLocationError->setObjectName(QStringLiteral("LabelLocationError"));
    LabelLocationError->hide();
    PanelRightLabel->layout()->addWidget(EditLocation);
    PanelRightLabel->layout()->addWidget(LabelLocationError);
    connect(EditLocation, &LocationEntry::accepted, this, &TBrovia::LocationEntered);
    connect(EditLocation, &LocationEntry::cancelled, this, &TBrovia::EndLocationEntry);
    connect(EditLocation, &QLineEdit::textEdited, LabelLocationError, &QLabel::hide);
}

void TBrovia::connectHandlers()
{
    connect(DirTree1, &components::DirTree::Change, this, &TBrovia::DirTree1Change);
    connect(PathComboBox1, &components::PathComboBox::Change, this, &TBrovia::PathComboBox1Change);
    connect(FilterComboBox1, &components::FilterComboBox::Change, this, &TBrovia::FilterComboBox1Change);

    // Each view style has a toolbar button and a menu item; both run the
    // button's handler.
    const std::array<std::tuple<QToolButton *, QAction *, void (TBrovia::*)()>, 4> viewControls{{
        {BtnViewIcon, ItemViewIcon, &TBrovia::BtnViewIconClick},
        {BtnViewSmallIcon, ItemViewSmallIcon, &TBrovia::BtnViewSmallIconClick},
        {BtnViewList, ItemViewList, &TBrovia::BtnViewListClick},
        {BtnViewReport, ItemViewReport, &TBrovia::BtnViewReportClick},
    }};
    for (const auto &[button, item, handler] : viewControls) {
        connect(button, &QToolButton::clicked, this, handler);
        connect(item, &QAction::triggered, this, handler);
    }

    connect(BtnCdUp, &QToolButton::clicked, this, &TBrovia::BtnCdUpClick);

    // "&Folders" and "&Parent folders" stand for the two check boxes: their
    // check marks always show the boxes' state, and choosing one toggles its
    // box and applies it like a click on the box.
    const std::array<std::tuple<QCheckBox *, QAction *, void (TBrovia::*)()>, 2> folderSwitches{{
        {cbDisplayDir, ItemDisplayDirectory, &TBrovia::DisplayDirClick},
        {cbDisplayParent, ItemDisplayParent, &TBrovia::DisplayParentClick},
    }};
    for (const auto &[box, item, handler] : folderSwitches) {
        connect(box, &QCheckBox::clicked, this, handler);
        connect(box, &QCheckBox::toggled, item, &QAction::setChecked);
        item->setChecked(box->isChecked());
        connect(item, &QAction::triggered, this, [this, box = box, handler = handler] {
            box->toggle();
            (this->*handler)();
        });
    }

    connect(ItemSetAttributes, &QAction::triggered, this, &TBrovia::ItemSetAttributesClick);
    connect(ItemSetColumns, &QAction::triggered, this, &TBrovia::ItemSetColumnsClick);
    connect(ItemSearchWindow, &QAction::triggered, this, &TBrovia::ItemSearchWindowClick);
    connect(About1, &QAction::triggered, this, &TBrovia::About1Click);
    connect(ItemOpen, &QAction::triggered, this, &TBrovia::ItemOpenClick);
    connect(ItemGoUp, &QAction::triggered, this, &TBrovia::BtnCdUpClick);
    connect(ItemRefresh, &QAction::triggered, this, &TBrovia::ItemRefreshClick);
    connect(ItemExit, &QAction::triggered, this, &TBrovia::ItemExitClick);
    connect(ItemBack, &QAction::triggered, this, &TBrovia::ItemBackClick);
    connect(ItemForward, &QAction::triggered, this, &TBrovia::ItemForwardClick);
    connect(BtnBack, &QToolButton::clicked, this, &TBrovia::ItemBackClick);
    connect(BtnForward, &QToolButton::clicked, this, &TBrovia::ItemForwardClick);
    connect(ItemLocation, &QAction::triggered, this, &TBrovia::ItemLocationClick);
    connect(ItemShowHidden, &QAction::triggered, this, &TBrovia::ItemShowHiddenClick);

    FileList1->OnFileDrop = [this](const QStringList &Files, int X, int Y) { FileList1FileDrop(Files, X, Y); };
    // The count follows the rows, however they changed.
    platform::ListItemModel *rows = FileList1->Items();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &TBrovia::RowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &TBrovia::RowsChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &TBrovia::RowsChanged);
    // And so does the state of the listed folders: read, not answering, not
    // readable.
    connect(FileList1, &TFileList::FolderStateChanged, this, &TBrovia::RowsChanged);
    connect(m_readingTicker, &QTimer::timeout, this, [this] {
        if (m_quietRereads == 0)
            UpdateStatus();
    });
}

void TBrovia::Loaded()
{
    for (const auto &[info, caption] : ColumnCaptions)
        FileList1->SetColumnCaption(info, QString::fromUtf8(caption));
    FileList1->Loaded();

    UpdateViewStyleControls();
    UpdateHistoryControls();
    UpdateHiddenItem();

    // The path selector starts on the current directory already, so this
    // normally changes nothing and raises no change.
    PathComboBox1->SetPath(platform::currentDirectory());
}

QString TBrovia::StatusPanelText() const
{
    return m_statusPanel->text();
}

// --- Status line --------------------------------------------------------

void TBrovia::ShowStartMessage(const QStringList &messages)
{
    m_statusPanel->setParts(QString(), platform::singleLineText(messages.join(QStringLiteral("; "))), QString());
}

void TBrovia::ShowStatusNote(const QString &note)
{
    // Said after the row count until another folder is listed.
    m_statusNote = note;
    m_statusNoteDirectory = FileList1->Directory();
    UpdateStatus();
}

void TBrovia::UpdateStatus()
{
    UpdateHiddenItem();
    // Paths may hold bytes that are not UTF-8, and control characters that
    // would break the line: shown in their readable, one-line form. Only the
    // directory is shortened when the text does not fit, so the mask and the
    // row count always show. The header keeps the directory's letter case:
    // lower-cased, it would name another folder, usually one that does not
    // exist.
    const QString directory = platform::singleLineText(platform::displayText(FileList1->Directory()));
    LabelPanelRight->setParts(QStringLiteral("["), directory,
                              QStringLiteral("] ( %1 )").arg(platform::singleLineText(FileList1->Mask())));
    // The count is of the rows on screen; while folders are still read it
    // is the count so far, and the state says why the list is not complete.
    bool underWay = false;
    const QString state = ListingStateText(underWay);
    QString after = QStringLiteral("  %1 file(s)").arg(FileList1->Items()->count(), 3);
    if (underWay)
        after += tr(" so far");
    if (!state.isEmpty())
        after += QStringLiteral(", ") + state;
    if (!m_statusNote.isEmpty() && m_statusNoteDirectory == FileList1->Directory())
        after += QStringLiteral("  -  ") + m_statusNote;
    m_statusPanel->setParts(QString(), directory, after);
    if (underWay)
        m_readingTicker->start();
    else
        m_readingTicker->stop();

    // A single folder from the tree that shows no rows once read may have
    // been deleted: a worker looks.
    const QStringList folders = FileList1->DirectoryList().Entries();
    if (!underWay && FileList1->Items()->count() == 0 && folders.size() == 1
        && folders.first() == DirTree1->SelectedPath())
        CheckFolderStillThere(folders.first());
}

QString TBrovia::ListingStateText(bool &underWay) const
{
    // Of several folders (a search), the one that holds the list up says
    // most: one that does not answer, then one still read, then one that
    // could not be read.
    bool reading = m_readingDepth > 0;
    bool stuck = false;
    int error = 0;
    const qsizetype folders = FileList1->DirectoryList().Entries().size();
    for (int i = 0; i < folders; ++i) {
        const platform::FolderStatus folder = FileList1->FolderStatus(i);
        switch (folder.state) {
        case platform::FolderState::Reading:
            reading = true;
            break;
        case platform::FolderState::NotAnswering:
            stuck = true;
            break;
        case platform::FolderState::NotReadable:
            if (error == 0)
                error = folder.error;
            break;
        case platform::FolderState::Gone:
            // One folder gone is told as the window leaves it; one of
            // several (a search naming a folder that is not there, or one
            // deleted since) is a folder that cannot be read.
            if (folders > 1 && error == 0)
                error = ENOENT;
            break;
        case platform::FolderState::Listed:
            break;
        }
    }
    underWay = reading || stuck;
    if (stuck)
        return folders > 1 ? tr("a folder does not answer") : tr("the folder does not answer");
    if (reading)
        return tr("reading...");
    if (!m_leavingDeleted.isEmpty() && m_leavingDeleted == FileList1->Directory())
        return tr("the folder was deleted");
    if (error != 0)
        return tr("cannot be read: %1").arg(qt_error_string(error));
    return {};
}

void TBrovia::RowsChanged()
{
    // Rows changed by the check boxes, the display options or a drop leave
    // the status line as it was. Many row changes come at once (a listing
    // publishes its rows in runs, the disk changes in storms): the status
    // line is written once for them.
    if (m_quietRereads > 0 || m_rowsChangePending)
        return;
    m_rowsChangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_rowsChangePending = false;
        if (m_quietRereads == 0)
            UpdateStatus();
    });
}

void TBrovia::CheckFolderStillThere(const QString &folder)
{
    m_worker->run<bool>([path = WorkerCall::detached(folder)] {
                            return platform::directoryState(path) == platform::DirectoryState::Missing;
                        },
                        [this, folder](const bool &missing) {
                            if (missing && FileList1->Directory() == folder)
                                LeaveDeletedFolder(folder);
                        });
}

void TBrovia::LeaveDeletedFolder(const QString &folder)
{
    if (m_leavingDeleted == folder)
        return; // already looked for
    m_leavingDeleted = folder;
    // The folders above may lie on a mount that does not answer: asked on
    // a worker, never here.
    m_worker->run<QString>(
        [deleted = WorkerCall::detached(folder)] {
            QString above = folderAbove(deleted);
            for (;;) {
                const platform::DirectoryState state = platform::directoryState(above);
                if (above == QLatin1String("/") || state == platform::DirectoryState::Listable
                    || state == platform::DirectoryState::Unreadable)
                    return above;
                above = folderAbove(above);
            }
        },
        [this, folder](const QString &above) {
            if (FileList1->Directory() != folder) {
                m_leavingDeleted.clear(); // the user moved on meanwhile
                return;
            }
            m_statusNote = tr("\"%1\" was deleted").arg(platform::singleLineText(platform::displayText(folder)));
            m_statusNoteDirectory = above;
            if (!OpenDirectory(above))
                UpdateStatus();
        });
}

// --- Tree, path selector and go-up --------------------------------------

void TBrovia::DirTree1Change()
{
    const QString selected = DirTree1->SelectedPath();
    if (PathComboBox1->CurrentPath() != selected)
        PathComboBox1->SetPath(selected);
    RecordMove(FileList1->Directory(), selected);
    // Every write of the directory re-reads: skipped when the list already
    // shows this directory.
    if (FileList1->Directory() != selected) {
        const ReadingScope reading(this);
        FileList1->SetDirectoryList({selected}); // as a path: its name may hold a ";"
    }

    UpdateStatus();
}

void TBrovia::PathComboBox1Change()
{
    const QString current = PathComboBox1->CurrentPath();
    if (DirTree1->SelectedPath() != current)
        DirTree1->SelectPath(current);

    BtnCdUp->setEnabled(CanGoUp());
}

bool TBrovia::CanGoUp() const
{
    // Going up needs a parent: not at Computer (empty) nor at the root.
    const int index = PathComboBox1->ItemIndex();
    const QString text = PathComboBox1->ItemText(index);
    return index >= 0 && !text.isEmpty() && text != QLatin1String("/");
}

void TBrovia::BtnCdUpClick()
{
    if (!CanGoUp()) {
        platform::beep();
        return;
    }
    // The item before the current one is its parent (or Computer, before
    // the desktop entry).
    PathComboBox1->SetPath(PathComboBox1->ItemText(PathComboBox1->ItemIndex() - 1));
}

// --- Keys -----------------------------------------------------------------

bool TBrovia::OpenDirectory(const QString &path)
{
    const QString target = platform::withFinalSlash(path);
    DirTree1->SelectPath(target);
    // The tree reads the levels down to it in the background: the folder is
    // selected, or will be once they arrive.
    return DirTree1->SelectedPath() == target || DirTree1->isSelecting();
}

QString TBrovia::folderOfRow(const TListItem *item) const
{
    // A folder row knows its entry's own path (exact bytes, also for a name
    // that is not UTF-8) and shows no size: nothing needs asking the disk,
    // which could be a mount that no longer answers.
    const QString path = item->filePath();
    if (path.isEmpty() || item->subItemCount() == 0 || !item->subItem(0).isEmpty())
        return {};
    return platform::withFinalSlash(path);
}

void TBrovia::ItemOpenClick()
{
    // Enter on a folder row lists that folder, on ".." the parent, as the
    // go-up button does; on a file row it opens the file in the user's
    // default application. A double click opens nothing.
    const TListItem *item = FileList1->ItemFocused();
    if (!item || !FileList1->IsItemSelected(item))
        return;
    if (!item->subItem(0).isEmpty()) {
        OpenFileRow(item);
        return;
    }
    if (item->caption() == QLatin1String("..")) {
        BtnCdUpClick();
        return;
    }
    const QString folder = folderOfRow(item);
    if (folder.isEmpty() || !OpenDirectory(folder))
        platform::beep();
}

void TBrovia::ItemRefreshClick()
{
    // Reads the listed directories again, keeping the selected rows, the
    // current row and the scroll position; the status line follows, so its
    // count is of the rows read now and its state says a folder that no
    // longer answers or can no longer be read.
    {
        const ReadingScope reading(this);
        FileList1->Refresh();
    }
    UpdateStatus();
}

void TBrovia::ItemExitClick()
{
    close();
}

void TBrovia::OpenFileRow(const TListItem *item)
{
    // The row's own path: exact bytes, with no call to the disk.
    const QString path = item->filePath();
    if (path.isEmpty() || !DefaultApplication::open(platform::encodePath(path))) {
        platform::beep();
        ShowStatusNote(tr("no application could be started for \"%1\"").arg(platform::singleLineText(platform::displayText(path))));
    }
}

// --- Back and Forward ---------------------------------------------------

void TBrovia::RecordMove(const QString &from, const QString &to)
{
    // Only single folders are kept: a search's list of folders is not one
    // the tree can go back to.
    if (from == to || from.isEmpty() || FileList1->DirectoryList().Entries().size() != 1) {
        m_historyStep = HistoryStep::None;
        return;
    }
    const HistoryStep step = std::exchange(m_historyStep, HistoryStep::None);
    if (from == std::exchange(m_leavingDeleted, QString())) {
        UpdateHistoryControls();
        return; // a deleted folder is not one to go back to
    }
    if (step == HistoryStep::Back && to == m_historyTarget)
        m_history.wentBack(from);
    else if (step == HistoryStep::Forward && to == m_historyTarget)
        m_history.wentForward(from);
    else
        m_history.moved(from);
    UpdateHistoryControls();
}

void TBrovia::UpdateHistoryControls()
{
    ItemBack->setEnabled(m_history.canGoBack());
    BtnBack->setEnabled(m_history.canGoBack());
    ItemForward->setEnabled(m_history.canGoForward());
    BtnForward->setEnabled(m_history.canGoForward());
}

void TBrovia::GoInHistory(HistoryStep step)
{
    const bool back = step == HistoryStep::Back;
    const QString target = back ? m_history.backTarget() : m_history.forwardTarget();
    if (target.isEmpty()) {
        platform::beep();
        return;
    }
    m_historyStep = step;
    m_historyTarget = target;
    if (!OpenDirectory(target)) {
        // Gone since: the next step goes past it.
        m_historyStep = HistoryStep::None;
        back ? m_history.dropBack() : m_history.dropForward();
        UpdateHistoryControls();
        platform::beep();
    }
}

void TBrovia::ItemBackClick()
{
    GoInHistory(HistoryStep::Back);
}

void TBrovia::ItemForwardClick()
{
    GoInHistory(HistoryStep::Forward);
}

bool TBrovia::HistoryButtonPressed(const QMouseEvent *event)
{
    if (event->button() != Qt::BackButton && event->button() != Qt::ForwardButton)
        return false;
    GoInHistory(event->button() == Qt::BackButton ? HistoryStep::Back : HistoryStep::Forward);
    return true;
}

bool TBrovia::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && HistoryButtonPressed(static_cast<QMouseEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TBrovia::mousePressEvent(QMouseEvent *event)
{
    if (!HistoryButtonPressed(event))
        QMainWindow::mousePressEvent(event);
}

// --- Location line ------------------------------------------------------

void TBrovia::ItemLocationClick()
{
    const QStringList listed = FileList1->DirectoryList().Entries();
    const QString start = listed.size() == 1 ? listed.first() : PathComboBox1->CurrentPath();
    LabelPanelRight->hide();
    LabelLocationError->hide();
    EditLocation->begin(start, start);
}

void TBrovia::LocationEntered(const QString &path)
{
    // ".." resolved and the folder looked at by the kernel: on a worker, as
    // the path may lie on a mount that does not answer.
    const quint64 ticket = ++m_locationTicket;
    m_worker->run<std::pair<QString, platform::DirectoryState>>(
        [typed = WorkerCall::detached(path)] {
            const QString absolute = platform::absoluteDirectoryPath(typed);
            return std::make_pair(absolute, platform::directoryState(absolute));
        },
        [this, ticket, path](const std::pair<QString, platform::DirectoryState> &answer) {
            if (ticket != m_locationTicket || !EditLocation->isVisible())
                return; // typed again, or given up
            const auto &[absolute, state] = answer;
            QString problem;
            switch (state) {
            case platform::DirectoryState::Listable:
                if (OpenDirectory(absolute)) {
                    EndLocationEntry();
                    return;
                }
                problem = tr("\"%1\": the folder tree cannot reach it");
                break;
            case platform::DirectoryState::Missing:
                problem = tr("\"%1\": no such folder");
                break;
            case platform::DirectoryState::NotADirectory:
                problem = tr("\"%1\" is not a folder");
                break;
            case platform::DirectoryState::Unreadable:
                problem = tr("\"%1\": permission denied to list it");
                break;
            }
            LabelLocationError->setText(problem.arg(platform::singleLineText(platform::displayText(path))));
            LabelLocationError->show();
            platform::beep();
        });
}

void TBrovia::EndLocationEntry()
{
    ++m_locationTicket; // a check still under way is dropped
    const bool hadFocus = EditLocation->hasFocus();
    EditLocation->hide();
    LabelLocationError->hide();
    LabelPanelRight->show();
    if (hadFocus)
        FileList1->CurrentView()->setFocus();
}

// --- Hidden entries -----------------------------------------------------

void TBrovia::UpdateHiddenItem()
{
    const TFileTypes types = FileList1->FileTypes();
    ItemShowHidden->setChecked(types.contains(ftHidden) || types.contains(ftAll));
}

void TBrovia::ItemShowHiddenClick()
{
    // The attribute filter's hidden bit, as the Attributes dialog sets it.
    TFileTypes types = FileList1->FileTypes();
    if (ItemShowHidden->isChecked()) {
        types.insert(ftHidden);
    } else {
        // "All" lets hidden entries through too: it gives way to the other
        // attributes it stood for.
        if (types.contains(ftAll)) {
            types.remove(ftAll);
            for (TFileType other : {ftArchive, ftReadonly, ftSystem, ftTemporary})
                types.insert(other);
        }
        types.remove(ftHidden);
    }
    {
        const ReadingScope reading(this);
        FileList1->SetFileTypes(types);
    }
    UpdateHiddenItem();
    UpdateStatus();
}

// --- Mask -----------------------------------------------------------------

void TBrovia::FilterComboBox1Change()
{
    {
        const ReadingScope reading(this);
        FileList1->SetMask(FilterComboBox1->Mask());
    }
    UpdateStatus();
}

// --- View styles ----------------------------------------------------------

void TBrovia::UpdateViewStyleControls()
{
    const TViewStyle style = FileList1->ViewStyle();
    const std::array<std::tuple<TViewStyle, QAction *, QToolButton *>, 4> controls{{
        {vsIcon, ItemViewIcon, BtnViewIcon},
        {vsSmallIcon, ItemViewSmallIcon, BtnViewSmallIcon},
        {vsList, ItemViewList, BtnViewList},
        {vsReport, ItemViewReport, BtnViewReport},
    }};
    for (const auto &[controlStyle, item, button] : controls) {
        item->setChecked(controlStyle == style);
        button->setChecked(controlStyle == style);
    }
}

void TBrovia::ShowViewStyle(TViewStyle style)
{
    FileList1->SetViewStyle(style);
    UpdateViewStyleControls();
}

void TBrovia::BtnViewIconClick()
{
    ShowViewStyle(vsIcon);
}

void TBrovia::BtnViewSmallIconClick()
{
    ShowViewStyle(vsSmallIcon);
}

void TBrovia::BtnViewListClick()
{
    ShowViewStyle(vsList);
}

void TBrovia::BtnViewReportClick()
{
    ShowViewStyle(vsReport);
}

// --- Folder switches ------------------------------------------------------

void TBrovia::DisplayDirClick()
{
    // The status line keeps its text, as the check boxes leave it.
    const QuietRereads quiet(m_quietRereads);
    FileList1->SetDisplayDirectory(cbDisplayDir->isChecked());
}

void TBrovia::DisplayParentClick()
{
    // The status line keeps its text, as the check boxes leave it.
    const QuietRereads quiet(m_quietRereads);
    FileList1->SetDisplayParentDir(cbDisplayParent->isChecked());
}

// --- Dialogs --------------------------------------------------------------

void TBrovia::ItemSetAttributesClick()
{
    OptionsDlg->ShowPage(0);
    ExecuteOptions();
}

void TBrovia::ItemSetColumnsClick()
{
    OptionsDlg->ShowPage(1);
    ExecuteOptions();
}

void TBrovia::ExecuteOptions()
{
    const std::array<std::pair<QCheckBox *, TFileType>, 5> attributeBoxes{{
        {OptionsDlg->cbArchive, ftArchive},
        {OptionsDlg->cbReadonly, ftReadonly},
        {OptionsDlg->cbHidden, ftHidden},
        {OptionsDlg->cbSystem, ftSystem},
        {OptionsDlg->cbAll, ftAll},
    }};
    const std::array<std::pair<QCheckBox *, TFileInfo>, 11> columnBoxes{{
        {OptionsDlg->cbName, fiName},
        {OptionsDlg->cbType, fiType},
        {OptionsDlg->cbSize, fiSize},
        {OptionsDlg->cbModified, fiModified},
        {OptionsDlg->cbCreated, fiCreated},
        {OptionsDlg->cbLastAccess, fiLastAccess},
        {OptionsDlg->cbAttributes, fiAttributes},
        {OptionsDlg->cbDosName, fiDosName},
        {OptionsDlg->cbDosExt, fiDosExt},
        {OptionsDlg->cbPath, fiPath},
        {OptionsDlg->cbAllColumns, fiAll},
    }};

    tickBoxes(attributeBoxes, FileList1->FileTypes());
    tickBoxes(columnBoxes, FileList1->ViewColumns());

    if (OptionsDlg->exec() != QDialog::Accepted)
        return;

    // Built from the boxes alone: a temporary flag the list held is dropped,
    // as the dialog has no box for it. Each write re-reads only on a change,
    // leaving the status line as it was.
    const QuietRereads quiet(m_quietRereads);
    FileList1->SetFileTypes(tickedMembers<TFileTypes>(attributeBoxes));
    UpdateHiddenItem();
    FileList1->SetViewColumns(tickedMembers<TFileInfos>(columnBoxes));
}

void TBrovia::ItemSearchWindowClick()
{
    if (SearchForm->exec() != QDialog::Accepted)
        return;
    // Emptying the directory list first makes the change of mask read
    // nothing; the search's directories are then read once, with the new mask.
    {
        const ReadingScope reading(this);
        FileList1->SetDirectory(QString());
        FileList1->SetMask(SearchForm->FilterComboBox1->Mask());
        FileList1->SetDirectory(SearchForm->EditPath->text());
    }
    UpdateStatus();
}

void TBrovia::About1Click()
{
    UseAboutBox().exec();
}

// --- Drops ----------------------------------------------------------------

void TBrovia::FileList1FileDrop(const QStringList &Files, int X, int Y)
{
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // The paths belong to the drop: copied, since the event loop runs
    // between them and may start another drop.
    const QStringList files = Files;
    // Dropped rows leave the status line as it was.
    const QuietRereads quiet(m_quietRereads);
    for (const QString &path : files) {
        FileList1->AddFile(path);
        QCoreApplication::processEvents();
    }
}
