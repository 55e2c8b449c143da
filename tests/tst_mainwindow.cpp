// The main window: how the tree, the path selector, the mask selector, the
// toolbar, the menu and the dialogs drive the file list, and what the header
// and the status bar show. Every test runs on the real forms, made by
// CreateForms(), over real directories.

#include "TestDir.h"

#include "About.h"
#include "BroviaFrm.h"
#include "DialogDriver.h"
#include "Forms.h"
#include "OptFrm.h"
#include "SeaFrm.h"

#include "filelist/TFileList.h"
#include "platform/Beep.h"
#include "components/DirTree.h"
#include "components/FilterComboBox.h"
#include "components/PathComboBox.h"
#include "platform/SingleLineText.h"
#include "ElidingLabel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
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
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(TViewStyle)

namespace {

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QStringList rowCaptions(const TFileList *list)
{
    QStringList captions;
    for (int row = 0; row < list->Items()->count(); ++row)
        captions << list->Items()->at(row)->caption();
    return captions;
}

} // namespace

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
    TFileList *list() const { return Brovia->FileList1; }
    QString header() const { return Brovia->LabelPanelRight->text(); }
    QString status() const { return Brovia->StatusPanelText(); }
    // Lists `path` the way a click in the tree does.
    void selectInTree(const QString &path) { Brovia->DirTree1->SelectPath(path); }

    int m_rowsAdded = 0; // rows the file list filled since the last reset
    int m_beeps = 0;
};

void tst_MainWindow::init()
{
    CreateForms();
    m_rowsAdded = 0;
    m_beeps = 0;
    list()->OnFileAdd = [this](QObject *, TListItem *, const QString &, const platform::FindData &) {
        ++m_rowsAdded;
    };
    platform::setBeepHandler([this] { ++m_beeps; });
}

void tst_MainWindow::cleanup()
{
    platform::setBeepHandler({});
    DestroyForms();
}

// --- Start ------------------------------------------------------------------

void tst_MainWindow::startState()
{
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));

    QCOMPARE(Brovia->windowTitle(), QStringLiteral("oru Brovia"));
    QCOMPARE(list()->Directory(), QString());
    QCOMPARE(list()->Items()->count(), 0);
    QCOMPARE(list()->ViewStyle(), vsIcon);
    QCOMPARE(list()->ReadOnly(), false);
    QCOMPARE(list()->AcceptFiles(), true);
    QCOMPARE(list()->DisplayDirectory(), true);
    QCOMPARE(list()->DisplayParentDir(), false);
    QCOMPARE(list()->Mask(), QStringLiteral("*.*"));
    QCOMPARE(list()->FileTypes(), (TFileTypes{ftArchive, ftReadonly}));
    QCOMPARE(list()->ViewColumns(), (TFileInfos{fiName, fiSize, fiType, fiModified}));
    QCOMPARE(list()->SortColumn(), fiName);

    QCOMPARE(Brovia->DirTree1->SelectedPath(), QStringLiteral("?"));
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QDir::currentPath() + QLatin1Char('/'));
    QCOMPARE(Brovia->FilterComboBox1->currentText(), QStringLiteral("All files (*.*)"));
    QCOMPARE(Brovia->LabelPanelLeft->text(), QStringLiteral("LabelPanelLeft"));
    QCOMPARE(header(), QStringLiteral("LabelPanelRight"));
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
    QCOMPARE(Brovia->Splitter1->sizes().value(0), 169);
    QCOMPARE(m_rowsAdded, 0);
}

void tst_MainWindow::controlsCarryTheirNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("caption");

    QTest::newRow("PanelLeft") << "PanelLeft" << "" << "";
    QTest::newRow("PanelRight") << "PanelRight" << "" << "";
    QTest::newRow("DirTree1") << "DirTree1" << "" << "";
    QTest::newRow("tbViewStyle") << "tbViewStyle" << "" << "View Style";
    QTest::newRow("Toolbar971") << "Toolbar971" << "" << "Toolbar971";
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

    QObject *control = Brovia->findChild<QObject *>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto *widget = qobject_cast<QWidget *>(control))
        QCOMPARE(widget->toolTip(), hint);
    if (caption.isEmpty())
        return;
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
                                 "&Parent folders", "-N2", "&Attributes", "&Columns"}));
    QVERIFY(Brovia->File1->actions().isEmpty());
    QStringList menus;
    for (QAction *menu : Brovia->MainMenu1->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{"&File", "&View", "&Tools", "&?"}));
    // No item has a shortcut key.
    for (QAction *item : Brovia->findChildren<QAction *>())
        QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->objectName()));
}

