#pragma once

#include "filelist/core/FileListExport.h"
#include "ListViewBase.h"

#include <QStringList>

#include <functional>

namespace platform {
struct ShellFileInfo;
}

using TListItem = platform::ListItem;
using platform::TViewStyle;
using platform::vsIcon;
using platform::vsList;
using platform::vsReport;
using platform::vsSmallIcon;
using platform::TSortType;
using platform::stNone;
using platform::stText;
using platform::TItemChange;
using platform::ctState;
using platform::ctText;
// The list-view base's other enumerations, by the names the docs use.
using platform::TDragMode;
using platform::dmAutomatic;
using platform::dmManual;
using platform::TDragState;
using platform::dsDragEnter;
using platform::dsDragLeave;
using platform::dsDragMove;
using platform::TAlign;
using platform::alBottom;
using platform::alClient;
using platform::alLeft;
using platform::alNone;
using platform::alRight;
using platform::alTop;
using platform::TBorderStyle;
using platform::bsNone;
using platform::bsSingle;
using platform::TIconArrangement;
using platform::iaLeft;
using platform::iaTop;

// Event of a drop: every dropped path in order and the drop point in the
// list's viewport coordinates. The list is only valid during the call.
using TFileDropEvent = std::function<void(const QStringList &Files, int X, int Y)>;

// A list view that shows the desktop's icons for paths and takes files
// dropped from other programs.
class FILELIST_EXPORT TFileListView : public platform::ListViewBase
{
    Q_OBJECT
    Q_PROPERTY(bool AcceptFiles READ AcceptFiles WRITE SetAcceptFiles)
public:
    explicit TFileListView(QWidget *parent = nullptr);
    ~TFileListView() override;

    bool AcceptFiles() const { return m_acceptFiles; }
    // Turns drop acceptance on or off at once, also for an unchanged value.
    void SetAcceptFiles(bool accept);

    TFileDropEvent OnFileDrop;

    // A row for the file `Path` with the desktop's display name and icon.
    virtual TListItem *AddFile(const QString &Path);
    // A folder row captioned "????" with the folder icon; `Path` is not used.
    virtual TListItem *AddFolder(const QString &Path);

    void Loaded() override;

    // Process-wide effects, both on by default. PickIconTheme: where the
    // application names no icon theme, the lists name one for it (Adwaita
    // where Qt finds it, otherwise hicolor), and give a bare "hicolor"
    // Adwaita as its fallback; set it before the first list is made.
    // ReleaseFreeMemory: a large listing, and the freeing of a large list,
    // hand the heap's free pages back to the system (malloc_trim; the first
    // time also fixing glibc's mapping threshold, see FreeMemory_p.h).
    static void SetPickIconTheme(bool Value);
    static bool PickIconTheme();
    static void SetReleaseFreeMemory(bool Value);
    static bool ReleaseFreeMemory();

protected:
    // The row AddFile() makes, from the file's name alone (no directory):
    // the name is all that decides the row's caption and icon.
    TListItem *AddFileNamed(const QString &FileName);
    // The same for a name whose type platform::fileNameType() gave as
    // NameType (on a listing's worker): no look-up of the name here.
    TListItem *AddFileNamed(const QString &FileName, int NameType);

signals:
    // The Qt form of OnFileDrop, raised right after it.
    void filesDropped(const QStringList &files, const QPoint &position);

protected:
    void FilesDropped(const QStringList &paths, const QPoint &position) override;

private:
    void InitImageLists();
    // A row captioned and drawn as the desktop shows the entry.
    TListItem *AddShellRow(const platform::ShellFileInfo &Info);
    bool m_acceptFiles = false;
};
