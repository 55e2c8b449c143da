#include "TFileListView.h"

#include "FreeMemory_p.h"
#include "IconThemeChoice_p.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"
#include "filelist/model/SystemImageList.h"

namespace {

bool picksIconTheme = true;

} // namespace

TFileListView::TFileListView(QWidget *parent)
    : platform::ListViewBase(parent)
{
    InitImageLists();
    // A large list freed in the background gives its memory back once it
    // is all freed (see SetReleaseFreeMemory).
    Items()->setDiscardedFreedHook([] { platform::releaseFreeMemory(); });
}

TFileListView::~TFileListView() = default;

// The rows' icons come from the process-wide icon list, shared by every view.
// The folder information (FolderShellInfo) is taken by the first folder row:
// it asks the MIME database, which an empty list does not need.
// The first list chooses the application's icon theme where the platform
// names none (see SetPickIconTheme), before any icon is looked up.
void TFileListView::InitImageLists()
{
    static const bool themeChosen = [] {
        if (picksIconTheme)
            platform::pickIconTheme();
        return true;
    }();
    Q_UNUSED(themeChosen);
    platform::SystemImageList::instance();
}

void TFileListView::Loaded()
{
    platform::ListViewBase::Loaded();
    SetFileDropsEnabled(m_acceptFiles);
}

void TFileListView::SetAcceptFiles(bool accept)
{
    // Applied at once, without comparing: the drop registration always follows
    // the last value written.
    SetFileDropsEnabled(accept);
    m_acceptFiles = accept;
}

TListItem *TFileListView::AddFile(const QString &Path)
{
    TListItem *item = AddShellRow(platform::fileShellInfo(Path));
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    item->setPath(Path.left(slash + 1), Path.mid(slash + 1));
    return item;
}

TListItem *TFileListView::AddFileNamed(const QString &FileName)
{
    return AddShellRow(platform::fileNameShellInfo(FileName));
}

TListItem *TFileListView::AddFileNamed(const QString &FileName, int NameType)
{
    // Called for every file of a listing: the row takes its caption and icon
    // without a copy of the type name it does not show yet.
    TListItem *item = Items()->add();
    item->setCaption(platform::displayText(FileName));
    item->setImageIndex(platform::fileTypeIconIndex(FileName, NameType));
    return item;
}

TListItem *TFileListView::AddShellRow(const platform::ShellFileInfo &Info)
{
    TListItem *item = Items()->add();
    item->setCaption(Info.displayName);
    item->setImageIndex(Info.iconIndex);
    return item;
}

TListItem *TFileListView::AddFolder(const QString &Path)
{
    Q_UNUSED(Path); // every folder row looks the same until its caller names it
    TListItem *item = Items()->add();
    item->setCaption(QStringLiteral("????"));
    item->setImageIndex(platform::FolderShellInfo().iconIndex);
    return item;
}

void TFileListView::FilesDropped(const QStringList &paths, const QPoint &position)
{
    if (OnFileDrop)
        OnFileDrop(paths, position.x(), position.y());
    emit filesDropped(paths, position);
}

void TFileListView::SetPickIconTheme(bool Value)
{
    picksIconTheme = Value;
}

bool TFileListView::PickIconTheme()
{
    return picksIconTheme;
}

void TFileListView::SetReleaseFreeMemory(bool Value)
{
    platform::setFreeMemoryRelease(Value);
}

bool TFileListView::ReleaseFreeMemory()
{
    return platform::freeMemoryRelease();
}
