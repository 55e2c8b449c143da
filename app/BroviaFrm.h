#pragma once

#include "ui_BroviaFrm.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class ElidingLabel;
class QToolButton;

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

    // The text of the status bar's only panel.
    QString StatusPanelText() const;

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

public:
    void FileList1FileDrop(const QStringList &Files, int X, int Y);

protected:
    // End-of-loading step, run once the layout is set up: the column
    // captions first, so that the file list's first columns carry them.
    virtual void Loaded();
    void changeEvent(QEvent *event) override;

private:
    void createToolbarControls();
    void createStatusPanel();
    void connectHandlers();
    void createKeyItems();
    void showToolbarPictures();
    QString folderOfRow(const TListItem *item) const;

    void UpdateStatus();
    void UpdateViewStyleControls();
    void ShowViewStyle(TViewStyle style);
    bool CanGoUp() const;
    void ExecuteOptions();

    ElidingLabel *m_statusPanel = nullptr;
};

// The main window, created at start (see Forms.h).
extern TBrovia *Brovia;