// --- Tree and path selector ---------------------------------------------------

void tst_MainWindow::treeSelectionListsDirectory_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("folders");
    QTest::addColumn<QString>("countText");

    QTest::newRow("empty") << 0 << 0 << "    0 file(s)";
    QTest::newRow("seven rows, folders count") << 5 << 2 << "    7 file(s)";
    QTest::newRow("three digits") << 120 << 3 << "  123 file(s)";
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
    QCOMPARE(m_rowsAdded, files + folders); // read once
    // The header shows the directory lower-cased, the status bar as it is.
    QCOMPARE(header(), QStringLiteral("[") + dir.toLower() + QStringLiteral("] ( *.* )"));
    QVERIFY(header().contains(QStringLiteral("/data/]")));
    QCOMPARE(status(), dir + countText);
    QVERIFY(Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::oddDirectoryNamesListThemselves_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("percent place markers") << QByteArray("x%1y %2");
    QTest::newRow("semicolon") << QByteArray("a;b");
    QTest::newRow("semicolon at the end") << QByteArray("b;");
    QTest::newRow("newline") << QByteArray("new\nline");
    QTest::newRow("tab and carriage return") << QByteArray("tab\there\r");
    // Every C0 control, DEL, NEL and the two Unicode separators at once.
    QByteArray controls("c");
    for (char c = 1; c < 0x20; ++c)
        controls += c;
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
    QVERIFY(tmp.createDir(name));
    QVERIFY(tmp.createFile(name + "/inside.txt"));
    const QString dir = tmp.path() + QString::fromUtf8(name) + QLatin1Char('/');

    selectInTree(dir);

    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(list()->Items()->count(), 1);
    QCOMPARE(list()->Items()->at(0)->caption(), QStringLiteral("inside.txt"));
    QCOMPARE(m_rowsAdded, 1);
    // Control characters show as their symbols: each text stays on one line.
    // (The rule written out again: a C0 control as U+2400 + its code, DEL as
    // U+2421, NEL and the line and paragraph separators as U+2424.)
    const auto visible = [](QString text) {
        for (QChar &c : text) {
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
    QCOMPARE(platform::singleLineText(dir), shown);
    QCOMPARE(header(), QStringLiteral("[") + shown.toLower() + QStringLiteral("] ( *.* )"));
    QCOMPARE(status(), shown + QStringLiteral("    1 file(s)"));
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), dir);
    QCOMPARE(Brovia->PathComboBox1->currentText(), visible(QString::fromUtf8(name)));
    const auto raw = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029;
    };
    for (const QString &text : {header(), status(), Brovia->PathComboBox1->currentText()})
        QVERIFY2(std::none_of(text.cbegin(), text.cend(), raw), qPrintable(text));
    // Selecting it again reads nothing.
    m_rowsAdded = 0;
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
    QCOMPARE(status(), tmp.path() + QStringLiteral("One/    0 file(s)"));

    // The list moves on by itself (as after a search); the tree then lands
    // on the directory the list already shows.
    const QString two = tmp.path() + QStringLiteral("Two/");
    list()->SetDirectory(two);
    QCOMPARE(list()->Items()->count(), 2);
    m_rowsAdded = 0;

    selectInTree(two);

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), two);
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), two + QStringLiteral("    2 file(s)"));
    QCOMPARE(header(), QStringLiteral("[") + two.toLower() + QStringLiteral("] ( *.* )"));
}

