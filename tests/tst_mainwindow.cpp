// The main window: how the tree, the path selector, the mask selector, the
// toolbar, the menu and the dialogs drive the file list, and what the header
// and the status bar show. Every test runs on the real forms, made by
// CreateForms(), over real directories.

#include "TestDir.h"

#include "About.h"
#include "BroviaFrm.h"
#include "DefaultApplication.h"
#include "LocationEntry.h"
#include "NavigationHistory.h"
#include "DialogDriver.h"
#include "Forms.h"
#include "OptFrm.h"
#include "SeaFrm.h"

#include "filelist/widgets/TFileList.h"
#include "filelist/widgets/Beep.h"
#include "components/DirTree.h"
#include "components/FilterComboBox.h"
#include "components/PathComboBox.h"
#include "filelist/core/PathCodec.h"
#include "filelist/core/SingleLineText.h"
#include "ElidingLabel.h"
#include "SlowMount.h"
#include "StartArguments.h"
#include "StartFolder.h"
#include "ToolbarPictures.h"
#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QStringListModel>
#include <QHeaderView>
#include <QStyleFactory>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QScrollBar>
#include <QToolButton>
#include "filelist/widgets/DetailsView.h"
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <utility>
#include <vector>

// Drives the main window's real forms over temporary directories and checks that the tree, the
// path selector, the file list, the header and the status line stay in step after each user
// action. init() builds fresh forms with CreateForms() and installs three hooks before every test:
// the list's OnFileAdd counts the rows it reads, the beep handler counts beeps, and the
// default-application opener records the URLs it is given and answers with m_openerStarts.
// cleanup() removes the hooks and destroys the forms. Most tests make a TestDir, list a folder
// with selectInTree(), which waits through settleTree() until the tree stops selecting, then act
// and compare. A few tests call NavigationHistory, fittedWindowGeometry, checkStartArguments,
// ToolbarPictures or ElidingLabel directly, without the window, and TViewStyle is declared a
// metatype so it can be a data column.
Q_DECLARE_METATYPE(TViewStyle)

namespace {

// Gathers the combo box's item texts in index order, so a comparison checks both which entries
// exist and where they stand; an empty combo gives an empty list.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Gathers the row captions in the list's own row order, so comparisons catch both missing rows and
// wrong sorting; tests also use indexOf on the result to turn a caption into a row number, which
// gives -1 when the caption is absent.
QStringList rowCaptions(const TFileList *list)
{
    QStringList captions;
    for (int row = 0; row < list->Items()->count(); ++row)
        captions << list->Items()->at(row)->caption();
    return captions;
}

} // namespace

// QtTest runs every private slot as a test, calling init() before and cleanup() after each one; a
// slot named X_data supplies the rows that X fetches with QFETCH.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void viewMenuItems();
    void keyItemsInMenus_data();
    void keyItemsInMenus();
    void keysMoveBetweenFolders_data();
    void keysMoveBetweenFolders();
    void typeAheadStillWorks();
    void openFileRows_data();
    void openFileRows();
    void backAndForward_data();
    void backAndForward();
    void historyKeepsItsOrder_data();
    void historyKeepsItsOrder();
    void locationLine_data();
    void locationLine();
    void locationCompletesFolderNames();
    void hiddenEntriesSwitch_data();
    void hiddenEntriesSwitch();
    void refreshRereadsList_data();
    void refreshRereadsList();
    void refreshKeepsSelectionAndScroll_data();
    void refreshKeepsSelectionAndScroll();
    void statusFollowsTheList_data();
    void statusFollowsTheList();
    void statusSaysAFolderCannotBeRead();
    void exitKeyCloses_data();
    void exitKeyCloses();
    void noInPlaceRename();
    void headerKeepsLetterCase_data();
    void headerKeepsLetterCase();
    void sortIndicatorFollowsSort_data();
    void sortIndicatorFollowsSort();
    void toolbarPicturesFollowPalette_data();
    void toolbarPicturesFollowPalette();
    void windowFitsScreen_data();
    void windowFitsScreen();
    void startArguments_data();
    void startArguments();
    void startDirectoryListsInStep();
    void startFolderInTheWindow_data();
    void startFolderInTheWindow();
    void startFileRowInView();
    void startFolderOnMountThatStoppedAnswering();

    void treeSelectionListsDirectory_data();
    void treeSelectionListsDirectory();
    void oddDirectoryNamesListThemselves_data();
    void oddDirectoryNamesListThemselves();
    void treeChangeOntoListedDirectoryOnlyRefreshesStatus();
    void longPathDoesNotWidenTheWindow();
    void deepPathStaysReadable();
    void elidingLabelKeepsItsEnds_data();
    void elidingLabelKeepsItsEnds();
    void pathSelectorCommitMovesTreeAndList();
    void pathSelectorKeyboardCommit();
    void pathTreeCannotSelectLeavesTreeAndList();
    void computerChangesOnlyTheSelector();
    void goUpMovesSelectorTreeAndList();
    void goUpFromDesktopGoesToComputer();
    void goUpWithoutParentBeeps_data();
    void goUpWithoutParentBeeps();

    void maskSelectorEntries();
    void maskSelectorChangesList_data();
    void maskSelectorChangesList();

    void viewStyleControlsStayInStep_data();
    void viewStyleControlsStayInStep();
    void firstDetailsViewShowsItalianCaptions();
    void defaultColumnsFitTheirTexts_data();
    void defaultColumnsFitTheirTexts();

    void folderSwitches_data();
    void folderSwitches();
    void menuItemsToggleTheirBoxes_data();
    void menuItemsToggleTheirBoxes();

    void droppedFilesAppendRows();
    void dropOntoTheListAddsRows();

    void optionsDialog_data();
    void optionsDialog();
    void optionsWriteFileTypesBeforeViewColumns();
    void searchWindow_data();
    void searchWindow();
    void aboutBoxChangesNothing();

private:
    // Read through the global Brovia on every call, because init() builds new forms for each test
    // and a pointer kept from an earlier test would point at destroyed widgets.
    TFileList *list() const { return Brovia->FileList1; }
    // The header is the right panel's label; it reads "[directory] ( mask )" once a folder is
    // listed.
    QString header() const { return Brovia->LabelPanelRight->text(); }
    QString status() const { return Brovia->StatusPanelText(); }
    // Lists `path` the way a click in the tree does.
    void selectInTree(const QString &path)
    {
        // The tree may read the levels of the path one after another before it selects it, so the
        // call can return before anything is listed.
        Brovia->DirTree1->SelectPath(path);
        settleTree();
    }
    // Waits until the tree has read the levels of the path it walks to, and
    // selected it or given up.
    void settleTree() { QTRY_VERIFY(!Brovia->DirTree1->isSelecting()); }

    // Reset to zero by tests right before an action, so the count shows whether that action
    // re-read the folder and how many rows the re-read produced.
    int m_rowsAdded = 0; // rows the file list filled since the last reset
    // Counted by the handler that init() installs in place of the real beep.
    int m_beeps = 0;
    QList<QUrl> m_opened; // what the default application was asked to open
    // The fake opener returns this value; false stands for a desktop with no application for the
    // file, which the window must report.
    bool m_openerStarts = true;
};

void tst_MainWindow::init()
{
    // Fresh forms for every test, so no selection, view style or option set by an earlier test
    // carries over.
    CreateForms();
    m_rowsAdded = 0;
    m_beeps = 0;
    // Called once for every row the list adds while reading a folder; tests compare the count with
    // the expected rows to tell a full re-read from a change that read nothing.
    list()->OnFileAdd = [this](QObject *, TListItem *, const QString &, const platform::FindData &) {
        ++m_rowsAdded;
    };
    // Replaces the audible beep with a counter, so tests can require exactly zero or one beep.
    platform::setBeepHandler([this] { ++m_beeps; });
    m_opened.clear();
    m_openerStarts = true;
    // Nothing is launched: the URL is only recorded, and the return value tells the window whether
    // an application started.
    DefaultApplication::setOpener([this](const QUrl &url) {
        m_opened << url;
        return m_openerStarts;
    });
}

void tst_MainWindow::cleanup()
{
    // Empty handlers undo init()'s hooks, whose lambdas capture this test object, before the forms
    // they were installed for are destroyed.
    DefaultApplication::setOpener({});
    platform::setBeepHandler({});
    // Destroys the forms made by init(); the next test gets new ones.
    DestroyForms();
}

// --- Start ------------------------------------------------------------------

void tst_MainWindow::startState()
{
    Brovia->show();
    // Waits until the window is really on screen, so the sizes checked below are those of a
    // laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));

    QCOMPARE(Brovia->windowTitle(), QStringLiteral("oru Brovia"));
    // Nothing is listed at start: the list has no directory and no rows until the tree or an
    // argument gives it one.
    QCOMPARE(list()->Directory(), QString());
    QCOMPARE(list()->Items()->count(), 0);
    QCOMPARE(list()->ViewStyle(), vsIcon);
    // Captions cannot be edited in place: an edit would rename the row, not
    // the file.
    QCOMPARE(list()->ReadOnly(), true);
    QCOMPARE(list()->SortIndicator(), true);
    QCOMPARE(list()->LiveUpdates(), true); // rows follow the disk
    QCOMPARE(list()->AcceptFiles(), true);
    QCOMPARE(list()->DisplayDirectory(), true);
    QCOMPARE(list()->DisplayParentDir(), false);
    // The list starts with the all-files mask, matching the first entry of the mask selector
    // checked further down.
    QCOMPARE(list()->Mask(), QStringLiteral("*.*"));
    QCOMPARE(list()->FileTypes(), (TFileTypes{ftArchive, ftReadonly}));
    QCOMPARE(list()->ViewColumns(), (TFileInfos{fiName, fiSize, fiType, fiModified}));
    QCOMPARE(list()->SortColumn(), fiName);

    // Before any selection the tree reports "?" as its selected path, not an empty string.
    QCOMPARE(Brovia->DirTree1->SelectedPath(), QStringLiteral("?"));
    // The path selector starts on the process's current directory, written with a trailing slash
    // like every directory the window shows.
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QDir::currentPath() + QLatin1Char('/'));
    QCOMPARE(Brovia->FilterComboBox1->currentText(), QStringLiteral("All files (*.*)"));
    // Both panel labels still carry their own object names as text until a folder is listed.
    QCOMPARE(Brovia->LabelPanelLeft->text(), QStringLiteral("LabelPanelLeft"));
    QCOMPARE(header(), QStringLiteral("LabelPanelRight"));
    // The status line stays empty until a folder is listed.
    QCOMPARE(status(), QString());
    QVERIFY(Brovia->BtnCdUp->isEnabled());
    QVERIFY(!Brovia->BtnCdUp->icon().isNull());
    QVERIFY(Brovia->cbDisplayDir->isChecked());
    QVERIFY(!Brovia->cbDisplayParent->isChecked());
    QVERIFY(Brovia->ItemViewIcon->isChecked());
    QVERIFY(Brovia->BtnViewIcon->isChecked());
    for (QAction *item : {Brovia->ItemViewSmallIcon, Brovia->ItemViewList, Brovia->ItemViewReport})
        QVERIFY(!item->isChecked());
    for (QToolButton *button : {Brovia->BtnViewSmallIcon, Brovia->BtnViewList, Brovia->BtnViewReport})
        QVERIFY(!button->isChecked());
    // The splitter's first pane, the tree, starts 169 pixels wide.
    QCOMPARE(Brovia->Splitter1->sizes().value(0), 169);
    // Building the forms must not read any folder.
    QCOMPARE(m_rowsAdded, 0);
}

void tst_MainWindow::controlsCarryTheirNames_data()
{
    // Each row names an object to find under the window, its expected tooltip and its expected
    // caption; an empty caption means the caption is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("caption");

    QTest::newRow("PanelLeft") << "PanelLeft" << "" << "";
    QTest::newRow("PanelRight") << "PanelRight" << "" << "";
    QTest::newRow("DirTree1") << "DirTree1" << "" << "";
    QTest::newRow("tbViewStyle") << "tbViewStyle" << "" << "View Style";
    QTest::newRow("Toolbar971") << "Toolbar971" << "" << "Toolbar971";
    // Toolbar buttons carry only a tooltip; their pictures stand in for a caption.
    QTest::newRow("BtnViewIcon") << "BtnViewIcon" << "View Icons" << "";
    QTest::newRow("BtnViewSmallIcon") << "BtnViewSmallIcon" << "View Small Icons" << "";
    QTest::newRow("BtnViewList") << "BtnViewList" << "View List" << "";
    QTest::newRow("BtnViewReport") << "BtnViewReport" << "View Details" << "";
    QTest::newRow("cbDisplayDir") << "cbDisplayDir" << "List directories" << "Show Dir";
    QTest::newRow("cbDisplayParent") << "cbDisplayParent" << "Show the parent folder entry" << "Parent";
    QTest::newRow("PanelRightLabel") << "PanelRightLabel" << "" << "";
    QTest::newRow("LabelPanelRight") << "LabelPanelRight" << "" << "LabelPanelRight";
    QTest::newRow("Panel1") << "Panel1" << "" << "";
    QTest::newRow("LabelPanelLeft") << "LabelPanelLeft" << "" << "LabelPanelLeft";
    QTest::newRow("FilterComboBox1") << "FilterComboBox1" << "Select file mask" << "";
    QTest::newRow("ToolbarSep971") << "ToolbarSep971" << "" << "";
    QTest::newRow("ToolbarSep972") << "ToolbarSep972" << "" << "";
    QTest::newRow("ToolbarSep973") << "ToolbarSep973" << "" << "";
    QTest::newRow("ToolbarSep974") << "ToolbarSep974" << "" << "";
    QTest::newRow("MainMenu1") << "MainMenu1" << "" << "";
    QTest::newRow("File1") << "File1" << "" << "&File";
    QTest::newRow("View1") << "View1" << "" << "&View";
    QTest::newRow("Tools1") << "Tools1" << "" << "&Tools";
    // The help menu's title is "&?", a mnemonic on the question mark.
    QTest::newRow("N1") << "N1" << "" << "&?";
    QTest::newRow("About1") << "About1" << "" << "&About";
    QTest::newRow("ItemSearchWindow") << "ItemSearchWindow" << "" << "&Search Window";
    QTest::newRow("PathComboBox1") << "PathComboBox1" << "Quick path select" << "";
    QTest::newRow("BtnCdUp") << "BtnCdUp" << "Up one level" << "";
    QTest::newRow("Splitter1") << "Splitter1" << "" << "";
    QTest::newRow("FileList1") << "FileList1" << "" << "";
    QTest::newRow("StatusBar1") << "StatusBar1" << "" << "";
}

void tst_MainWindow::controlsCarryTheirNames()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(QString, caption);

    // findChild searches the whole object tree under the window by objectName and returns null
    // when nothing has that name, which QVERIFY2 reports with the name.
    QObject *control = Brovia->findChild<QObject *>(name);
    QVERIFY2(control, qPrintable(name));
    // Only widgets have tooltips here; for an action row the hint column is not checked.
    if (auto *widget = qobject_cast<QWidget *>(control))
        QCOMPARE(widget->toolTip(), hint);
    // Rows with an empty caption only check that the object exists and its tooltip.
    if (caption.isEmpty())
        return;
    // Each kind keeps its caption in a different place: a menu in its title, an action in its
    // text, a toolbar in its window title; labels, check boxes and buttons in their "text"
    // property, which reads as an empty string when missing.
    if (auto *menu = qobject_cast<QMenu *>(control))
        QCOMPARE(menu->title(), caption);
    else if (auto *action = qobject_cast<QAction *>(control))
        QCOMPARE(action->text(), caption);
    else if (auto *toolbar = qobject_cast<QToolBar *>(control))
        QCOMPARE(toolbar->windowTitle(), caption);
    else
        QCOMPARE(control->property("text").toString(), caption);
}

