#pragma once

#include "ui_BroviaFrm.h"

#include "NavigationHistory.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class ElidingLabel;
class LocationEntry;
class QMouseEvent;
class QTimer;
class QToolButton;
class WorkerCall;

namespace components {
class FilterComboBox;
class PathComboBox;
} // namespace components

// The main window: a directory tree on the left, the file list on the right,
// two toolbars and a menu above, a status bar below. It holds no data of its
// own: its handlers pass paths between the tree, the path selector and the
// file list, and write a summary of the list into the right pane's header
// and the status bar.
//
// The two toolbars sit in the window's top toolbar area, which plays the part
// of the dock `Dock971`: they can be moved along it and undocked.
class TBrovia : public QMainWindow, public Ui::TBrovia
{
    Q_OBJECT
public:
    explicit TBrovia(QWidget *parent = nullptr);
    ~TBrovia() override;

    // Toolbar controls. A layout file cannot place widgets into a toolbar,
    // so these are made by the constructor, each with its own object name.
    components::PathComboBox *PathComboBox1 = nullptr;
    QAction *ToolbarSep973 = nullptr;
    QToolButton *BtnCdUp = nullptr;
    QToolButton *BtnBack = nullptr;
    QToolButton *BtnForward = nullptr;
    components::FilterComboBox *FilterComboBox1 = nullptr;
    QAction *ToolbarSep971 = nullptr;
    QToolButton *BtnViewIcon = nullptr;
    QToolButton *BtnViewSmallIcon = nullptr;
    QToolButton *BtnViewList = nullptr;
    QToolButton *BtnViewReport = nullptr;
    QAction *ToolbarSep972 = nullptr;
    QCheckBox *cbDisplayDir = nullptr;
    QAction *ToolbarSep974 = nullptr;
    QCheckBox *cbDisplayParent = nullptr;
    // The two separators of the "&View" menu.
    QAction *N3 = nullptr;
    QAction *N2 = nullptr;
    // The separators before "&Refresh" and before "E&xit".
    QAction *N4 = nullptr;
    QAction *N5 = nullptr;

    // The line for typing a folder's path (Ctrl+L), shown in place of the
    // right pane's header, and what it says when the path cannot be listed.
    LocationEntry *EditLocation = nullptr;
    QLabel *LabelLocationError = nullptr;

    // The text of the status bar's only panel.
    QString StatusPanelText() const;

    // Where Back and Forward go.
    const NavigationHistory &History() const { return m_history; }

    // Lists `path` as a selection in the tree would, the path selector
    // following; false, changing nothing, where the tree cannot select it.
    bool OpenDirectory(const QString &path);
    // Tells in the status bar why the command line's name is not listed
    // (one line each), until the status line is next refreshed.
    void ShowStartMessage(const QStringList &messages);

    // The mask selector's list: description and mask pairs.
    static const QString MaskFilter;

public slots:
    void DirTree1Change();
    void PathComboBox1Change();
    void FilterComboBox1Change();
    void BtnViewIconClick();
    void BtnViewSmallIconClick();
    void BtnViewListClick();
    void BtnViewReportClick();
    void BtnCdUpClick();
    void DisplayDirClick();
    void DisplayParentClick();
    void ItemSetAttributesClick();
    void ItemSetColumnsClick();
    void ItemSearchWindowClick();
    void About1Click();
    void ItemOpenClick();
    void ItemRefreshClick();
    void ItemExitClick();
    void ItemBackClick();
    void ItemForwardClick();
    void ItemLocationClick();
    void ItemShowHiddenClick();

public:
    void FileList1FileDrop(const QStringList &Files, int X, int Y);

protected:
    // End-of-loading step, run once the layout is set up: the column
    // captions first, so that the file list's first columns carry them.
    virtual void Loaded();
    void changeEvent(QEvent *event) override;
    // The mouse's back and forward buttons, wherever they are pressed in
    // the window.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void createToolbarControls();
    void createStatusPanel();
    void createLocationEntry();
    void connectHandlers();
    void createKeyItems();
    void showToolbarPictures();
    QString folderOfRow(const TListItem *item) const;

    void UpdateStatus();
    // A word on what just happened, after the status line's count.
    void ShowStatusNote(const QString &note);
    // What the listing's folders are doing, for the status line: empty when
    // every one is listed.
    QString ListingStateText(bool &underWay) const;
    void RowsChanged();
    // Looks on a worker whether `folder` is still there; a deleted one is left.
    void CheckFolderStillThere(const QString &folder);
    // The listed folder was deleted: the nearest folder above that exists
    // is looked for on a worker and listed.
    void LeaveDeletedFolder(const QString &folder);
    void UpdateViewStyleControls();
    void ShowViewStyle(TViewStyle style);
    bool CanGoUp() const;
    void ExecuteOptions();

    // Back and Forward.
    enum class HistoryStep { None, Back, Forward };
    void GoInHistory(HistoryStep step);
    // Back or Forward for the mouse's own buttons; false for other buttons.
    bool HistoryButtonPressed(const QMouseEvent *event);
    void RecordMove(const QString &from, const QString &to);
    void UpdateHistoryControls();
    // A file row opened in the user's default application.
    void OpenFileRow(const TListItem *item);
    // The path typed in the location line, checked on a worker.
    void LocationEntered(const QString &path);
    void EndLocationEntry();
    void UpdateHiddenItem();

    ElidingLabel *m_statusPanel = nullptr;
    QString m_statusNote;
    QString m_statusNoteDirectory; // the listing the note belongs to
    // Keeps the count of a listing under way current in the status line.
    QTimer *m_readingTicker = nullptr;
    // Re-reads whose rows the status line does not follow (the check boxes,
    // the display options, drops), as many as are under way.
    int m_quietRereads = 0;
    // The deleted folder being left, while the folder above is looked for.
    QString m_leavingDeleted;
    // Re-reads the window started that are still running.
    class ReadingScope;
    int m_readingDepth = 0;
    bool m_rowsChangePending = false;
    NavigationHistory m_history;
    // The Back or Forward step under way (the tree walks to its target in
    // the background) and its target.
    HistoryStep m_historyStep = HistoryStep::None;
    QString m_historyTarget;
    WorkerCall *m_worker = nullptr;
    quint64 m_locationTicket = 0; // of the last typed path checked
};

// The main window, created at start (see Forms.h).
extern TBrovia *Brovia;