void tst_MainWindow::longPathDoesNotWidenTheWindow()
{
    // Twelve levels of 200-character names: a path of about 2,400 characters.
    TestDir tmp;
    QByteArray relative;
    for (int level = 0; level < 12; ++level) {
        relative += QByteArray(200, char('a' + level));
        QVERIFY(tmp.createDir(relative));
        relative += '/';
    }
    QVERIFY(tmp.createFile(relative + "deep.txt"));
    Brovia->show();
    QVERIFY(QTest::qWaitForWindowExposed(Brovia));
    const int width = Brovia->width();

    const QString dir = tmp.path() + QString::fromLatin1(relative);
    selectInTree(dir);

    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(status(), dir + QStringLiteral("    1 file(s)"));
    QCoreApplication::processEvents();
    QCOMPARE(Brovia->width(), width);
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
    QCOMPARE(header(), QStringLiteral("[") + dir.toLower() + QStringLiteral("] ( *.* )"));
    auto *statusLabel = Brovia->StatusBar1->findChild<ElidingLabel *>(QStringLiteral("StatusPanel0"));
    QVERIFY(statusLabel);
    auto *headerLabel = qobject_cast<ElidingLabel *>(Brovia->LabelPanelRight);
    QVERIFY(headerLabel);
    for (ElidingLabel *label : {statusLabel, headerLabel}) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) > label->width(), "the text should not fit");
        QVERIFY(label->shownText().contains(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), label->text());
    }
    QVERIFY(statusLabel->shownText().endsWith(QStringLiteral("    2 file(s)")));
    QVERIFY(statusLabel->shownText().startsWith(tmp.path().left(5)));
    QVERIFY(headerLabel->shownText().startsWith(QStringLiteral("[")));
    QVERIFY(headerLabel->shownText().endsWith(QStringLiteral("] ( *.* )")));

    // The tree has scrolled sideways to the selected node: its icon and the
    // start of its name are inside the pane.
    components::DirTree *tree = Brovia->DirTree1;
    QCOMPARE(tree->SelectedPath(), dir);
    const QModelIndex node = tree->selectionModel()->selectedIndexes().value(0);
    QVERIFY(node.isValid());
    const QRect rect = tree->visualRect(node);
    QVERIFY2(rect.left() >= 0 && rect.left() + tree->iconSize().width() + 20 < tree->viewport()->width(),
             qPrintable(QStringLiteral("node at %1, pane %2 wide").arg(rect.left()).arg(tree->viewport()->width())));
    QVERIFY(tree->horizontalScrollBar()->value() > 0);

    // The open list is as wide as its widest (indented) item.
    components::PathComboBox *selector = Brovia->PathComboBox1;
    selector->showPopup();
    QTRY_VERIFY(selector->view()->isVisible());
    int widest = 0;
    for (int row = 0; row < selector->count(); ++row)
        widest = std::max(widest, selector->view()->sizeHintForIndex(selector->model()->index(row, 0)).width());
    QVERIFY2(selector->view()->viewport()->width() >= widest,
             qPrintable(QStringLiteral("list %1 wide, widest item %2").arg(selector->view()->viewport()->width()).arg(widest)));
    selector->hidePopup();
}

void tst_MainWindow::elidingLabelKeepsItsEnds_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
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
    label.setParts(before, middle, after);
    const int whole = label.fontMetrics().horizontalAdvance(before + middle + after);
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
    QCOMPARE(shown == label.text(), margin == 0 && indent <= 0);
}

void tst_MainWindow::pathSelectorCommitMovesTreeAndList()
{
    TestDir tmp;
    QVERIFY(tmp.createDir("Docs"));
    QVERIFY(tmp.createFile("Docs/note.txt"));
    const QString dir = tmp.path() + QStringLiteral("Docs/");
    QSignalSpy treeChanges(Brovia->DirTree1, &components::DirTree::Change);

    Brovia->PathComboBox1->SetPath(dir);

    QCOMPARE(Brovia->DirTree1->SelectedPath(), dir);
    QCOMPARE(treeChanges.count(), 1);
    QCOMPARE(list()->Directory(), dir);
    QCOMPARE(rowCaptions(list()), QStringList{"note.txt"});
    QCOMPARE(m_rowsAdded, 1);
    QCOMPARE(status(), dir + QStringLiteral("    1 file(s)"));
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

    // Up moves to the parent's item without committing; Enter commits it.
    components::PathComboBox *selector = Brovia->PathComboBox1;
    QTest::keyClick(selector, Qt::Key_Up);
    QCOMPARE(list()->Directory(), top + QStringLiteral("Inner/"));
    QCOMPARE(selector->ItemText(selector->ItemIndex()), top);
    QTest::keyClick(selector, Qt::Key_Return);

    QCOMPARE(selector->CurrentPath(), top);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), top);
    QCOMPARE(list()->Directory(), top);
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
    Brovia->PathComboBox1->SetPath(missing);

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), missing);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), here);
    QCOMPARE(list()->Directory(), here);
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(header(), headerBefore);
    QVERIFY(Brovia->BtnCdUp->isEnabled());
}