void tst_MainWindow::viewMenuItems()
{
    QStringList texts;
    for (QAction *item : Brovia->View1->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") + item->objectName() : item->text());
    QCOMPARE(texts, (QStringList{"&Icon", "&Small Icon", "&List", "&Details", "-N3", "&Folders",
                                 "&Parent folders", "&Hidden Files", "-N2", "&Attributes", "&Columns", "-N4",
                                 "&Refresh"}));
    QStringList fileTexts;
    for (QAction *item : Brovia->File1->actions())
        fileTexts << (item->isSeparator() ? QStringLiteral("-") + item->objectName() : item->text());
    QCOMPARE(fileTexts,
             (QStringList{"&Open", "&Up One Level", "&Back", "&Forward", "&Location...", "-N5", "E&xit"}));
    QStringList menus;
    for (QAction *menu : Brovia->MainMenu1->actions())
        menus << menu->text();
    // The menu bar's entries are the actions of the four menus, so their texts are the menus'
    // titles.
    QCOMPARE(menus, (QStringList{"&File", "&View", "&Tools", "&?"}));
    // Only the items of the keys have shortcut keys (keyItemsInMenus).
    const QStringList withKeys{"ItemOpen",     "ItemGoUp",       "ItemRefresh", "ItemExit",
                               "ItemBack",     "ItemForward",    "ItemLocation", "ItemShowHidden"};
    // Every action anywhere under the window, whether in a menu or not, is checked.
    for (QAction *item : Brovia->findChildren<QAction *>())
        QVERIFY2(withKeys.contains(item->objectName()) || item->shortcut().isEmpty(), qPrintable(item->objectName()));
}

void tst_MainWindow::keyItemsInMenus_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("menu");
    // The order matters: the shortcuts are joined in the order the action holds them.
    QTest::addColumn<QString>("keys"); // the item's keys, "; "-separated

    // Two sequences: Return on the main keyboard and Enter on the keypad.
    QTest::newRow("Open") << "ItemOpen" << "File1" << "Return; Enter";
    // Two ways up: Backspace and Alt+Up.
    QTest::newRow("Up One Level") << "ItemGoUp" << "File1" << "Backspace; Alt+Up";
    QTest::newRow("Exit") << "ItemExit" << "File1" << "Ctrl+Q";
    QTest::newRow("Refresh") << "ItemRefresh" << "View1" << "F5";
    QTest::newRow("Back") << "ItemBack" << "File1" << "Alt+Left";
    QTest::newRow("Forward") << "ItemForward" << "File1" << "Alt+Right";
    QTest::newRow("Location") << "ItemLocation" << "File1" << "Ctrl+L";
    QTest::newRow("Hidden Files") << "ItemShowHidden" << "View1" << "Ctrl+H";
}

void tst_MainWindow::keyItemsInMenus()
{
    QFETCH(QString, item);
    QFETCH(QString, menu);
    QFETCH(QString, keys);

    auto *action = Brovia->findChild<QAction *>(item);
    QVERIFY(action);
    auto *owner = Brovia->findChild<QMenu *>(menu);
    QVERIFY(owner);
    // The action must sit in the named menu itself, not just exist somewhere under the window.
    QVERIFY(owner->actions().contains(action));
    QStringList shown;
    // PortableText gives the same key names on every platform, such as "Ctrl+Q" rather than a
    // platform's own symbols.
    for (const QKeySequence &key : action->shortcuts())
        shown << key.toString(QKeySequence::PortableText);
    QCOMPARE(shown.join(QStringLiteral("; ")), keys);
}

void tst_MainWindow::keysMoveBetweenFolders_data()
{
    // Every case starts below the test directory and the expected folder is compared in the same
    // form.
    QTest::addColumn<QString>("start");   // listed first, below the test directory
    QTest::addColumn<QString>("row");     // the list's current row ("" for none)
    QTest::addColumn<QString>("focus");   // "list" or "tree"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected"); // listed afterwards
    QTest::addColumn<int>("beeps");

    const int none = int(Qt::NoModifier);
    // Return on a folder row enters that folder.
    QTest::newRow("Return on a folder row") << "Top/" << "Inner" << "list" << int(Qt::Key_Return) << none << "Top/Inner/" << 0;
    // The keypad Enter arrives with KeypadModifier set and must act like Return.
    QTest::newRow("keypad Enter on a folder row") << "Top/" << "Inner" << "list" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Top/Inner/" << 0;
    QTest::newRow("Return on a folder with a blank") << "Top/" << "Two Words" << "list" << int(Qt::Key_Return) << none << "Top/Two Words/" << 0;
    // A link to a folder is entered under the link's own path, not the path of the folder it
    // points to.
    QTest::newRow("Return on a link to a folder") << "Top/" << "LinkToInner" << "list" << int(Qt::Key_Return) << none << "Top/LinkToInner/" << 0;
    // The ".." row, shown because the Parent box is ticked, goes to the parent folder.
    QTest::newRow("Return on ..") << "Top/Inner/" << ".." << "list" << int(Qt::Key_Return) << none << "Top/" << 0;
    // Return on a file row does not leave the folder; opening files is openFileRows' subject.
    QTest::newRow("Return on a file row stays") << "Top/" << "x.txt" << "list" << int(Qt::Key_Return) << none << "Top/" << 0;
    QTest::newRow("Return without a row") << "Top/" << "" << "list" << int(Qt::Key_Return) << none << "Top/" << 0;
    // With the tree focused, Return belongs to the tree and does not enter the list's selected
    // row.
    QTest::newRow("Return in the tree is the tree's") << "Top/" << "Inner" << "tree" << int(Qt::Key_Return) << none << "Top/" << 0;
    QTest::newRow("Backspace in the list") << "Top/Inner/" << "" << "list" << int(Qt::Key_Backspace) << none << "Top/" << 0;
    // Backspace goes up whether the list or the tree has the focus.
    QTest::newRow("Backspace in the tree") << "Top/Inner/" << "" << "tree" << int(Qt::Key_Backspace) << none << "Top/" << 0;
    QTest::newRow("Alt+Up") << "Top/Inner/" << "" << "list" << int(Qt::Key_Up) << int(Qt::AltModifier) << "Top/" << 0;
}

void tst_MainWindow::keysMoveBetweenFolders()
{
    QFETCH(QString, start);
    QFETCH(QString, row);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    TestDir tmp;
    // Inner has a child, Deeper, so the tree shows Inner as a folder that can be expanded.
    for (const char *name : {"Top", "Top/Inner", "Top/Two Words", "Top/Inner/Deeper"})
        QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile("Top/x.txt"));
    // The link's target is relative, "Inner", so it resolves next to the link in Top.
    QVERIFY(tmp.createSymlink("Inner", "Top/LinkToInner"));
    // Ticking Parent makes the list show the ".." row needed by the ".." case.
    Brovia->cbDisplayParent->click(); // the ".." row
    Brovia->show();
    // Key events are delivered only to the active window's focus widget, so the window must be
    // active before keys are sent.
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path() + start);
    QCOMPARE(list()->Directory(), tmp.path() + start);

    // An empty row column means no row is selected before the key.
    if (!row.isEmpty()) {
        const int at = rowCaptions(list()).indexOf(row);
        // On failure, prints the captions the list actually holds.
        QVERIFY2(at >= 0, qPrintable(rowCaptions(list()).join(QLatin1Char(','))));
        list()->SetSelected(list()->Items()->at(at));
    }
    // The list's current view is the widget of the current view style, the one that takes the
    // keys.
    QWidget *target = focus == QLatin1String("list") ? static_cast<QWidget *>(list()->CurrentView())
                                                     : static_cast<QWidget *>(Brovia->DirTree1);
    target->setFocus();
    // Focus may arrive only after pending events are processed, so the check is retried.
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A move between folders goes through the tree's selection, which may take several steps.
    settleTree();

    // The tree, the path selector and the list move together, and the
    // status line follows, as after a selection in the tree.
    const QString dir = tmp.path() + expected;
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QCOMPARE(list()->Directory(), dir);
    // The status line begins with the directory and two spaces, then the row count.
    QVERIFY2(status().startsWith(dir + QStringLiteral("  ")), qPrintable(status()));
    QCOMPARE(m_beeps, beeps);
}

void tst_MainWindow::typeAheadStillWorks()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    for (const char *name : {"D/alpha.txt", "D/beta.txt", "D/gamma.txt"})
        QVERIFY(tmp.createFile(name));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path() + QStringLiteral("D/"));
    QAbstractItemView *view = list()->CurrentView();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());

    // The letters go to the view's keyboard search, which focuses the first row whose caption
    // begins with them.
    QTest::keyClicks(view, QStringLiteral("be"));
    QVERIFY(list()->ItemFocused());
    QCOMPARE(list()->ItemFocused()->caption(), QStringLiteral("beta.txt"));
    // A further letter must not be taken as a command that moves to another folder: a row stays
    // focused and the directory stays the same.
    QTest::keyClick(view, Qt::Key_G);
    QVERIFY(list()->ItemFocused());
    QCOMPARE(list()->Directory(), tmp.path() + QStringLiteral("D/"));
}

// --- Opening files, Back and Forward, the location line, hidden entries ----

void tst_MainWindow::openFileRows_data()
{
    QTest::addColumn<QByteArray>("name");
    // "Return", "Enter", "menu" or "double click" choose how the open is asked for.
    QTest::addColumn<QString>("how"); // "Return", "Enter", "menu" or "double click"
    // Value handed to the fake opener as its answer.
    QTest::addColumn<bool>("starts"); // whether the desktop's opener starts
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("beeps");

    QTest::newRow("Return") << QByteArray("plain.txt") << "Return" << true << true << 0;
    QTest::newRow("keypad Enter") << QByteArray("plain.txt") << "Enter" << true << true << 0;
    QTest::newRow("File > Open") << QByteArray("plain.txt") << "menu" << true << true << 0;
    // Only the keys and the File > Open item open a file; a double click on its row does not.
    QTest::newRow("double click opens nothing") << QByteArray("plain.txt") << "double click" << true << false << 0;
    // Blanks, quotes, a percent sign and shell characters must reach the opener as the file's
    // exact bytes, not as a command line.
    QTest::newRow("blanks and shell characters")
        << QByteArray("a b;$(touch x)'q\"%20#?.txt") << "Return" << true << true << 0;
    // A byte that is not valid UTF-8 in the name must also reach the opener unchanged.
    QTest::newRow("name not UTF-8") << QByteArray("caf\xe9.txt") << "Return" << true << true << 0;
    // The opener refuses: the window beeps once and says so in the status line.
    QTest::newRow("no opener") << QByteArray("plain.txt") << "Return" << false << true << 1;
}

void tst_MainWindow::openFileRows()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, how);
    QFETCH(bool, starts);
    QFETCH(bool, opened);
    QFETCH(int, beeps);

    TestDir tmp;
    QVERIFY(tmp.createFile(name, "content"));
    QVERIFY(tmp.createDir("Sub"));
    // Must be set before the open is triggered, since the fake opener reads it when called.
    m_openerStarts = starts;
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path());
    // The raw file name goes through decodePath and displayText, the same route the list's
    // captions take, to find the row.
    const int at = rowCaptions(list()).indexOf(platform::displayText(platform::decodePath(name)));
    QVERIFY2(at >= 0, qPrintable(rowCaptions(list()).join(QLatin1Char(','))));
    list()->SetSelected(list()->Items()->at(at));
    QAbstractItemView *view = list()->CurrentView();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());

    if (how == QLatin1String("Return"))
        QTest::keyClick(view, Qt::Key_Return);
    else if (how == QLatin1String("Enter"))
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == QLatin1String("menu"))
        Brovia->ItemOpen->trigger();
    else
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(at, 0)).center());

    // Exactly one URL for a successful open, none otherwise.
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
    if (opened) {
        // A local file URL whose path is the file's exact bytes.
        const QUrl url = m_opened.first();
        QCOMPARE(url.scheme(), QStringLiteral("file"));
        // The fully encoded path is percent-decoded back to bytes and must equal the test
        // directory's bytes plus the file name; the encoded form is pure ASCII, so toLatin1 loses
        // nothing.
        QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()), tmp.bytes() + name);
    }
    QCOMPARE(m_beeps, beeps);
    // The list stays where it was; a failure is said in the status line.
    QCOMPARE(list()->Directory(), tmp.path());
    // The message appears exactly when the opener did not start.
    QCOMPARE(status().contains(QStringLiteral("no application")), !starts);
}

void tst_MainWindow::backAndForward_data()
{
    // Steps run in order: "go DIR" lists a folder through the tree, "up" clicks the Up button, the
    // rest go back or forward by key, button, mouse or menu item.
    QTest::addColumn<QStringList>("steps"); // "go DIR", "up", or a way of going back or forward
    QTest::addColumn<QString>("expected");  // listed at the end
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");
    QTest::addColumn<int>("beeps");

    // Two moves, then one step back: back to A, with B reachable forward and nothing left behind
    // A.
    QTest::newRow("Alt+Left") << QStringList{"go A/", "go A/B/", "back key"} << "A/" << false << true << 0;
    QTest::newRow("Alt+Right") << QStringList{"go A/", "go A/B/", "back key", "forward key"} << "A/B/" << true << false << 0;
    QTest::newRow("toolbar buttons, two steps") << QStringList{"go A/", "go A/B/", "go C/", "back button", "back button"}
                                                << "A/" << false << true << 0;
    QTest::newRow("toolbar forward") << QStringList{"go A/", "go C/", "back button", "forward button"} << "C/" << true << false << 0;
    QTest::newRow("mouse back") << QStringList{"go A/", "go C/", "back mouse"} << "A/" << false << true << 0;
    QTest::newRow("mouse forward") << QStringList{"go A/", "go C/", "back mouse", "forward mouse"} << "C/" << true << false << 0;
    QTest::newRow("menu items") << QStringList{"go A/", "go C/", "back menu", "forward menu", "back menu"} << "A/" << false << true << 0;
    // A new move after going back drops the forward list, so forward is disabled on C.
    QTest::newRow("a new move drops forward") << QStringList{"go A/", "go A/B/", "back key", "go C/"} << "C/" << true << false << 0;
    // Up from A/B to A counts as a move: Back then returns to A/B, and Forward to A is available.
    QTest::newRow("going up is a move") << QStringList{"go A/", "go A/B/", "up", "back key"} << "A/B/" << true << true << 0;
    // The items are disabled then; the mouse's buttons beep.
    QTest::newRow("nothing to go back to") << QStringList{"go A/", "back key"} << "A/" << false << false << 0;
    QTest::newRow("nothing to go forward to") << QStringList{"go A/", "go C/", "forward key"} << "C/" << true << false << 0;
    // The mouse's back button on an empty history beeps once, unlike the disabled key and menu
    // item.
    QTest::newRow("mouse, nothing to go back to") << QStringList{"go A/", "back mouse"} << "A/" << false << false << 1;
    // The mouse's back button works over the tree and the status bar as well as over the list.
    QTest::newRow("mouse back over the tree") << QStringList{"go A/", "go C/", "back mouse tree"} << "A/" << false << true << 0;
    QTest::newRow("mouse back over the status bar") << QStringList{"go A/", "go C/", "back mouse status"} << "A/" << false << true << 0;
}

void tst_MainWindow::backAndForward()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);
    QFETCH(int, beeps);

    TestDir tmp;
    for (const char *name : {"A", "A/B", "C"})
        QVERIFY(tmp.createDir(name));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    // Mouse back and forward buttons are clicked on the list view's viewport, where the view
    // receives its mouse events.
    QWidget *view = list()->CurrentView()->viewport();

    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(QLatin1String("go ")))
            selectInTree(tmp.path() + step.mid(3));
        else if (step == QLatin1String("up"))
            Brovia->BtnCdUp->click();
        else if (step.endsWith(QLatin1String(" key")))
            QTest::keyClick(list()->CurrentView(), step.startsWith(QLatin1String("back")) ? Qt::Key_Left : Qt::Key_Right,
                            Qt::AltModifier);
        else if (step == QLatin1String("back button"))
            Brovia->BtnBack->click();
        else if (step == QLatin1String("forward button"))
            Brovia->BtnForward->click();
        else if (step == QLatin1String("back mouse"))
            QTest::mouseClick(view, Qt::BackButton);
        else if (step == QLatin1String("forward mouse"))
            QTest::mouseClick(view, Qt::ForwardButton);
        else if (step == QLatin1String("back mouse tree"))
            QTest::mouseClick(Brovia->DirTree1->viewport(), Qt::BackButton);
        else if (step == QLatin1String("back mouse status"))
            QTest::mouseClick(Brovia->StatusBar1, Qt::BackButton);
        else if (step == QLatin1String("back menu"))
            Brovia->ItemBack->trigger();
        else if (step == QLatin1String("forward menu"))
            Brovia->ItemForward->trigger();
        else
            QFAIL(qPrintable(step));
        // Each step may select in the tree, so each waits for the tree before the next one starts.
        settleTree();
    }

    // The tree, the path selector, the list and the status line move
    // together, as after a selection in the tree.
    const QString dir = tmp.path() + expected;
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QVERIFY2(status().startsWith(dir + QStringLiteral("  ")), qPrintable(status()));
    // Each menu item and its toolbar button are enabled or disabled together.
    QCOMPARE(Brovia->ItemBack->isEnabled(), canGoBack);
    QCOMPARE(Brovia->BtnBack->isEnabled(), canGoBack);
    QCOMPARE(Brovia->ItemForward->isEnabled(), canGoForward);
    QCOMPARE(Brovia->BtnForward->isEnabled(), canGoForward);
    QCOMPARE(m_beeps, beeps);
}

void tst_MainWindow::historyKeepsItsOrder_data()
{
    // X is the folder being left: "back X" means the window was on X and went back.
    QTest::addColumn<QStringList>("steps"); // "moved X", "back X", "forward X" (X: the folder left)
    QTest::addColumn<QString>("backTarget");
    QTest::addColumn<QString>("forwardTarget");

    // Back goes to the most recent folder left.
    QTest::newRow("nearest first") << QStringList{"moved /a/", "moved /b/"} << "/b/" << "";
    // Leaving the same folder twice in a row still leaves /a/ as the target of Back.
    QTest::newRow("same folder not twice") << QStringList{"moved /a/", "moved /a/"} << "/a/" << "";
    // Back from /c/ reaches /b/; forward from /b/ returns to /c/, leaving /b/ behind again and
    // nothing ahead.
    QTest::newRow("back then forward") << QStringList{"moved /a/", "moved /b/", "back /c/", "forward /b/"} << "/b/" << "";
    // Two steps back empty the back list, and forward then leads to /b/, the folder left last.
    QTest::newRow("back twice") << QStringList{"moved /a/", "moved /b/", "back /c/", "back /b/"} << "" << "/b/";
    // A move after going back clears what lay forward.
    QTest::newRow("a move drops forward") << QStringList{"moved /a/", "back /b/", "moved /a/"} << "/a/" << "";
    QStringList many;
    // Limit + 5 moves, of folders /0/ up to /Limit+4/, overflow the history's bound.
    for (int i = 0; i < NavigationHistory::Limit + 5; ++i)
        many << QStringLiteral("moved /%1/").arg(i);
    // dropBack removes the newest back entry, /Limit+4/, so /Limit+3/ becomes the target of Back.
    many << QStringLiteral("drop");
    QTest::newRow("bounded, newest kept") << many << QStringLiteral("/%1/").arg(NavigationHistory::Limit + 3) << "";
}

void tst_MainWindow::historyKeepsItsOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, backTarget);
    QFETCH(QString, forwardTarget);

    // The history is tested on its own, without the window.
    NavigationHistory history;
    int backSteps = 0;
    for (const QString &step : std::as_const(steps)) {
        // The folder is the step's second word; for the single word "drop" it is empty and only
        // dropBack runs.
        const QString folder = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("moved")))
            history.moved(folder);
        else if (step.startsWith(QLatin1String("back")))
            history.wentBack(folder);
        else if (step.startsWith(QLatin1String("forward")))
            history.wentForward(folder);
        else
            history.dropBack();
    }
    // Going back as far as it goes takes at most the limit of steps.
    NavigationHistory walked = history;
    // Counting steps until nothing is left behind shows how many entries the history kept.
    while (walked.canGoBack()) {
        walked.wentBack(walked.backTarget());
        ++backSteps;
    }
    QVERIFY(backSteps <= NavigationHistory::Limit);
    QCOMPARE(history.backTarget(), backTarget);
    QCOMPARE(history.forwardTarget(), forwardTarget);
    // canGoBack and canGoForward must agree with whether each target is empty.
    QCOMPARE(history.canGoBack(), !backTarget.isEmpty());
    QCOMPARE(history.canGoForward(), !forwardTarget.isEmpty());
}

void tst_MainWindow::locationLine_data()
{
    // "%T/" is replaced with the test directory, which already ends in a slash.
    QTest::addColumn<QString>("typed");    // "%T" stands for the test directory
    QTest::addColumn<bool>("escape");      // Escape instead of Enter
    QTest::addColumn<QString>("expected"); // listed afterwards, below the test directory
    QTest::addColumn<QString>("error");    // shown in the window, or empty

    QTest::newRow("absolute") << "%T/Top/Inner" << false << "Top/Inner/" << "";
    // A relative entry is taken from the listed folder, Top/.
    QTest::newRow("relative to the listed folder") << "Inner" << false << "Top/Inner/" << "";
    // "." parts and doubled slashes are dropped from the result.
    QTest::newRow("dots and slashes") << "%T/Top/./Inner//" << false << "Top/Inner/" << "";
    // ".." from Top/ leads to the test directory, and Other below it.
    QTest::newRow("parent") << "../Other" << false << "Other/" << "";
    QTest::newRow("folder with a blank") << "Two Words" << false << "Top/Two Words/" << "";
    // A missing folder leaves the list on Top/ and names the folder as an absolute path.
    QTest::newRow("missing") << "Nope" << false << "Top/" << "\"%T/Top/Nope\": no such folder";
    QTest::newRow("a file") << "x.txt" << false << "Top/" << "\"%T/Top/x.txt\" is not a folder";
    // Escape closes the line and moves nothing, even with a valid name typed.
    QTest::newRow("Escape") << "Inner" << true << "Top/" << "";
}

void tst_MainWindow::locationLine()
{
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(QString, expected);
    QFETCH(QString, error);

    TestDir tmp;
    for (const char *name : {"Top", "Top/Inner", "Top/Two Words", "Other"})
        QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile("Top/x.txt"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path() + QStringLiteral("Top/"));
    list()->CurrentView()->setFocus();
    QTRY_VERIFY(list()->CurrentView()->hasFocus());

    // Ctrl+L is sent to the list, where the window's shortcut must reach it.
    QTest::keyClick(list()->CurrentView(), Qt::Key_L, Qt::ControlModifier);
    // The line starts on the listed folder, all of it selected, in place of
    // the header.
    QVERIFY(Brovia->EditLocation->isVisible());
    QVERIFY(!Brovia->LabelPanelRight->isVisible());
    QTRY_VERIFY(Brovia->EditLocation->hasFocus());
    QCOMPARE(Brovia->EditLocation->text(), tmp.path() + QStringLiteral("Top/"));
    // The whole text is selected, so whatever is typed next replaces it.
    QCOMPARE(Brovia->EditLocation->selectedText(), Brovia->EditLocation->text());

    QString text = typed;
    // Replaces every "%T/" with the test directory's path, which ends in a slash.
    text.replace(QStringLiteral("%T/"), tmp.path());
    QTest::keyClicks(Brovia->EditLocation, text);
    // The text equals what was typed, which shows the selected start text was replaced and nothing
    // was added to it.
    QCOMPARE(Brovia->EditLocation->text(), text);
    QTest::keyClick(Brovia->EditLocation, escape ? Qt::Key_Escape : Qt::Key_Return);

    // On success the line closes, the header comes back, and no error or beep is shown.
    if (error.isEmpty()) {
        QTRY_VERIFY(!Brovia->EditLocation->isVisible());
        // A successful entry moves through the tree, so the test waits for it.
        settleTree();
        QVERIFY(Brovia->LabelPanelRight->isVisible());
        QVERIFY(!Brovia->LabelLocationError->isVisible());
        QCOMPARE(m_beeps, 0);
    } else {
        // On an error the line stays open for another try, the error shows beside it, and there is
        // one beep.
        QTRY_VERIFY(Brovia->LabelLocationError->isVisible());
        // replace changes error itself before the comparison.
        QCOMPARE(Brovia->LabelLocationError->text(), error.replace(QStringLiteral("%T/"), tmp.path()));
        QVERIFY(Brovia->EditLocation->isVisible());
        QCOMPARE(m_beeps, 1);
    }
    const QString dir = tmp.path() + expected;
    // Whatever happened, the list, the tree and the path selector name the same folder.
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
}