void tst_MainWindow::computerChangesOnlyTheSelector()
{
    TestDir tmp;
    QVERIFY(tmp.createFile("a.txt"));
    selectInTree(tmp.path());
    const QString statusBefore = status();
    m_rowsAdded = 0;

    Brovia->PathComboBox1->SetPath(QString());

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QString());
    QCOMPARE(Brovia->PathComboBox1->ItemText(Brovia->PathComboBox1->ItemIndex()), QString());
    QCOMPARE(Brovia->DirTree1->SelectedPath(), tmp.path());
    QCOMPARE(list()->Directory(), tmp.path());
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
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

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), work);
    QCOMPARE(Brovia->DirTree1->SelectedPath(), work);
    QCOMPARE(list()->Directory(), work);
    QCOMPARE(rowCaptions(list()), (QStringList{"Sub", "p.pas"}));
    QCOMPARE(m_rowsAdded, 2); // one re-read for the whole chain
    QCOMPARE(status(), work + QStringLiteral("    2 file(s)"));
    QCOMPARE(m_beeps, 0);
}

void tst_MainWindow::goUpFromDesktopGoesToComputer()
{
    const QString desktop = components::PathComboBox::desktopPath();
    Brovia->PathComboBox1->SetPath(desktop);
    QCOMPARE(Brovia->PathComboBox1->ItemIndex(), 0);
    const QString directoryBefore = list()->Directory();
    m_rowsAdded = 0;

    // The item before the desktop entry reads as empty: Computer.
    Brovia->BtnCdUpClick();

    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), QString());
    QCOMPARE(list()->Directory(), directoryBefore);
    QCOMPARE(m_rowsAdded, 0);
    QVERIFY(!Brovia->BtnCdUp->isEnabled());
    QCOMPARE(m_beeps, 0);
}

void tst_MainWindow::goUpWithoutParentBeeps_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("noCurrentItem");

    QTest::newRow("root") << "/" << false;
    QTest::newRow("computer") << "" << false;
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
    if (noCurrentItem)
        Brovia->PathComboBox1->setCurrentIndex(-1);
    else
        QVERIFY(!Brovia->BtnCdUp->isEnabled());
    const QString selectorBefore = Brovia->PathComboBox1->CurrentPath();
    const QString treeBefore = Brovia->DirTree1->SelectedPath();
    const QString directoryBefore = list()->Directory();
    const QString statusBefore = status();
    m_rowsAdded = 0;

    Brovia->BtnCdUpClick();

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
    QCOMPARE(itemTexts(Brovia->FilterComboBox1),
             (QStringList{"All files (*.*)", "Pascal Sources (*.PAS)", "Delphi Projects (*.DPR)",
                          "Delphi Sources (*.DPR,*.PAS)", "Delphi Compiled Unit (*.DCU)", "Delphi Forms (*.DFM)",
                          "Text Files (*.TXT)"}));
    QCOMPARE(Brovia->FilterComboBox1->currentIndex(), 0);
}