void tst_MainWindow::locationCompletesFolderNames()
{
    TestDir tmp;
    // A hidden folder is offered as well as the others.
    for (const char *name : {"Top", "Top/Inner", "Top/Two Words", "Top/.hidden"})
        QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile("Top/x.txt"));
    QVERIFY(tmp.createSymlink("Inner", "Top/LinkToInner"));
    // One link to a folder and one to a file: only the first may be offered.
    QVERIFY(tmp.createSymlink("x.txt", "Top/LinkToFile"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    // The menu item opens the same line as Ctrl+L.
    Brovia->ItemLocation->trigger();
    QTRY_VERIFY(Brovia->EditLocation->hasFocus());

    // The folders of the folder typed so far, links to folders included,
    // read in the background; files are not offered.
    const QString top = tmp.path() + QStringLiteral("Top/");
    QTest::keyClicks(Brovia->EditLocation, top + QStringLiteral("I"));
    // The completer's model holds the candidate names as a plain string list.
    auto *names = qobject_cast<QStringListModel *>(Brovia->EditLocation->completer()->model());
    QVERIFY(names);
    // Absolute paths with a trailing slash, in this order; x.txt and LinkToFile are not included.
    const QStringList folders{top + ".hidden/", top + "Inner/", top + "LinkToInner/", top + "Two Words/"};
    // The names are read in the background, so the comparison is retried until they arrive.
    QTRY_COMPARE(names->stringList(), folders);
    // What is typed narrows them down.
    QCOMPARE(Brovia->EditLocation->completer()->completionPrefix(), top + QStringLiteral("I"));
    // Of the four folders only Inner/ begins with the typed "I".
    QCOMPARE(Brovia->EditLocation->completer()->completionCount(), 1);
    QCOMPARE(Brovia->EditLocation->completer()->currentCompletion(), top + QStringLiteral("Inner/"));
}

void tst_MainWindow::hiddenEntriesSwitch_data()
{
    // The attribute sets travel as their bit patterns, a quint8.
    QTest::addColumn<quint8>("before");
    QTest::addColumn<bool>("byKey"); // else the View menu's item
    QTest::addColumn<quint8>("after");
    QTest::addColumn<QStringList>("rows");

    const QStringList plain{"Seen", "seen.txt"};
    // Folders come before files, and names starting with a dot are sorted with the rest.
    const QStringList all{".HiddenDir", "Seen", ".hidden.txt", "seen.txt"};
    QTest::newRow("Ctrl+H shows them") << TFileTypes{ftArchive, ftReadonly}.bits() << true
                                       << TFileTypes{ftArchive, ftReadonly, ftHidden}.bits() << all;
    QTest::newRow("menu item shows them") << TFileTypes{ftArchive, ftReadonly}.bits() << false
                                          << TFileTypes{ftArchive, ftReadonly, ftHidden}.bits() << all;
    QTest::newRow("Ctrl+H hides them again") << TFileTypes{ftArchive, ftReadonly, ftHidden}.bits() << true
                                             << TFileTypes{ftArchive, ftReadonly}.bits() << plain;
    // With ftAll, Ctrl+H gives an explicit set of the other attributes without ftHidden, so hidden
    // entries are no longer shown.
    QTest::newRow("All gives way to the other attributes") << TFileTypes{ftAll}.bits() << true
        << TFileTypes{ftArchive, ftReadonly, ftSystem, ftTemporary}.bits() << plain;
}

void tst_MainWindow::hiddenEntriesSwitch()
{
    QFETCH(quint8, before);
    QFETCH(bool, byKey);
    QFETCH(quint8, after);
    QFETCH(QStringList, rows);

    TestDir tmp;
    QVERIFY(tmp.createDir("Seen"));
    QVERIFY(tmp.createDir(".HiddenDir"));
    QVERIFY(tmp.createFile("seen.txt"));
    QVERIFY(tmp.createFile(".hidden.txt"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    // The set is given before the folder is listed, so the first read already uses it.
    list()->SetFileTypes(TFileTypes::fromBits(before));
    selectInTree(tmp.path());
    const TFileTypes typesBefore = TFileTypes::fromBits(before);
    // The menu item counts as checked when hidden entries are listed, either by ftHidden or by
    // ftAll.
    QCOMPARE(Brovia->ItemShowHidden->isChecked(), typesBefore.contains(ftHidden) || typesBefore.contains(ftAll));

    if (byKey) {
        list()->CurrentView()->setFocus();
        // Ctrl+H is sent to the list's view, which must have the focus for the key to reach it.
        QTest::keyClick(list()->CurrentView(), Qt::Key_H, Qt::ControlModifier);
    } else {
        Brovia->ItemShowHidden->trigger();
    }

    // The switch changes only the hidden bit, or replaces ftAll as the last row shows.
    QCOMPARE(list()->FileTypes().bits(), after);
    QCOMPARE(rowCaptions(list()), rows);
    const TFileTypes typesAfter = TFileTypes::fromBits(after);
    QCOMPARE(Brovia->ItemShowHidden->isChecked(), typesAfter.contains(ftHidden));
    // The count follows the rows.
    QVERIFY2(status().endsWith(QStringLiteral("%1 file(s)").arg(rows.size(), 3)), qPrintable(status()));
    // The Attributes dialog shows the same state.
    bool hiddenBox = false;
    // ModalUser runs this function on the dialog once it is shown modally; rejecting keeps the
    // list's set as it is.
    ModalUser user([&](QDialog &dialog) {
        hiddenBox = boxTicked(dialog, "cbHidden");
        dialog.reject();
    });
    Brovia->ItemSetAttributesClick();
    // Shows that the dialog was shown and closed by the function above, not left open.
    QVERIFY(user.endedByUser());
    QCOMPARE(hiddenBox, typesAfter.contains(ftHidden));
}

void tst_MainWindow::refreshRereadsList_data()
{
    QTest::addColumn<bool>("byKey"); // else the menu item

    QTest::newRow("F5") << true;
    QTest::newRow("View > Refresh") << false;
}

void tst_MainWindow::refreshRereadsList()
{
    QFETCH(bool, byKey);

    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    QVERIFY(tmp.createFile("D/old.txt"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    const QString dir = tmp.path() + QStringLiteral("D/");
    selectInTree(dir);
    // Taken before the new file exists, to show the status line changes with the refresh.
    const QString statusBefore = status();
    // The file is made after the folder is listed, so only a re-read can show it.
    QVERIFY(tmp.createFile("D/new.txt"));
    // Reset so the count holds only the rows read by the refresh.
    m_rowsAdded = 0;

    if (byKey) {
        list()->CurrentView()->setFocus();
        QTest::keyClick(list()->CurrentView(), Qt::Key_F5);
    } else {
        Brovia->ItemRefresh->trigger();
    }

    // The new file sorts before the old one by name.
    QCOMPARE(rowCaptions(list()), (QStringList{"new.txt", "old.txt"}));
    // Both rows are read again, not only the new one.
    QCOMPARE(m_rowsAdded, 2);
    QCOMPARE(list()->Directory(), dir);
    // The status line follows the rows read now.
    QCOMPARE(status(), dir + QStringLiteral("    2 file(s)"));
    QCOMPARE(statusBefore, dir + QStringLiteral("    1 file(s)"));
}

void tst_MainWindow::statusFollowsTheList_data()
{
    QTest::addColumn<QString>("listed");   // below the test directory
    // "make X" creates an empty file, "delete X" removes a file, or a folder with its contents.
    QTest::addColumn<QString>("change");   // what happens on disk
    // true presses Refresh after the change; false waits for the list to follow the disk by
    // itself.
    QTest::addColumn<bool>("refresh");     // F5 afterwards
    QTest::addColumn<QString>("expected"); // listed at the end
    QTest::addColumn<QString>("after");    // the status line after the directory

    QTest::newRow("file made, F5") << "D/" << "make D/new.txt" << true << "D/" << "    3 file(s)";
    QTest::newRow("file made, live") << "D/" << "make D/new.txt" << false << "D/" << "    3 file(s)";
    QTest::newRow("file deleted, live") << "D/" << "delete D/one.txt" << false << "D/" << "    1 file(s)";
    // With D gone, the window ends on the test directory, which then holds only E: one entry, and
    // the status line names the deleted folder.
    QTest::newRow("folder deleted, live") << "D/" << "delete D" << false << ""
                                          << "    1 file(s)  -  \"%T/D/\" was deleted";
    QTest::newRow("folder deleted, F5") << "D/" << "delete D" << true << ""
                                        << "    1 file(s)  -  \"%T/D/\" was deleted";
    // E and E/F go at once; the window ends on the test directory, which still holds D.
    QTest::newRow("folder and its parent deleted") << "E/F/" << "delete E" << false << ""
                                                   << "    1 file(s)  -  \"%T/E/F/\" was deleted";
}

void tst_MainWindow::statusFollowsTheList()
{
    QFETCH(QString, listed);
    QFETCH(QString, change);
    QFETCH(bool, refresh);
    QFETCH(QString, expected);
    QFETCH(QString, after);

    TestDir tmp;
    for (const char *name : {"D", "E", "E/F"})
        QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile("D/one.txt"));
    QVERIFY(tmp.createFile("D/two.txt"));
    QVERIFY(tmp.createFile("E/F/three.txt"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path() + listed);
    QCOMPARE(list()->Directory(), tmp.path() + listed);

    const QString target = tmp.path() + change.section(QLatin1Char(' '), 1);
    // Opening a missing file for writing creates it empty.
    if (change.startsWith(QLatin1String("make")))
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    else if (QFileInfo(target).isDir())
        QVERIFY(QDir(target).removeRecursively());
    else
        QVERIFY(QFile::remove(target));
    if (refresh)
        Brovia->ItemRefresh->trigger();

    // The tree, the path selector, the list and the status line end up
    // together on a folder that exists, the status line saying what happened.
    const QString dir = tmp.path() + expected;
    // The expected line is the directory followed by the count and, for deletions, the message
    // naming the deleted folder.
    const QString line = dir + after.replace(QStringLiteral("%T/"), tmp.path());
    // Changes on disk reach the list through notifications that can be slow, so up to 20 seconds
    // are allowed.
    QTRY_COMPARE_WITH_TIMEOUT(status(), line, 20000);
    settleTree();
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    // The header names the folder and the unchanged all-files mask.
    QCOMPARE(header(), QStringLiteral("[%1] ( *.* )").arg(dir));
    // A deleted folder is not one to go back to.
    QVERIFY(Brovia->History().backTarget() != tmp.path() + listed);
}

void tst_MainWindow::refreshKeepsSelectionAndScroll_data()
{
    QTest::addColumn<TViewStyle>("style");
    // true deletes the selected file before F5, so the selection has nothing left to follow.
    QTest::addColumn<bool>("selectedGone"); // the selected file is deleted before F5

    QTest::newRow("large icons") << vsIcon << false;
    QTest::newRow("small icons") << vsSmallIcon << false;
    QTest::newRow("list") << vsList << false;
    QTest::newRow("details") << vsReport << false;
    QTest::newRow("details, the selected file deleted") << vsReport << true;
    QTest::newRow("large icons, the selected file deleted") << vsIcon << true;
}

void tst_MainWindow::refreshKeepsSelectionAndScroll()
{
    QFETCH(TViewStyle, style);
    QFETCH(bool, selectedGone);

    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    // Names are zero-padded to three digits, f000 to f399, so their name order is their number
    // order.
    for (int i = 0; i < 400; ++i)
        QVERIFY(tmp.createFile(QStringLiteral("D/f%1.txt").arg(i, 3, 10, QLatin1Char('0')).toUtf8()));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    list()->SetViewStyle(style);
    selectInTree(tmp.path() + QStringLiteral("D/"));
    QAbstractItemView *view = list()->CurrentView();
    // The list's only scroll direction: down, or sideways for the list style.
    QScrollBar *bar = style == vsList ? view->horizontalScrollBar() : view->verticalScrollBar();
    // Waits until the view has laid out enough rows to scroll, beyond a range of 10.
    QTRY_VERIFY(bar->maximum() > 10);

    // Row 250 holds f250.txt because the padded names sort by number.
    TListItem *chosen = list()->Items()->at(250);
    QCOMPARE(chosen->caption(), QStringLiteral("f250.txt"));
    list()->SetSelected(chosen);
    // Two thirds of the range, e.g. a maximum of 900 gives 600.
    const int scrolled = bar->maximum() * 2 / 3;
    bar->setValue(scrolled);
    // Both bars are recorded, so a shift in the other direction is caught too.
    const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    if (selectedGone)
        QVERIFY(QFile::remove(tmp.path() + QStringLiteral("D/f250.txt")));

    list()->CurrentView()->setFocus();
    QTest::keyClick(list()->CurrentView(), Qt::Key_F5);

    // The deleted file's row is gone after the re-read.
    QCOMPARE(list()->Items()->count(), selectedGone ? 399 : 400);
    if (selectedGone) {
        // With the file gone, no other row takes over the selection.
        QCOMPARE(list()->SelCount(), 0);
    } else {
        QVERIFY(list()->Selected());
        QCOMPARE(list()->Selected()->caption(), QStringLiteral("f250.txt"));
        // The focus stays on the same row as the selection.
        QCOMPARE(list()->ItemFocused(), list()->Selected());
        QCOMPARE(list()->SelCount(), 1);
    }
    // The views lay the new rows out a batch at a time: the place comes back
    // once they reach it, and stays.
    QTRY_COMPARE(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()), scroll);
    // And the bar returns to the exact value set before the refresh.
    QCOMPARE(bar->value(), scrolled);
}

void tst_MainWindow::statusSaysAFolderCannotBeRead()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Locked"));
    QVERIFY(tmp.createFile("Locked/inside.txt"));
    // An empty permission set: nobody may read or enter the folder.
    QVERIFY(QFile::setPermissions(tmp.path() + QStringLiteral("Locked"), QFileDevice::Permissions()));
    const PermissionChecksForRoot asOtherUsers;
    Brovia->show();
    selectInTree(tmp.path() + QStringLiteral("Locked/"));
    const QString dir = tmp.path() + QStringLiteral("Locked/");
    QCOMPARE(list()->Directory(), dir);
    // The list is empty because the folder cannot be read, not because it
    // holds nothing: the status line says so, with the reason.
    QTRY_COMPARE(status(), dir + QStringLiteral("    0 file(s), cannot be read: ") + qt_error_string(EACCES));
    // Gives the owner read, write and search back; without them the folder's contents could not be
    // removed.
    QVERIFY(QFile::setPermissions(tmp.path() + QStringLiteral("Locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                         | QFileDevice::ExeOwner));
}

void tst_MainWindow::exitKeyCloses_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("Ctrl+Q") << true;
    QTest::newRow("File > Exit") << false;
}

void tst_MainWindow::exitKeyCloses()
{
    QFETCH(bool, byKey);

    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    // The key goes to the tree, not the list: Ctrl+Q works whatever has the focus.
    if (byKey)
        QTest::keyClick(Brovia->DirTree1, Qt::Key_Q, Qt::ControlModifier);
    else
        Brovia->ItemExit->trigger();
    // Closing hides the window, which the test waits for.
    QTRY_VERIFY(!Brovia->isVisible());
}

void tst_MainWindow::noInPlaceRename()
{
    // F2 stands for every way into an in-place edit: the read-only list
    // turns all of them off at once. (The slow second click opens its editor
    // after a delay that the offscreen platform does not give a test.)
    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    QVERIFY(tmp.createFile("D/README"));
    Brovia->show();
    Brovia->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    selectInTree(tmp.path() + QStringLiteral("D/"));
    // The folder's single file is the only row.
    QCOMPARE(rowCaptions(list()), QStringList{"README"});
    QAbstractItemView *view = list()->CurrentView();
    view->setFocus();
    list()->SetSelected(list()->Items()->at(0));

    QTest::keyClick(view, Qt::Key_F2);
    // No editor opens, so nothing typed can make the row lie about the file.
    QVERIFY(view->findChildren<QLineEdit *>().isEmpty());
    QVERIFY(!view->isPersistentEditorOpen(view->currentIndex()));
    // Typed letters then go to the keyboard search, not to an editor.
    QTest::keyClicks(view, QStringLiteral("NEWNAME"));
    QTest::keyClick(view, Qt::Key_Return);
    // The caption and the file on disk are both unchanged.
    QCOMPARE(rowCaptions(list()), QStringList{"README"});
    QVERIFY(QFile::exists(tmp.path() + QStringLiteral("D/README")));
}

void tst_MainWindow::headerKeepsLetterCase_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("capital") << "Downloads";
    QTest::newRow("mixed") << "MiXeD Case";
    // Non-ASCII capital letters, which a lower-casing of the path would change.
    QTest::newRow("non-ASCII capitals") << QStringLiteral("\u00c4RGER \u0130stanbul");
    QTest::newRow("lower") << "plain";
}

void tst_MainWindow::headerKeepsLetterCase()
{
    QFETCH(QString, name);

    TestDir tmp;
    // The folder is created under its UTF-8 name.
    QVERIFY(tmp.createDir(name.toUtf8()));
    const QString dir = tmp.path() + name + QLatin1Char('/');
    selectInTree(dir);
    // The header is built from the directory as it stands, with no change of letter case; the
    // window need not be shown for it.
    QCOMPARE(header(), QStringLiteral("[") + dir + QStringLiteral("] ( *.* )"));
    // An empty folder counts zero rows.
    QCOMPARE(status(), dir + QStringLiteral("    0 file(s)"));
    // The search window's directories keep theirs too: searchWindow.
}

// --- Sort arrow, pictures, window size, start -------------------------------------

void tst_MainWindow::sortIndicatorFollowsSort_data()
{
    QTest::addColumn<QStringList>("clicks");   // captions of the headers clicked
    QTest::addColumn<QString>("column");       // caption under the arrow
    QTest::addColumn<int>("order");            // Qt::SortOrder of the rows on screen
    QTest::addColumn<QStringList>("rows");

    const int up = int(Qt::AscendingOrder);
    const int down = int(Qt::DescendingOrder);
    // The folder Sub stays above the files in every order.
    QTest::newRow("at first: Name, A to Z") << QStringList{} << "Nome" << up << QStringList{"Sub", "a.txt", "b.txt"};
    QTest::newRow("Name again: Z to A") << QStringList{"Nome"} << "Nome" << down << QStringList{"Sub", "b.txt", "a.txt"};
    // b.txt, 20 bytes, before a.txt, 300 bytes.
    QTest::newRow("Size: smallest first") << QStringList{"Dimensioni"} << "Dimensioni" << up
                                          << QStringList{"Sub", "b.txt", "a.txt"};
    QTest::newRow("Size twice: largest first") << QStringList{"Dimensioni", "Dimensioni"} << "Dimensioni" << down
                                               << QStringList{"Sub", "a.txt", "b.txt"};
    // The time columns run newest first unless reversed.
    QTest::newRow("Modified: newest first") << QStringList{"Modificato"} << "Modificato" << down
                                            << QStringList{"Sub", "b.txt", "a.txt"};
    QTest::newRow("Modified twice: oldest first") << QStringList{"Modificato", "Modificato"} << "Modificato" << up
                                                  << QStringList{"Sub", "a.txt", "b.txt"};
}

void tst_MainWindow::sortIndicatorFollowsSort()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, column);
    QFETCH(int, order);
    QFETCH(QStringList, rows);

    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    QVERIFY(tmp.createDir("D/Sub"));
    // a.txt is the larger and the older file, so size and time orders run against the name order.
    QVERIFY(tmp.createFile("D/a.txt", QByteArray(300, 'a')));
    QVERIFY(tmp.createFile("D/b.txt", QByteArray(20, 'b')));
    QVERIFY(tmp.setTimes("D/a.txt", 1000000000, 1000000000));
    QVERIFY(tmp.setTimes("D/b.txt", 1200000000, 1200000000));
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    // The details view is chosen before listing, so the header exists with its columns when the
    // rows arrive.
    Brovia->BtnViewReport->click();
    selectInTree(tmp.path() + QStringLiteral("D/"));

    QHeaderView *header = list()->ReportView()->header();
    // Finds a column by its shown caption and returns -1 if none matches, so the test does not
    // depend on the order of the columns.
    const auto sectionOf = [header](const QString &caption) {
        for (int section = 0; section < header->count(); ++section)
            if (header->model()->headerData(section, Qt::Horizontal).toString() == caption)
                return section;
        return -1;
    };
    for (const QString &caption : clicks) {
        const int section = sectionOf(caption);
        QVERIFY(section >= 0);
        // Clicks the middle of the section, taking the header's scroll into account through the
        // viewport position.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QCOMPARE(rowCaptions(list()), rows);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), sectionOf(column));
    QCOMPARE(int(header->sortIndicatorOrder()), order);

    // A re-read builds the columns again: the arrow stays where it was.
    Brovia->ItemRefresh->trigger();
    QCOMPARE(header->sortIndicatorSection(), sectionOf(column));
    QCOMPARE(int(header->sortIndicatorOrder()), order);

    // Without the property the header shows no arrow (the widget's default).
    list()->SetSortIndicator(false);
    QVERIFY(!header->isSortIndicatorShown());
}

namespace {

QPalette lightPalette()
{
    // Fusion's standard palette is a light one; the style returned by create is owned here and
    // deleted at the end of the function.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// A dark scheme as Fusion users set it.
QPalette darkPalette()
{
    // Starts from the default palette and changes only the roles the toolbar pictures are drawn
    // against.
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::Base, QColor(0x19, 0x19, 0x19));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

// A brightness from 0 to 255 with weights per thousand: 0x35 grey gives (299 + 587 + 114) × 53 /
// 1000 = 53, white gives 255.
int luminance(QColor c)
{
    return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
}

} // namespace

void tst_MainWindow::toolbarPicturesFollowPalette_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("scale");

    // Five pictures, each tried on a light and a dark palette at scales 1 and 2: twenty rows.
    const std::array<std::pair<ToolbarPictures::Picture, const char *>, 5> pictures{{
        {ToolbarPictures::GoUp, "go up"},
        {ToolbarPictures::ViewIcons, "icons"},
        {ToolbarPictures::ViewSmallIcons, "small icons"},
        {ToolbarPictures::ViewList, "list"},
        {ToolbarPictures::ViewDetails, "details"},
    }};
    for (const auto &[picture, name] : pictures) {
        for (const bool dark : {false, true}) {
            for (const int scale : {1, 2}) {
                // Row names read like "go up, dark, 2x".
                QTest::addRow("%s, %s, %dx", name, dark ? "dark" : "light", scale) << int(picture) << dark << scale;
            }
        }
    }
}

void tst_MainWindow::toolbarPicturesFollowPalette()
{
    QFETCH(int, picture);
    QFETCH(bool, dark);
    QFETCH(int, scale);

    const QPalette palette = dark ? darkPalette() : lightPalette();
    // The picture is drawn for the given palette and scale and turned into an image whose pixels
    // can be read.
    const QImage image = ToolbarPictures::drawn(ToolbarPictures::Picture(picture), palette, scale).toImage();
    // 16 by 16 pixels at scale 1, 32 by 32 at scale 2.
    QCOMPARE(image.size(), QSize(16, 16) * scale);
    // Most of what is drawn stands out from the toolbar's background.
    const int background = luminance(palette.color(QPalette::Button));
    int drawn = 0;
    int visible = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels less than half opaque count as background.
            if (pixel.alpha() < 128)
                continue;
            ++drawn;
            // A drawn pixel stands out when its brightness differs from the background's by 50 or
            // more.
            if (std::abs(luminance(pixel) - background) >= 50)
                ++visible;
        }
    }
    // The picture must not be nearly empty: more than 20 pixels at scale 1, more than 80 at scale
    // 2.
    QVERIFY(drawn > 20 * scale * scale);
    // At least eight drawn pixels in ten must stand out: 100 drawn needs 80 visible.
    QVERIFY2(visible * 10 >= drawn * 8, qPrintable(QStringLiteral("%1 of %2 pixels stand out").arg(visible).arg(drawn)));
}

void tst_MainWindow::windowFitsScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    // The layout puts the window at (218, 198), 800 x 500; the frame takes 4
    // pixels on three sides and 28 above.
    QTest::newRow("room enough: as laid out") << QRect(0, 0, 1920, 1080) << QRect(218, 198, 800, 500);
    // The framed window is 532 pixels tall; to end 4 pixels above 600 its top moves up to 96,
    // while x stays.
    QTest::newRow("fits, but not at its place: moved up") << QRect(0, 0, 1024, 600) << QRect(218, 96, 800, 500);
    // The framed 808 by 532 does not fit in 800 by 500: the window shrinks to 792 by 468 and sits
    // at (4, 28), inside the frame.
    QTest::newRow("1600 x 1000 at scale 2") << QRect(0, 0, 800, 500) << QRect(4, 28, 792, 468);
    // The area starts at y 24, so the window starts at 24 + 28 = 52 and is 476 − 32 = 444 tall.
    QTest::newRow("a panel on top, scale 2") << QRect(0, 24, 800, 476) << QRect(4, 52, 792, 444);
    // Only the width shrinks, to 632; the framed height of 532 is centred in 1000, so the frame's
    // top is at 234 and the window's at 262.
    QTest::newRow("narrow and tall: narrowed and centred") << QRect(0, 0, 640, 1000) << QRect(4, 262, 632, 500);
    // A screen placed to the right keeps its x offset: 1920 + 4 = 1924.
    QTest::newRow("second screen to the right") << QRect(1920, 0, 800, 500) << QRect(1924, 28, 792, 468);
}

void tst_MainWindow::windowFitsScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);

    // Four pixels of frame on the left, right and bottom, 28 on top.
    const QMargins frame(4, 28, 4, 4);
    const QRect fitted = fittedWindowGeometry(QRect(218, 198, 800, 500), available, frame);
    QCOMPARE(fitted, expected);
    // The window with its frame lies wholly inside the available area.
    QVERIFY(available.contains(fitted.marginsAdded(frame)));
}

void tst_MainWindow::startArguments_data()
{
    // The messages are expected as written, after the same "<tmp>" replacement.
    QTest::addColumn<QStringList>("arguments"); // "<tmp>" stands for the test directory
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("selectedFile");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("none") << QStringList{} << "" << "" << QStringList{};
    QTest::newRow("a folder") << QStringList{"<tmp>Here"} << "<tmp>Here/" << "" << QStringList{};
    QTest::newRow("a folder with its slash") << QStringList{"<tmp>Here/"} << "<tmp>Here/" << "" << QStringList{};
    // Names are compared with their letter case, so "HERE" is another folder, which does not
    // exist.
    QTest::newRow("a folder in another case is another folder")
        << QStringList{"<tmp>HERE"} << "" << "" << QStringList{"brovia: \"<tmp>HERE\": no such folder"};
    // "." and ".." parts are resolved before the folder is checked.
    QTest::newRow("dots") << QStringList{"<tmp>./Here/../Here/."} << "<tmp>Here/" << "" << QStringList{};
    QTest::newRow("missing") << QStringList{"<tmp>Gone"} << "" << ""
                             << QStringList{"brovia: \"<tmp>Gone\": no such folder"};
    // A file argument lists its folder and selects the file.
    QTest::newRow("a file: its folder, the file selected")
        << QStringList{"<tmp>file.txt"} << "<tmp>" << "<tmp>file.txt" << QStringList{};
    QTest::newRow("a file through dots") << QStringList{"<tmp>Here/../Here/inner.txt"} << "<tmp>Here/"
                                         << "<tmp>Here/inner.txt" << QStringList{};
    // A trailing slash asks for a folder, so a file written that way is an error.
    QTest::newRow("a file with a slash is no folder")
        << QStringList{"<tmp>file.txt/"} << "" << "" << QStringList{"brovia: \"<tmp>file.txt/\" is not a folder"};
    // Only the first argument is listed; the others are named in a message.
    QTest::newRow("two folders: the first") << QStringList{"<tmp>Here", "<tmp>Other"} << "<tmp>Here/" << ""
                                            << QStringList{"brovia: lists one folder; \"<tmp>Other\" is left out"};
    // An empty argument gives its own message and lists nothing.
    QTest::newRow("empty") << QStringList{""} << "" << "" << QStringList{"brovia: the folder name is empty"};
}

void tst_MainWindow::startArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, directory);
    QFETCH(QString, selectedFile);
    QFETCH(QStringList, messages);

    TestDir tmp;
    QVERIFY(tmp.createDir("Here"));
    QVERIFY(tmp.createDir("Other"));
    QVERIFY(tmp.createFile("file.txt"));
    QVERIFY(tmp.createFile("Here/inner.txt"));
    // Takes its argument by value, so it returns a changed copy and leaves the data row untouched.
    const auto placed = [&tmp](QString text) { return text.replace(QStringLiteral("<tmp>"), tmp.path()); };
    for (QString &argument : arguments)
        argument = placed(argument);
    for (QString &message : messages)
        message = placed(message);

    // Only the arguments are checked here; the window is not involved.
    const StartArguments start = checkStartArguments(arguments);
    QCOMPARE(start.directory, placed(directory));
    QCOMPARE(start.selectedFile, placed(selectedFile));
    QCOMPARE(start.messages, messages);
}

void tst_MainWindow::startDirectoryListsInStep()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Start"));
    QVERIFY(tmp.createDir("Start/Deep"));
    QVERIFY(tmp.createFile("Start/Deep/one.txt"));
    // A relative argument is taken from the current directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path() + QStringLiteral("Start")));
    const StartArguments start = checkStartArguments({QStringLiteral("Deep")});
    // Restored right after the call, so nothing that follows runs in the test's folder.
    QVERIFY(QDir::setCurrent(before));
    const QString dir = tmp.path() + QStringLiteral("Start/Deep/");
    QCOMPARE(start.directory, dir);

    // The directory is opened before the window is shown, as at start, and the tree, the selector
    // and the list must still agree once shown.
    QVERIFY(Brovia->OpenDirectory(start.directory));
    settleTree();
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(rowCaptions(list()), QStringList{"one.txt"});
    QCOMPARE(status(), dir + QStringLiteral("    1 file(s)"));

    // A path the tree cannot select changes nothing.
    Brovia->OpenDirectory(tmp.path() + QStringLiteral("Missing/"));
    settleTree();
    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(list()->Directory(), dir);
}

void tst_MainWindow::startFolderInTheWindow_data()
{
    QTest::addColumn<QString>("argument"); // "<tmp>" stands for the test directory
    QTest::addColumn<QString>("listed");   // the folder listed, "" for none
    // Empty means no row is selected.
    QTest::addColumn<QString>("selected"); // the caption of the selected row
    QTest::addColumn<QString>("message");  // what the status bar says instead

    QTest::newRow("a folder") << "<tmp>Start" << "<tmp>Start/" << "" << "";
    // A file argument lists its folder and selects the file's row.
    QTest::newRow("a file: its folder, its row selected")
        << "<tmp>Start/s10.txt" << "<tmp>Start/" << "s10.txt" << "";
    // Nothing is listed and the status bar carries the message instead.
    QTest::newRow("a missing folder") << "<tmp>Gone" << "" << ""
                                      << "brovia: \"<tmp>Gone\": no such folder";
}

void tst_MainWindow::startFolderInTheWindow()
{
    QFETCH(QString, argument);
    QFETCH(QString, listed);
    QFETCH(QString, selected);
    QFETCH(QString, message);

    TestDir tmp;
    QVERIFY(tmp.createDir("Start"));
    QVERIFY(tmp.createDir("Start/sub"));
    for (const char *name : {"Start/a.txt", "Start/s10.txt", "Start/s2.txt", "Start/zz.txt"})
        QVERIFY(tmp.createFile(name));
    const auto placed = [&tmp](QString text) { return text.replace(QStringLiteral("<tmp>"), tmp.path()); };

    Brovia->show();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    // Runs the start check for this window; the check's result arrives later, through the checked
    // signal.
    StartFolder start(Brovia);
    // Counts the checked signals, so the test can wait for the one check to finish.
    QSignalSpy checked(&start, &StartFolder::checked);
    start.start({placed(argument)});
    // The list takes the keys from the start, before the check comes back.
    QCOMPARE(QApplication::focusWidget(), list()->CurrentView());
    // Exactly one checked signal for one start.
    QTRY_COMPARE(checked.count(), 1);
    settleTree();

    if (listed.isEmpty()) {
        // A missing folder leaves the list without a directory.
        QCOMPARE(list()->Directory(), QString());
        QCOMPARE(status(), placed(message));
        return;
    }
    QCOMPARE(Brovia->DirTree1->SelectedPath(), placed(listed));
    QCOMPARE(list()->Directory(), placed(listed));
    // The folder comes first; the files follow in plain character order, so "s10.txt" sorts before
    // "s2.txt".
    QCOMPARE(rowCaptions(list()), (QStringList{"sub", "a.txt", "s10.txt", "s2.txt", "zz.txt"}));
    if (!selected.isEmpty()) {
        // The selection may be made after the rows arrive, so it is waited for.
        QTRY_VERIFY(list()->Selected());
        QCOMPARE(list()->Selected()->caption(), selected);
        QCOMPARE(list()->ItemFocused(), list()->Selected());
    } else {
        QCOMPARE(list()->SelCount(), 0);
    }
    // Typing goes to the list's rows, not to the tree's folders.
    QCOMPARE(QApplication::focusWidget(), list()->CurrentView());
    // The letters select zz.txt by keyboard search and leave the tree's folder unchanged.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    QVERIFY(list()->Selected());
    QCOMPARE(list()->Selected()->caption(), QStringLiteral("zz.txt"));
    QCOMPARE(Brovia->DirTree1->SelectedPath(), placed(listed));
}

void tst_MainWindow::startFileRowInView()
{
    // On a slow mount the file's row is found and shown while the folder is
    // read, in the directory's order, and the rows are sorted at the end:
    // it is in view afterwards all the same.
    TestDir tmp;
    QVERIFY(tmp.createDir("source") && tmp.createDir("mnt"));
    // 2000 files named f10000 to f11999, so every name has the same length and name order is
    // number order.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(tmp.createFile(QByteArray("source/f") + QByteArray::number(10000 + i) + ".txt"));
    SlowMount mount(tmp.path() + "source", tmp.path() + "mnt", 5);
    SLOWMOUNT_OR_SKIP(mount);
    const QString file = tmp.path() + QStringLiteral("mnt/f10000.txt");
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowActive(Brovia));
    StartFolder start(Brovia);
    start.start({file});
    // Waits for the check to finish before waiting for the tree.
    QTRY_VERIFY(start.isChecked());
    settleTree();
    QTRY_VERIFY(list()->Selected());
    QCOMPARE(list()->Selected()->caption(), QStringLiteral("f10000.txt"));
    QAbstractItemView *view = list()->CurrentView();
    // The selected row's model index in column 0, used to find where the row is drawn.
    const QModelIndex row = list()->Items()->index(list()->Selected()->index(), 0);
    // The row's rectangle overlaps the viewport, so at least part of the row is on screen after
    // the sort.
    QTRY_VERIFY(view->viewport()->rect().intersects(view->visualRect(row)));
}

void tst_MainWindow::startFolderOnMountThatStoppedAnswering()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("source") && tmp.createDir("mnt"));
    QVERIFY(tmp.createFile("source/far.txt"));
    SlowMount mount(tmp.path() + "source", tmp.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    const QString folder = tmp.path() + QStringLiteral("mnt/");

    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    // From now on the mount does not answer until resumed.
    QVERIFY(mount.hang());
    StartFolder start(Brovia);
    // Returns at once: the check waits on a worker. The window goes on
    // answering meanwhile (this test runs on the window's thread).
    start.start({folder});
    // Twenty turns of the event loop: the window answers while the check waits.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    // While the mount hangs the check has not finished and nothing is listed.
    QVERIFY(!start.isChecked());
    QCOMPARE(list()->Directory(), QString());

    QVERIFY(mount.resume());
    // Once the mount answers, the check finishes within 20 seconds and the folder is listed.
    QTRY_VERIFY_WITH_TIMEOUT(start.isChecked(), 20000);
    settleTree();
    QCOMPARE(list()->Directory(), folder);
    QCOMPARE(rowCaptions(list()), QStringList{"far.txt"});
}

// --- Tree and path selector ---------------------------------------------------

void tst_MainWindow::treeSelectionListsDirectory_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("folders");
    // The status line's text after the directory.
    QTest::addColumn<QString>("countText");

    // Two spaces, then the count right-aligned in three places: "    0 file(s)".
    QTest::newRow("empty") << 0 << 0 << "    0 file(s)";
    // Folders count as rows: 5 files and 2 folders make 7.
    QTest::newRow("seven rows, folders count") << 5 << 2 << "    7 file(s)";
    QTest::newRow("three digits") << 120 << 3 << "  123 file(s)";
    // 1234 is wider than the three-place field, so it is written in full after the two spaces,
    // without padding.
    QTest::newRow("wider than the field") << 1230 << 4 << "  1234 file(s)";
}