void tst_MainWindow::maskSelectorChangesList_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("headerMask");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("all files again") << "All files (*.*)" << "*.*"
                                     << QStringList{"Sub", "a.PAS", "b.dpr", "c.txt", "d.dfm", "Makefile"};
    QTest::newRow("delphi sources") << "Delphi Sources (*.DPR,*.PAS)" << "*.dpr;*.pas"
                                    << QStringList{"Sub", "a.PAS", "b.dpr"};
    QTest::newRow("text files") << "Text Files (*.TXT)" << "*.txt" << QStringList{"Sub", "c.txt"};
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
    selector->setCurrentIndex(index);
    emit selector->activated(index);

    QCOMPARE(header(), QStringLiteral("[") + work.toLower() + QStringLiteral("] ( ") + headerMask
                           + QStringLiteral(" )"));
    QCOMPARE(rowCaptions(list()), rows);
    QCOMPARE(m_rowsAdded, rows.size()); // re-read once, also for the same mask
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

    if (auto *button = Brovia->findChild<QToolButton *>(control))
        button->click();
    else if (auto *item = Brovia->findChild<QAction *>(control))
        item->trigger();
    else
        QFAIL("no such control");

    QCOMPARE(list()->ViewStyle(), style);
    const std::vector<std::pair<TViewStyle, std::pair<QAction *, QToolButton *>>> controls{
        {vsIcon, {Brovia->ItemViewIcon, Brovia->BtnViewIcon}},
        {vsSmallIcon, {Brovia->ItemViewSmallIcon, Brovia->BtnViewSmallIcon}},
        {vsList, {Brovia->ItemViewList, Brovia->BtnViewList}},
        {vsReport, {Brovia->ItemViewReport, Brovia->BtnViewReport}},
    };
    for (const auto &[controlStyle, pair] : controls) {
        QCOMPARE(pair.first->isChecked(), controlStyle == style);
        QCOMPARE(pair.second->isChecked(), controlStyle == style);
    }
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(list()->Items()->count(), 2);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(header(), headerBefore);
}

void tst_MainWindow::firstDetailsViewShowsItalianCaptions()
{
    Brovia->BtnViewReport->click();

    QStringList captions;
    for (int column = 0; column < list()->ColumnCount(); ++column)
        if (list()->Column(column).width > 0)
            captions << list()->Column(column).caption;
    QCOMPARE(captions, (QStringList{"Nome", "Dimensioni", "Tipo", "Modificato"}));
    QCOMPARE(list()->ReportView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));

    // Every column but the short extension has its Italian caption.
    list()->SetViewColumns(TFileInfos{fiAll});
    captions.clear();
    for (int column = 0; column < list()->ColumnCount(); ++column)
        captions << list()->Column(column).caption;
    QCOMPARE(captions, (QStringList{"Nome", "Dimensioni", "Tipo", "Modificato", "Creato", "Ultimo accesso",
                                    "Attributi", "Nome Dos", "Dos Ext", "Cartella"}));
}

// --- Folder switches ----------------------------------------------------------