void tst_MainWindow::treeSelectionListsDirectory()
{
    QFETCH(int, files);
    QFETCH(int, folders);
    QFETCH(QString, countText);

    TestDir tmp;
    QVERIFY(tmp.createDir("Data"));
    for (int i = 0; i < files; ++i)
        QVERIFY(tmp.createFile("Data/File" + QByteArray::number(i) + ".txt"));
    for (int i = 0; i < folders; ++i)
        QVERIFY(tmp.createDir("Data/Sub" + QByteArray::number(i)));
    const QString dir = tmp.path() + QStringLiteral("Data/");

    selectInTree(dir);

    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(list()->Items()->count(), files + folders);
    // Each row is read once: the selection does not list the folder twice.
    QCOMPARE(m_rowsAdded, files + folders); // read once
    // The header and the status bar show the directory in its own letter
    // case: lower-cased, it would name another folder.
    QCOMPARE(header(), QStringLiteral("[") + dir + QStringLiteral("] ( *.* )"));
    // The name keeps its capital D.
    QVERIFY(header().contains(QStringLiteral("/Data/]")));
    QCOMPARE(status(), dir + countText);
    // A folder below the root can always go up.
    QVERIFY(Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::oddDirectoryNamesListThemselves_data()
{
    QTest::addColumn<QByteArray>("name");
    // %1 and %2 in the name must show literally in the header and the status line, not be replaced
    // by other text.
    QTest::newRow("percent place markers") << QByteArray("x%1y %2");
    // The neighbours "a" and "b" exist, so reading "a;b" as two names would list one of them
    // instead.
    QTest::newRow("semicolon") << QByteArray("a;b");
    // A name ending in a semicolon must not be read as "b".
    QTest::newRow("semicolon at the end") << QByteArray("b;");
    // A newline in the name must not split the header or the status line into two lines.
    QTest::newRow("newline") << QByteArray("new\nline");
    QTest::newRow("tab and carriage return") << QByteArray("tab\there\r");
    // Every C0 control, DEL, NEL and the two Unicode separators at once.
    QByteArray controls("c");
    // Every byte from 1 to 0x1F, after a leading "c".
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    // DEL and the UTF-8 forms of NEL and the line and paragraph separators complete the set.
    QTest::newRow("every control character") << controls + "\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xa9";
}

void tst_MainWindow::oddDirectoryNamesListThemselves()
{
    QFETCH(QByteArray, name);
    TestDir tmp;
    // Neighbours named like the parts of the name must not be listed instead.
    QVERIFY(tmp.createDir("a"));
    QVERIFY(tmp.createFile("a/neighbour.txt"));
    QVERIFY(tmp.createDir("b"));
    QVERIFY(tmp.createFile("b/neighbour.txt"));
    // The folder is made under the exact bytes of the name.
    QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile(name + "/inside.txt"));
    // The expected directory is the name decoded as UTF-8.
    const QString dir = tmp.path() + QString::fromUtf8(name) + QLatin1Char('/');

    selectInTree(dir);

    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(list()->Items()->count(), 1);
    QCOMPARE(list()->Items()->at(0)->caption(), QStringLiteral("inside.txt"));
    // Only inside.txt is read: no neighbour's file was listed in its place.
    QCOMPARE(m_rowsAdded, 1);
    // Control characters show as their symbols: each text stays on one line.
    // (The rule written out again: a C0 control as U+2400 + its code, DEL as
    // U+2421, NEL and the line and paragraph separators as U+2424.)
    const auto visible = [](QString text) {
        for (QChar &c : text) {
            // A C0 control maps into the control-pictures block: a tab, 0x09, becomes U+2409.
            if (c.unicode() < 0x20)
                c = QChar(0x2400 + c.unicode());
            else if (c.unicode() == 0x7F)
                c = QChar(0x2421);
            else if (c.unicode() == 0x85 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                c = QChar(0x2424);
        }
        return text;
    };
    const QString shown = visible(dir);
    // The shared single-line helper gives the same text as the rule written out above.
    QCOMPARE(platform::singleLineText(dir), shown);
    QCOMPARE(header(), QStringLiteral("[") + shown + QStringLiteral("] ( *.* )"));
    // The status line shows the visible form followed by the count.
    QCOMPARE(status(), shown + QStringLiteral("    1 file(s)"));
    // The path selector keeps the real path, while its shown text carries the visible form of the
    // name alone.
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->currentText(), visible(QString::fromUtf8(name)));
    // True for every character that would break a line or show as a control, the ones the visible
    // form replaces.
    const auto raw = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029;
    };
    // None of the three shown texts keeps a raw control character.
    for (const QString &text : {header(), status(), Brovia->PathComboBox1->currentText()})
        QVERIFY2(std::none_of(text.cbegin(), text.cend(), raw), qPrintable(text));
    // Selecting it again reads nothing.
    m_rowsAdded = 0;
    // The tree's change handler is called again on the listed folder; the list must not read it
    // again.
    Brovia->DirTree1Change();
    QCOMPARE(m_rowsAdded, 0);
}

void tst_MainWindow::treeChangeOntoListedDirectoryOnlyRefreshesStatus()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("One"));
    QVERIFY(tmp.createDir("Two"));
    QVERIFY(tmp.createFile("Two/a.txt"));
    QVERIFY(tmp.createFile("Two/b.txt"));
    selectInTree(tmp.path() + QStringLiteral("One/"));
    // The empty folder One counts zero rows.
    QCOMPARE(status(), tmp.path() + QStringLiteral("One/    0 file(s)"));

    // The list moves on by itself (as after a search); the tree then lands
    // on the directory the list already shows.
    const QString two = tmp.path() + QStringLiteral("Two/");
    // The list moves to Two without the tree, as a search moves it.
    list()->SetDirectory(two);
    QCOMPARE(list()->Items()->count(), 2);
    m_rowsAdded = 0;

    // The tree then selects the folder the list already shows: the selector, the status line and
    // the header catch up, and the list reads nothing.
    selectInTree(two);

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), two);
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), two + QStringLiteral("    2 file(s)"));
    QCOMPARE(header(), QStringLiteral("[") + two + QStringLiteral("] ( *.* )"));
}

void tst_MainWindow::longPathDoesNotWidenTheWindow()
{
    // Twelve levels of 200-character names: a path of about 2,400 characters.
    TestDir tmp;
    QByteArray relative;
    for (int level = 0; level < 12; ++level) {
        // Each level is 200 copies of one letter, 'a' for the first level, 'b' for the next, up to
        // 'l'.
        relative += QByteArray(200, char('a' + level));
        // Every level is created as it is added, since each path builds on the one above.
        QVERIFY(tmp.createDir(relative));
        relative += '/';
    }
    QVERIFY(tmp.createFile(relative + "deep.txt"));
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    // The width before the long path is shown; it must not grow with it.
    const int width = Brovia->width();

    const QString dir = tmp.path() + QString::fromLatin1(relative);
    selectInTree(dir);

    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(status(), dir + QStringLiteral("    1 file(s)"));
    // Lets the layout react to the new texts before the width is compared.
    QCoreApplication::processEvents();
    QCOMPARE(Brovia->width(), width);
    // The window's smallest size stays under 1000 pixels wide, so the long texts do not set its
    // width.
    QVERIFY(Brovia->minimumSizeHint().width() < 1000);
}

// Five levels of long names below the temporary folder, at the window's
// default size: the tree shows the selected node, the header and the status
// bar keep the mask and the row count, and the path selector's open list
// shows its items whole.
void tst_MainWindow::deepPathStaysReadable()
{
    TestDir tmp;
    QByteArray relative;
    for (int level = 0; level < 5; ++level) {
        // Names like a_fairly_long_folder_name_at_level_0, nested five deep.
        relative += QByteArray("a_fairly_long_folder_name_at_level_") + QByteArray::number(level);
        QVERIFY(tmp.createDir(relative));
        relative += '/';
    }
    for (const char *name : {"one.txt", "two.txt"})
        QVERIFY(tmp.createFile(relative + name));
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    const QString dir = tmp.path() + QString::fromLatin1(relative);
    selectInTree(dir);
    QCoreApplication::processEvents();

    // The texts keep their formats; only what is painted is shortened, in
    // the directory, and the tooltips carry the whole texts.
    QCOMPARE(status(), dir + QStringLiteral("    2 file(s)"));
    QCOMPARE(header(), QStringLiteral("[") + dir + QStringLiteral("] ( *.* )"));
    // The status line's first panel is an ElidingLabel named StatusPanel0.
    auto *statusLabel = Brovia->StatusBar1->findChild<ElidingLabel *>(QStringLiteral("StatusPanel0"));
    QVERIFY(statusLabel);
    auto *headerLabel = qobject_cast<ElidingLabel *>(Brovia->LabelPanelRight);
    QVERIFY(headerLabel);
    for (ElidingLabel *label : {statusLabel, headerLabel}) {
        // The whole text is wider than the label, so shortening is needed.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) > label->width(), "the text should not fit");
        // The painted text carries an ellipsis, U+2026, where it was shortened.
        QVERIFY(label->shownText().contains(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
        // The tooltip carries the whole text.
        QCOMPARE(label->toolTip(), label->text());
    }
    // The count at the end is still shown whole.
    QVERIFY(statusLabel->shownText().endsWith(QStringLiteral("    2 file(s)")));
    // The start of the directory is still shown: its first five characters.
    QVERIFY(statusLabel->shownText().startsWith(tmp.path().left(5)));
    // The header keeps its opening bracket and its whole mask part.
    QVERIFY(headerLabel->shownText().startsWith(QStringLiteral("[")));
    QVERIFY(headerLabel->shownText().endsWith(QStringLiteral("] ( *.* )")));

    // The tree has scrolled sideways to the selected node: its icon and the
    // start of its name are inside the pane.
    components::DirTree *tree = Brovia->DirTree1;
    QCOMPARE(tree->SelectedPath(), dir);
    // The first selected index in the tree is the selected folder's node.
    const QModelIndex node = tree->selectionModel()->selectedIndexes().value(0);
    QVERIFY(node.isValid());
    const QRect rect = tree->visualRect(node);
    // The node starts inside the pane and its icon plus 20 pixels of its name fit before the
    // pane's right edge.
    QVERIFY2(rect.left() >= 0 && rect.left() + tree->iconSize().width() + 20 < tree->viewport()->width(),
             qPrintable(QStringLiteral("node at %1, pane %2 wide").arg(rect.left()).arg(tree->viewport()->width())));
    // The tree had to scroll sideways to bring the deep node into view.
    QVERIFY(tree->horizontalScrollBar()->value() > 0);

    // The open list is as wide as its widest (indented) item.
    components::PathComboBox *selector = Brovia->PathComboBox1;
    selector->showPopup();
    // The popup appears through the event loop, so its visibility is waited for.
    QTRY_VERIFY(selector->view()->isVisible());
    int widest = 0;
    for (int row = 0; row < selector->count(); ++row)
        widest = std::max(widest, selector->view()->sizeHintForIndex(selector->model()->index(row, 0)).width());
    QVERIFY2(selector->view()->viewport()->width() >= widest,
             qPrintable(QStringLiteral("list %1 wide, widest item %2").arg(selector->view()->viewport()->width()).arg(widest)));
    // Closes the popup so it does not stay open after the test.
    selector->hidePopup();
}

void tst_MainWindow::elidingLabelKeepsItsEnds_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    // -1 is QLabel's default indent; the room computed below counts it as none.
    QTest::newRow("neither") << 0 << -1;
    QTest::newRow("margin") << 8 << -1;
    QTest::newRow("indent") << 0 << 12;
    QTest::newRow("margin and indent") << 5 << 9;
}

// A label with a margin or an indent has that much less room: the text is
// shortened to what is left, so the mask and the count still show whole.
// The width is the whole text's, which fits only without margin or indent.
void tst_MainWindow::elidingLabelKeepsItsEnds()
{
    QFETCH(int, margin);
    QFETCH(int, indent);
    ElidingLabel label;
    label.setMargin(margin);
    label.setIndent(indent);
    const QString before = QStringLiteral("[");
    const QString middle = QStringLiteral("/home/user/a_folder_with_a_long_name/");
    const QString after = QStringLiteral("] ( *.* )");
    // The text is given in three parts; only the middle part is shortened, so the first and last
    // always show whole.
    label.setParts(before, middle, after);
    // The width of the whole text in the label's font.
    const int whole = label.fontMetrics().horizontalAdvance(before + middle + after);
    // The frame difference plus 2 spare pixels: the whole text fits only when there is no margin
    // or indent.
    label.resize(whole + label.width() - label.contentsRect().width() + 2, 30);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const QString shown = label.shownText();
    QCOMPARE(label.text(), before + middle + after);
    QVERIFY2(shown.startsWith(before) && shown.endsWith(after), qPrintable(shown));
    // Qt draws a label's text inside the margin on every side and the indent
    // on the side it is aligned to.
    const int room = label.contentsRect().width() - 2 * margin - std::max(0, indent);
    QVERIFY2(label.fontMetrics().horizontalAdvance(shown) <= room,
             qPrintable(QStringLiteral("%1 wide in %2").arg(label.fontMetrics().horizontalAdvance(shown)).arg(room)));
    // The text is shortened exactly when a margin or indent is set.
    QCOMPARE(shown == label.text(), margin == 0 && indent <= 0);
}

void tst_MainWindow::pathSelectorCommitMovesTreeAndList()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Docs"));
    QVERIFY(tmp.createFile("Docs/note.txt"));
    const QString dir = tmp.path() + QStringLiteral("Docs/");
    // Counts how many times the tree announces a change of folder.
    QSignalSpy treeChanges(Brovia->DirTree1, &components::DirTree::Change);

    // SetPath commits the path as a choice in the selector would.
    Brovia->PathComboBox1->SetPath(dir);
    settleTree();

    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    // One commit changes the tree's folder once, not once per level walked.
    QCOMPARE(treeChanges.count(), 1);
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(rowCaptions(list()), QStringList{"note.txt"});
    // The single file is read once.
    QCOMPARE(m_rowsAdded, 1);
    QCOMPARE(status(), dir + QStringLiteral("    1 file(s)"));
    // Up is enabled on a folder with a parent.
    QVERIFY(Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::pathSelectorKeyboardCommit()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Top"));
    QVERIFY(tmp.createDir("Top/Inner"));
    QVERIFY(tmp.createFile("Top/x.txt"));
    const QString top = tmp.path() + QStringLiteral("Top/");
    selectInTree(top + QStringLiteral("Inner/"));
    QCOMPARE(list()->Directory(), top + QStringLiteral("Inner/"));
    m_rowsAdded = 0;

    // Up on the closed selector commits the parent's item at once: the tree
    // and the list follow, so the selector never shows a folder that is not
    // listed. Enter then commits what is already current: nothing more.
    components::PathComboBox *selector = Brovia->PathComboBox1;
    // Up on the closed selector moves to the previous item, the parent folder, and commits it at
    // once.
    QTest::keyClick(selector, Qt::Key_Up);
    QCOMPARE(selector->ItemText(selector->ItemIndex()), top);
    QCOMPARE(selector->CurrentPath(), top);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), top);
    QCOMPARE(list()->Directory(), top);
    // Return on the item already current commits nothing new.
    QTest::keyClick(selector, Qt::Key_Return);
    settleTree();

    QCOMPARE(selector->CurrentPath(), top);
    QCOMPARE(list()->Directory(), top);
    // Both rows came from the commit made by Up; Return read nothing.
    QCOMPARE(m_rowsAdded, 2); // Inner and x.txt, read once
    QCOMPARE(status(), top + QStringLiteral("    2 file(s)"));
}