void tst_MainWindow::folderSwitches_data()
{
    QTest::addColumn<bool>("showDirBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("rowsRead");

    QTest::newRow("untick Show Dir") << true << "cbDisplayDir" << QStringList{"f.txt", "g.txt"} << 2;
    QTest::newRow("tick Parent") << true << "cbDisplayParent" << QStringList{"..", "Sub", "f.txt", "g.txt"} << 4;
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
    if (!showDirBefore)
        Brovia->cbDisplayDir->click();
    const QString statusBefore = status();
    m_rowsAdded = 0;

    auto *box = Brovia->findChild<QCheckBox *>(clicked);
    QVERIFY(box);
    box->click();

    QCOMPARE(rowCaptions(list()), rows);
    QCOMPARE(m_rowsAdded, rowsRead);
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

    Brovia->FileList1FileDrop({tmp.path() + QStringLiteral("z.txt"), tmp.path() + QStringLiteral("a.txt")}, 10, 10);

    QCOMPARE(rowCaptions(list()), (QStringList{"b.txt", "z.txt", "a.txt"}));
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
    data.setUrls({QUrl::fromLocalFile(tmp.path() + QStringLiteral("two.txt")),
                  QUrl::fromLocalFile(tmp.path() + QStringLiteral("one.txt"))});
    QWidget *viewport = list()->IconView()->viewport();
    const QPoint point(5, 5);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(rowCaptions(list()), (QStringList{"two.txt", "one.txt"}));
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
    QTest::addColumn<quint16>("viewColumnsAfter");
    QTest::addColumn<int>("reReads");

    const quint8 initialTypes = TFileTypes{ftArchive, ftReadonly}.bits();
    const quint16 initialColumns = TFileInfos{fiName, fiSize, fiType, fiModified}.bits();
    const quint16 withPath = TFileInfos{fiName, fiSize, fiType, fiModified, fiPath}.bits();

    QTest::newRow("ok, nothing changed") << false << false << initialTypes << QStringList{} << true << initialTypes
                                         << initialColumns << 0;
    QTest::newRow("hidden ticked") << false << false << initialTypes << QStringList{"cbHidden"} << true
                                   << TFileTypes{ftArchive, ftReadonly, ftHidden}.bits() << initialColumns << 1;
    QTest::newRow("cancelled") << false << true << initialTypes << QStringList{"cbHidden", "cbPath"} << false
                               << initialTypes << initialColumns << 0;
    QTest::newRow("both changed in details") << true << true << initialTypes << QStringList{"cbAll", "cbPath"}
                                             << true << TFileTypes{ftArchive, ftReadonly, ftAll}.bits()
                                             << withPath << 2;
    QTest::newRow("column in icon view") << true << false << initialTypes << QStringList{"cbPath"} << true
                                         << initialTypes << withPath << 0;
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
    const TFileTypes typesShown = list()->FileTypes();
    const TFileInfos columnsShown = list()->ViewColumns();
    const QString statusBefore = status();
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
            box->toggle();
        }
        accept ? dialog.accept() : dialog.reject();
    });
    if (columnsPage)
        Brovia->ItemSetColumnsClick();
    else
        Brovia->ItemSetAttributesClick();

    QVERIFY(user.endedByUser());
    QVERIFY(loaded);
    QCOMPARE(list()->FileTypes().bits(), fileTypesAfter);
    QCOMPARE(list()->ViewColumns().bits(), viewColumnsAfter);
    QCOMPARE(m_rowsAdded, 2 * reReads);
    QCOMPARE(list()->Items()->count(), 2);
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
    list()->OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) {
        reads.append({list()->FileTypes().bits(), list()->ViewColumns().bits()});
    };
    ModalUser user([](QDialog &dialog) {
        QVERIFY(&dialog == OptionsDlg);
        OptionsDlg->cbHidden->setChecked(true);
        OptionsDlg->cbPath->setChecked(true);
        dialog.accept();
    });
    Brovia->ItemSetAttributesClick();
    QVERIFY(user.endedByUser());

    TFileInfos columnsAfter = columnsBefore;
    columnsAfter.insert(fiPath);
    const quint8 typesAfter = TFileTypes{ftArchive, ftReadonly, ftHidden}.bits();
    QCOMPARE(reads, (QList<std::pair<quint8, quint16>>{{typesAfter, columnsBefore.bits()},
                                                       {typesAfter, columnsAfter.bits()}}));
}

void tst_MainWindow::searchWindow_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("paths");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("two directories, text files")
        << true << "Text files (*.TXT)" << "<tmp>Beta;<tmp>alpha" << "<tmp>alpha/;<tmp>Beta/"
        << "*.txt" << QStringList{"a1.txt", "b1.txt"};
    QTest::newRow("all files, one directory") << true << "All files (*.*)" << "<tmp>alpha" << "<tmp>alpha/"
                                              << "*.*" << QStringList{"a1.txt", "a2.pas"};
    QTest::newRow("empty paths") << true << "All files (*.*)" << "" << "" << "*.*" << QStringList{};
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
        QCOMPARE(m_rowsAdded, rows.size()); // every directory read once
        QCOMPARE(header(), QStringLiteral("[") + directory.toLower() + QStringLiteral("] ( ") + mask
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
        shown = &dialog == AboutBox && AboutBox->isModal();
        dialog.accept();
    });
    Brovia->About1Click();
    QVERIFY(user.endedByUser());

    QVERIFY(shown);
    QVERIFY(!AboutBox->isVisible());
    QCOMPARE(m_rowsAdded, 0);
    QCOMPARE(status(), statusBefore);
    QCOMPARE(list()->Directory(), tmp.path());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