void tst_MainWindow::pathTreeCannotSelectLeavesTreeAndList()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Here"));
    QVERIFY(tmp.createFile("Here/a.txt"));
    const QString here = tmp.path() + QStringLiteral("Here/");
    selectInTree(here);
    const QString statusBefore = status();
    const QString headerBefore = header();
    m_rowsAdded = 0;

    const QString missing = tmp.path() + QStringLiteral("Gone/");
    // The selector is given a folder that does not exist, so the tree cannot select it.
    Brovia->PathComboBox1->SetPath(missing);
    settleTree();

    // The selector shows the missing path, while the tree, the list, the status line and the
    // header stay on Here.
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), missing);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), here);
    QCOMPARE(list()->Directory(), here);
    // Nothing is read from the failed selection.
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(header(), headerBefore);
    // Up stays enabled after a failed selection.
    QVERIFY(Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::computerChangesOnlyTheSelector()
{
    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    selectInTree(tmp.path());
    const QString statusBefore = status();
    m_rowsAdded = 0;

    // An empty path selects the Computer item, which is not a folder.
    Brovia->PathComboBox1->SetPath(QString());
    settleTree();

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QString());
    // The current item's text is empty too.
    QCOMPARE(Brovia->PathComboBox1->ItemText(Brovia->PathComboBox1->ItemIndex()), QString());
    QCOMPARE(Brovia->DirTree1->SelectedPath(), tmp.path());
    QCOMPARE(list()->Directory(), tmp.path());
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
    // Computer has nothing above it, so Up is disabled.
    QVERIFY(!Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::goUpMovesSelectorTreeAndList()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Work"));
    QVERIFY(tmp.createDir("Work/Sub"));
    QVERIFY(tmp.createFile("Work/p.pas"));
    QVERIFY(tmp.createFile("Work/Sub/q.pas"));
    const QString work = tmp.path() + QStringLiteral("Work/");
    selectInTree(work + QStringLiteral("Sub/"));
    QVERIFY(Brovia->BtnCdUp->isEnabled());
    m_rowsAdded = 0;

    Brovia->BtnCdUp->click();
    settleTree();

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), work);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), work);
    QCOMPARE(list()->Directory(), work);
    QCOMPARE(rowCaptions(list()), (QStringList{"Sub", "p.pas"}));
    // Up moves the selector, the tree and the list, but the folder is read only once.
    QCOMPARE(m_rowsAdded, 2); // one re-read for the whole chain
    // Two rows: the folder Sub and the file p.pas.
    QCOMPARE(status(), work + QStringLiteral("    2 file(s)"));
    QCOMPARE(m_beeps, 0);
}

void tst_MainWindow::goUpFromDesktopGoesToComputer()
{
    const QString desktop = components::PathComboBox::desktopPath();
    Brovia->PathComboBox1->SetPath(desktop);
    settleTree();
    // The desktop is the selector's first item, index 0.
    QCOMPARE(Brovia->PathComboBox1->ItemIndex(), 0);
    const QString directoryBefore = list()->Directory();
    m_rowsAdded = 0;

    // The item before the desktop entry reads as empty: Computer.
    Brovia->BtnCdUpClick();
    settleTree();

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QString());
    // The list does not move: Computer is no folder to list.
    QCOMPARE(list()->Directory(), directoryBefore);
    QCOMPARE(m_rowsAdded, 0);
    // Up is disabled once the selector is on Computer.
    QVERIFY(!Brovia->BtnCdUp->isEnabled());
    QCOMPARE(m_beeps, 0);
}

void tst_MainWindow::goUpWithoutParentBeeps_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("noCurrentItem");

    // The root folder has no parent.
    QTest::newRow("root") << "/" << false;
    // Computer has no item above it.
    QTest::newRow("computer") << "" << false;
    // A folder with no current item in the selector gives Up no item to start from.
    QTest::newRow("no current item") << "<tmp>" << true;
}

void tst_MainWindow::goUpWithoutParentBeeps()
{
    QFETCH(QString, path);
    QFETCH(bool, noCurrentItem);

    TestDir tmp;
    if (path == QLatin1String("<tmp>"))
        path = tmp.path();
    Brovia->PathComboBox1->SetPath(path);
    settleTree();
    if (noCurrentItem)
        Brovia->PathComboBox1->setCurrentIndex(-1);
    else
        QVERIFY(!Brovia->BtnCdUp->isEnabled());
    const QString selectorBefore = Brovia->PathComboBox1->CurrentPath();
    const QString treeBefore = Brovia->DirTree1->SelectedPath();
    const QString directoryBefore = list()->Directory();
    const QString statusBefore = status();
    m_rowsAdded = 0;

    // The handler is called directly, as the disabled button could not be clicked.
    Brovia->BtnCdUpClick();
    settleTree();

    // Exactly one beep, and nothing else moves or is read.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), selectorBefore);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), treeBefore);
    QCOMPARE(list()->Directory(), directoryBefore);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(m_rowsAdded, 0);
}

// --- Mask selector ------------------------------------------------------------

void tst_MainWindow::maskSelectorEntries()
{
    // Seven entries in this order, each naming its mask in brackets.
    QCOMPARE(itemTexts(Brovia->FilterComboBox1),
             (QStringList{"All files (*.*)", "Pascal Sources (*.PAS)", "Delphi Projects (*.DPR)",
                          "Delphi Sources (*.DPR,*.PAS)", "Delphi Compiled Unit (*.DCU)", "Delphi Forms (*.DFM)",
                          "Text Files (*.TXT)"}));
    // The all-files entry is current at start.
    QCOMPARE(Brovia->FilterComboBox1->currentIndex(), 0);
}

void tst_MainWindow::maskSelectorChangesList_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("headerMask");
    QTest::addColumn<QStringList>("rows");

    // All files: the folder first, then the files in letter order without regard to case, so
    // "Makefile" sorts after "d.dfm".
    QTest::newRow("all files again") << "All files (*.*)" << "*.*"
                                     << QStringList{"Sub", "a.PAS", "b.dpr", "c.txt", "d.dfm", "Makefile"};
    // The header shows the masks in lower case, joined by ";", and matching ignores case: a.PAS
    // and b.dpr both pass.
    QTest::newRow("delphi sources") << "Delphi Sources (*.DPR,*.PAS)" << "*.dpr;*.pas"
                                    << QStringList{"Sub", "a.PAS", "b.dpr"};
    QTest::newRow("text files") << "Text Files (*.TXT)" << "*.txt" << QStringList{"Sub", "c.txt"};
    // No file matches, but folders are listed whatever the mask.
    QTest::newRow("compiled units, none") << "Delphi Compiled Unit (*.DCU)" << "*.dcu" << QStringList{"Sub"};
}

void tst_MainWindow::maskSelectorChangesList()
{
    QFETCH(QString, entry);
    QFETCH(QString, headerMask);
    QFETCH(QStringList, rows);

    TestDir tmp;
    QVERIFY(tmp.createDir("Work"));
    QVERIFY(tmp.createDir("Work/Sub"));
    for (const char *name : {"a.PAS", "b.dpr", "c.txt", "d.dfm", "Makefile"})
        QVERIFY(tmp.createFile(QByteArray("Work/") + name));
    const QString work = tmp.path() + QStringLiteral("Work/");
    selectInTree(work);
    m_rowsAdded = 0;

    // As the user picks an entry from the list.
    components::FilterComboBox *selector = Brovia->FilterComboBox1;
    const int index = selector->findText(entry);
    QVERIFY(index >= 0);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a pick by the
    // user would.
    selector->setCurrentIndex(index);
    emit selector->activated(index);
    settleTree();

    QCOMPARE(header(), QStringLiteral("[") + work + QStringLiteral("] ( ") + headerMask
                           + QStringLiteral(" )"));
    QCOMPARE(rowCaptions(list()), rows);
    // The folder is read once, even when the same mask is picked again.
    QCOMPARE(m_rowsAdded, rows.size()); // re-read once, also for the same mask
    // The count is right-aligned in three places after the directory and two spaces.
    QCOMPARE(status(), work + QStringLiteral("  %1 file(s)").arg(rows.size(), 3));
    // The tree and the path selector stay where they are.
    QCOMPARE(Brovia->DirTree1->SelectedPath(), work);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), work);
}

// --- View styles --------------------------------------------------------------

void tst_MainWindow::viewStyleControlsStayInStep_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<TViewStyle>("style");

    QTest::newRow("button small icons") << "BtnViewSmallIcon" << vsSmallIcon;
    QTest::newRow("button list") << "BtnViewList" << vsList;
    QTest::newRow("button details") << "BtnViewReport" << vsReport;
    QTest::newRow("button icons, already pressed") << "BtnViewIcon" << vsIcon;
    QTest::newRow("menu small icon") << "ItemViewSmallIcon" << vsSmallIcon;
    QTest::newRow("menu list") << "ItemViewList" << vsList;
    QTest::newRow("menu details") << "ItemViewReport" << vsReport;
    QTest::newRow("menu icon, already marked") << "ItemViewIcon" << vsIcon;
}

void tst_MainWindow::viewStyleControlsStayInStep()
{
    QFETCH(QString, control);
    QFETCH(TViewStyle, style);

    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    QVERIFY(tmp.createFile("b.txt"));
    selectInTree(tmp.path());
    const QString statusBefore = status();
    const QString headerBefore = header();
    m_rowsAdded = 0;

    // The control is found by name, first among tool buttons, then among actions.
    if (auto *button = Brovia->findChild<QToolButton *>(control))
        button->click();
    else if (auto *item = Brovia->findChild<QAction *>(control))
        item->trigger();
    else
        QFAIL("no such control");

    QCOMPARE(list()->ViewStyle(), style);
    // Each style's menu item and toolbar button, in one table.
    const std::vector<std::pair<TViewStyle, std::pair<QAction *, QToolButton *>>> controls{
        {vsIcon, {Brovia->ItemViewIcon, Brovia->BtnViewIcon}},
        {vsSmallIcon, {Brovia->ItemViewSmallIcon, Brovia->BtnViewSmallIcon}},
        {vsList, {Brovia->ItemViewList, Brovia->BtnViewList}},
        {vsReport, {Brovia->ItemViewReport, Brovia->BtnViewReport}},
    };
    for (const auto &[controlStyle, pair] : controls) {
        // Only the chosen style's item and button are checked; the other three are not.
        QCOMPARE(pair.first->isChecked(), controlStyle == style);
        QCOMPARE(pair.second->isChecked(), controlStyle == style);
    }
    // Changing the view style reads nothing again and keeps both rows.
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(list()->Items()->count(), 2);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(header(), headerBefore);
}

void tst_MainWindow::defaultColumnsFitTheirTexts_data()
{
    QTest::addColumn<QString>("family"); // empty: the application's
    QTest::addColumn<int>("pointSize");  // 0: the application's

    // 0 as the point size keeps the application's size.
    QTest::newRow("the application's font") << "" << 0;
    QTest::newRow("small") << "" << 7;
    QTest::newRow("large") << "" << 16;
    // Letters as wide as digits: the table's widths, scaled by the digits,
    // leave the captions too little room.
    QTest::newRow("monospace") << "Monospace" << 9;
    QTest::newRow("monospace, small") << "Monospace" << 7;
}

void tst_MainWindow::defaultColumnsFitTheirTexts()
{
    QFETCH(QString, family);
    QFETCH(int, pointSize);

    TestDir tmp;
    QVERIFY(tmp.createDir("D"));
    QVERIFY(tmp.createDir("D/Folder"));
    QVERIFY(tmp.createFile("D/LONG-NAMED-FILE.extension"));
    {
        // Ten digits of size, without taking the space.
        QFile big(tmp.path() + QStringLiteral("D/big.bin"));
        // resize sets the length without writing the bytes; 9,876,543,210 bytes need ten digits.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(Q_INT64_C(9'876'543'210)));
    }
    QFont font = list()->font();
    if (!family.isEmpty()) {
        font.setFamily(family);
        // The style hint picks a fixed-pitch font even if the named family is missing.
        font.setStyleHint(QFont::TypeWriter);
    }
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // The font is set on the list before the columns are built, so they are built for it.
    list()->setFont(font);
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    Brovia->BtnViewReport->click();
    // Every column, built for the font in use.
    list()->SetViewColumns(TFileInfos{fiAll});
    selectInTree(tmp.path() + QStringLiteral("D/"));
    // Three rows: the folder, the long-named file and big.bin.
    QCOMPARE(list()->Items()->count(), 3);

    const platform::DetailsView *view = list()->ReportView();
    const QHeaderView *header = view->header();
    const QFontMetrics headerFont = header->fontMetrics();
    const QFontMetrics cellFont = view->fontMetrics();
    // The header draws its caption inside a margin on each side, the cells
    // their texts inside a small one.
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QCOMPARE(header->count(), 10);
    for (int column = 0; column < header->count(); ++column) {
        const int width = header->sectionSize(column);
        // Never narrower than the table says.
        QVERIFY(width >= qRound(list()->Column(column).width * list()->ColumnWidthScale()) - 1);
        const QString caption = list()->Column(column).caption;
        // The caption and its two margins fit in the column.
        QVERIFY2(headerFont.horizontalAdvance(caption) + 2 * headerMargin <= width,
                 qPrintable(QStringLiteral("caption \"%1\" cut at %2 pixels").arg(caption).arg(width)));
        // Sizes, times, attributes and short names show whole; names, types
        // and paths are as long as they come.
        const TFileInfo info = list()->ColumnTable().ListColumnInfo[size_t(column)];
        // Name, type and path columns can hold texts of any length, so their cells are not
        // checked.
        if (info == fiName || info == fiType || info == fiPath)
            continue;
        for (int row = 0; row < list()->Items()->count(); ++row) {
            const QString text = list()->Items()->index(row, column).data().toString().trimmed();
            // Four pixels leave room for the cell's own small margins.
            QVERIFY2(cellFont.horizontalAdvance(text) + 4 <= width,
                     qPrintable(QStringLiteral("\"%1\" cut at %2 pixels").arg(text).arg(width)));
        }
    }
}

void tst_MainWindow::firstDetailsViewShowsItalianCaptions()
{
    Brovia->BtnViewReport->click();

    QStringList captions;
    // Only columns with a width are shown at first.
    for (int column = 0; column < list()->ColumnCount(); ++column)
        if (list()->Column(column).width > 0)
            captions << list()->Column(column).caption;
    // The first details view shows four columns with Italian captions.
    QCOMPARE(captions, (QStringList{"Nome", "Dimensioni", "Tipo", "Modificato"}));
    // The view's header reads the first caption from the model.
    QCOMPARE(list()->ReportView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));

    // Every column but the short extension has its Italian caption.
    list()->SetViewColumns(TFileInfos{fiAll});
    captions.clear();
    for (int column = 0; column < list()->ColumnCount(); ++column)
        captions << list()->Column(column).caption;
    // Ten captions, "Dos Ext" among them unchanged.
    QCOMPARE(captions, (QStringList{"Nome", "Dimensioni", "Tipo", "Modificato", "Creato", "Ultimo accesso",
                                    "Attributi", "Nome Dos", "Dos Ext", "Cartella"}));
}

// --- Folder switches ----------------------------------------------------------

void tst_MainWindow::folderSwitches_data()
{
    QTest::addColumn<bool>("showDirBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("rows");
    // Rows read by the click.
    QTest::addColumn<int>("rowsRead");

    // Unticking Show Dir drops the folder row; the folder is read again, giving two rows.
    QTest::newRow("untick Show Dir") << true << "cbDisplayDir" << QStringList{"f.txt", "g.txt"} << 2;
    // Ticking Parent adds the ".." row first; four rows are read.
    QTest::newRow("tick Parent") << true << "cbDisplayParent" << QStringList{"..", "Sub", "f.txt", "g.txt"} << 4;
    // With folders hidden, ticking Parent changes no row and reads nothing.
    QTest::newRow("tick Parent without folders") << false << "cbDisplayParent" << QStringList{"f.txt", "g.txt"}
                                                 << 0;
}

void tst_MainWindow::folderSwitches()
{
    QFETCH(bool, showDirBefore);
    QFETCH(QString, clicked);
    QFETCH(QStringList, rows);
    QFETCH(int, rowsRead);

    TestDir tmp;
    QVERIFY(tmp.createDir("Sub"));
    QVERIFY(tmp.createFile("f.txt"));
    QVERIFY(tmp.createFile("g.txt"));
    selectInTree(tmp.path());
    // Unticks Show Dir first for the row that starts with folders hidden.
    if (!showDirBefore)
        Brovia->cbDisplayDir->click();
    const QString statusBefore = status();
    m_rowsAdded = 0;

    auto *box = Brovia->findChild<QCheckBox *>(clicked);
    QVERIFY(box);
    box->click();

    QCOMPARE(rowCaptions(list()), rows);
    QCOMPARE(m_rowsAdded, rowsRead);
    // Each list property follows its box.
    QCOMPARE(list()->DisplayDirectory(), Brovia->cbDisplayDir->isChecked());
    QCOMPARE(list()->DisplayParentDir(), Brovia->cbDisplayParent->isChecked());
    // The status line keeps its old count until the next refresh.
    QCOMPARE(status(), statusBefore);
}

void tst_MainWindow::menuItemsToggleTheirBoxes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("box");

    QTest::newRow("Folders") << "ItemDisplayDirectory" << "cbDisplayDir";
    QTest::newRow("Parent folders") << "ItemDisplayParent" << "cbDisplayParent";
}

void tst_MainWindow::menuItemsToggleTheirBoxes()
{
    QFETCH(QString, item);
    QFETCH(QString, box);

    auto *action = Brovia->findChild<QAction *>(item);
    auto *checkBox = Brovia->findChild<QCheckBox *>(box);
    QVERIFY(action && checkBox);
    // The item's check mark starts in step with its box.
    QCOMPARE(action->isChecked(), checkBox->isChecked());
    const bool before = checkBox->isChecked();

    // The menu item toggles its box and applies it to the list.
    action->trigger();
    QCOMPARE(checkBox->isChecked(), !before);
    QCOMPARE(action->isChecked(), !before);
    QCOMPARE(list()->DisplayDirectory(), Brovia->cbDisplayDir->isChecked());
    QCOMPARE(list()->DisplayParentDir(), Brovia->cbDisplayParent->isChecked());

    // A click on the box moves the item's check mark with it.
    checkBox->click();
    QCOMPARE(checkBox->isChecked(), before);
    QCOMPARE(action->isChecked(), before);
    QCOMPARE(list()->DisplayDirectory(), Brovia->cbDisplayDir->isChecked());
    QCOMPARE(list()->DisplayParentDir(), Brovia->cbDisplayParent->isChecked());
}

// --- Drops --------------------------------------------------------------------

void tst_MainWindow::droppedFilesAppendRows()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("List"));
    QVERIFY(tmp.createFile("List/b.txt"));
    QVERIFY(tmp.createFile("z.txt"));
    QVERIFY(tmp.createFile("a.txt"));
    selectInTree(tmp.path() + QStringLiteral("List/"));
    const QString statusBefore = status();

    // The drop handler is called directly with two paths and a point; the list holds List's own
    // row first.
    Brovia->FileList1FileDrop({tmp.path() + QStringLiteral("z.txt"), tmp.path() + QStringLiteral("a.txt")}, 10, 10);

    // Dropped rows are added after the existing ones, in the order dropped, not sorted.
    QCOMPARE(rowCaptions(list()), (QStringList{"b.txt", "z.txt", "a.txt"}));
    // A drop does not change the status line.
    QCOMPARE(status(), statusBefore);
}

void tst_MainWindow::dropOntoTheListAddsRows()
{
    TestDir tmp;
    QVERIFY(tmp.createFile("one.txt"));
    QVERIFY(tmp.createFile("two.txt"));
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));

    QMimeData data;
    // The URLs are given in the order two, then one.
    data.setUrls({QUrl::fromLocalFile(tmp.path() + QStringLiteral("two.txt")),
                  QUrl::fromLocalFile(tmp.path() + QStringLiteral("one.txt"))});
    // The default view style is the icon view, whose viewport receives the drag events.
    QWidget *viewport = list()->IconView()->viewport();
    const QPoint point(5, 5);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // The view must accept the drag when it enters, or the drop would not be delivered.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    // The rows follow the order of the URLs.
    QCOMPARE(rowCaptions(list()), (QStringList{"two.txt", "one.txt"}));
    // No folder is listed, so the status line stays empty.
    QCOMPARE(status(), QString());
}

// --- Dialogs ------------------------------------------------------------------

void tst_MainWindow::optionsDialog_data()
{
    QTest::addColumn<bool>("columnsPage");
    QTest::addColumn<bool>("details");
    QTest::addColumn<quint8>("fileTypesBefore");
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<quint8>("fileTypesAfter");
    // The column set travels as its bit pattern, a quint16.
    QTest::addColumn<quint16>("viewColumnsAfter");
    // Re-reads expected from the dialog.
    QTest::addColumn<int>("reReads");

    const quint8 initialTypes = TFileTypes{ftArchive, ftReadonly}.bits();
    const quint16 initialColumns = TFileInfos{fiName, fiSize, fiType, fiModified}.bits();
    const quint16 withPath = TFileInfos{fiName, fiSize, fiType, fiModified, fiPath}.bits();

    // Accepting with nothing changed reads nothing.
    QTest::newRow("ok, nothing changed") << false << false << initialTypes << QStringList{} << true << initialTypes
                                         << initialColumns << 0;
    // Ticking Hidden reads the folder once.
    QTest::newRow("hidden ticked") << false << false << initialTypes << QStringList{"cbHidden"} << true
                                   << TFileTypes{ftArchive, ftReadonly, ftHidden}.bits() << initialColumns << 1;
    // Cancelling drops both toggles.
    QTest::newRow("cancelled") << false << true << initialTypes << QStringList{"cbHidden", "cbPath"} << false
                               << initialTypes << initialColumns << 0;
    // In the details view, changing both sets reads twice: once for the attributes, once for the
    // columns.
    QTest::newRow("both changed in details") << true << true << initialTypes << QStringList{"cbAll", "cbPath"}
                                             << true << TFileTypes{ftArchive, ftReadonly, ftAll}.bits()
                                             << withPath << 2;
    // A new column in the icon view is kept but needs no re-read, since the icon view shows no
    // columns.
    QTest::newRow("column in icon view") << true << false << initialTypes << QStringList{"cbPath"} << true
                                         << initialTypes << withPath << 0;
    // A set with ftTemporary before the dialog comes back without it after an accept with nothing
    // toggled, and the folder is read once.
    QTest::newRow("temporary dropped") << false << false << TFileTypes{ftArchive, ftReadonly, ftTemporary}.bits()
                                       << QStringList{} << true << initialTypes << initialColumns << 1;
}

void tst_MainWindow::optionsDialog()
{
    QFETCH(bool, columnsPage);
    QFETCH(bool, details);
    QFETCH(quint8, fileTypesBefore);
    QFETCH(QStringList, toggle);
    QFETCH(bool, accept);
    QFETCH(quint8, fileTypesAfter);
    QFETCH(quint16, viewColumnsAfter);
    QFETCH(int, reReads);

    // Two files that pass every attribute filter: each re-read adds two rows.
    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    QVERIFY(tmp.createFile("b.txt"));
    selectInTree(tmp.path());
    if (details)
        Brovia->BtnViewReport->click();
    list()->SetFileTypes(TFileTypes::fromBits(fileTypesBefore));
    // A re-read the window did not start (as one by the disk's changes):
    // the status line follows it.
    QTRY_VERIFY(status().endsWith(QStringLiteral("%1 file(s)").arg(list()->Items()->count(), 3)));
    // The sets the boxes must show when the dialog opens.
    const TFileTypes typesShown = list()->FileTypes();
    const TFileInfos columnsShown = list()->ViewColumns();
    const QString statusBefore = status();
    // Reset after the list has settled, so only the dialog's re-reads count.
    m_rowsAdded = 0;

    bool loaded = true;
    ModalUser user([&](QDialog &dialog) {
        QVERIFY(&dialog == OptionsDlg);
        // The boxes show the list's sets when the dialog opens.
        for (const auto &[name, member] : AttributeBoxes)
            loaded = loaded && boxTicked(dialog, name) == typesShown.contains(member);
        for (const auto &[name, member] : ColumnBoxes)
            loaded = loaded && boxTicked(dialog, name) == columnsShown.contains(member);
        for (const QString &name : toggle) {
            auto *box = dialog.findChild<QCheckBox *>(name);
            QVERIFY(box);
            // toggle flips the box whatever its state.
            box->toggle();
        }
        accept ? dialog.accept() : dialog.reject();
    });
    // Both items open the same dialog, each on its own page.
    if (columnsPage)
        Brovia->ItemSetColumnsClick();
    else
        Brovia->ItemSetAttributesClick();

    QVERIFY(user.endedByUser());
    QVERIFY(loaded);
    QCOMPARE(list()->FileTypes().bits(), fileTypesAfter);
    QCOMPARE(list()->ViewColumns().bits(), viewColumnsAfter);
    // Each re-read adds both rows, so two per re-read.
    QCOMPARE(m_rowsAdded, 2 * reReads);
    QCOMPARE(list()->Items()->count(), 2);
    // The dialog's re-reads leave the status line as it was.
    QCOMPARE(status(), statusBefore);
}

void tst_MainWindow::optionsWriteFileTypesBeforeViewColumns()
{
    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    selectInTree(tmp.path());
    Brovia->BtnViewReport->click();
    const TFileInfos columnsBefore = list()->ViewColumns();

    // The sets each re-read ran with, in order.
    QList<std::pair<quint8, quint16>> reads;
    // Each row read records the two sets in force at that moment; with one file, each re-read
    // records one pair.
    list()->OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) {
        reads.append({list()->FileTypes().bits(), list()->ViewColumns().bits()});
    };
    ModalUser user([](QDialog &dialog) {
        QVERIFY(&dialog == OptionsDlg);
        // The boxes are set directly, ticking Hidden and the path column.
        OptionsDlg->cbHidden->setChecked(true);
        OptionsDlg->cbPath->setChecked(true);
        dialog.accept();
    });
    Brovia->ItemSetAttributesClick();
    QVERIFY(user.endedByUser());

    TFileInfos columnsAfter = columnsBefore;
    columnsAfter.insert(fiPath);
    const quint8 typesAfter = TFileTypes{ftArchive, ftReadonly, ftHidden}.bits();
    // The first re-read already has the new attributes but still the old columns; the second has
    // both, so the attributes are written first.
    QCOMPARE(reads, (QList<std::pair<quint8, quint16>>{{typesAfter, columnsBefore.bits()},
                                                       {typesAfter, columnsAfter.bits()}}));
}

void tst_MainWindow::searchWindow_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("type");
    // Directories to search, separated by ";".
    QTest::addColumn<QString>("paths");
    // The list's directory afterwards, as the sorted folders each with a slash, joined by ";".
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("rows");

    // Beta and alpha come back as alpha/ then Beta/, ignoring letter case, and only the text files
    // are listed.
    QTest::newRow("two directories, text files")
        << true << "Text files (*.TXT)" << "<tmp>Beta;<tmp>alpha" << "<tmp>alpha/;<tmp>Beta/"
        << "*.txt" << QStringList{"a1.txt", "b1.txt"};
    QTest::newRow("all files, one directory") << true << "All files (*.*)" << "<tmp>alpha" << "<tmp>alpha/"
                                              << "*.*" << QStringList{"a1.txt", "a2.pas"};
    // No paths give no directory and no rows.
    QTest::newRow("empty paths") << true << "All files (*.*)" << "" << "" << "*.*" << QStringList{};
    // Cancelling leaves the list on Start with its own mask and row.
    QTest::newRow("cancelled") << false << "Text files (*.TXT)" << "<tmp>Beta" << "<tmp>Start/" << "*.*"
                               << QStringList{"s.pas"};
}

void tst_MainWindow::searchWindow()
{
    QFETCH(bool, accept);
    QFETCH(QString, type);
    QFETCH(QString, paths);
    QFETCH(QString, directory);
    QFETCH(QString, mask);
    QFETCH(QStringList, rows);

    TestDir tmp;
    for (const char *dir : {"alpha", "Beta", "Start"})
        QVERIFY(tmp.createDir(dir));
    for (const char *file : {"alpha/a1.txt", "alpha/a2.pas", "Beta/b1.txt", "Start/s.pas"})
        QVERIFY(tmp.createFile(file));
    paths.replace(QStringLiteral("<tmp>"), tmp.path());
    directory.replace(QStringLiteral("<tmp>"), tmp.path());
    const QString start = tmp.path() + QStringLiteral("Start/");
    selectInTree(start);
    const QString statusBefore = status();
    const QString headerBefore = header();
    m_rowsAdded = 0;

    ModalUser user([&](QDialog &dialog) {
        QVERIFY(&dialog == SearchForm);
        // The search form's own mask selector, not the main window's.
        components::FilterComboBox *types = SearchForm->FilterComboBox1;
        const int index = types->findText(type);
        QVERIFY(index >= 0);
        types->setCurrentIndex(index);
        SearchForm->EditPath->setText(paths);
        accept ? dialog.accept() : dialog.reject();
    });
    Brovia->ItemSearchWindowClick();
    QVERIFY(user.endedByUser());

    QCOMPARE(list()->Directory(), directory);
    QCOMPARE(list()->Mask(), mask);
    QCOMPARE(rowCaptions(list()), rows);
    if (accept) {
        // Each searched directory is read once.
        QCOMPARE(m_rowsAdded, rows.size()); // every directory read once
        // The header shows the searched directories and the chosen mask.
        QCOMPARE(header(), QStringLiteral("[") + directory + QStringLiteral("] ( ") + mask
                               + QStringLiteral(" )"));
        QCOMPARE(status(), directory + QStringLiteral("  %1 file(s)").arg(rows.size(), 3));
    } else {
        QCOMPARE(m_rowsAdded, 0);
        QCOMPARE(header(), headerBefore);
        QCOMPARE(status(), statusBefore);
    }
    // The tree and the selectors keep what they show.
    QCOMPARE(Brovia->DirTree1->SelectedPath(), start);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), start);
    // The main window's mask selector stays on its first entry, though the list's mask changed.
    QCOMPARE(Brovia->FilterComboBox1->currentIndex(), 0);
}

void tst_MainWindow::aboutBoxChangesNothing()
{
    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    selectInTree(tmp.path());
    const QString statusBefore = status();
    m_rowsAdded = 0;

    bool shown = false;
    ModalUser user([&](QDialog &dialog) {
        // Records whether the dialog shown is the About box and whether it is modal.
        shown = &dialog == AboutBox && AboutBox->isModal();
        dialog.accept();
    });
    Brovia->About1Click();
    QVERIFY(user.endedByUser());

    QVERIFY(shown);
    // The About box is hidden again after it is accepted.
    QVERIFY(!AboutBox->isVisible());
    // Nothing is read and the list stays on its folder.
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(list()->Directory(), tmp.path());
}

// Supplies main(), which creates the application object and runs every test slot of the class.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
