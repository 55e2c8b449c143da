// The display options dialog, the search window and the about box: alone, as
// the user sees and drives them, and through the main window that opens them.

#include "About.h"
#include "BroviaFrm.h"
#include "DialogDriver.h"
#include "Forms.h"
#include "OptFrm.h"
#include "SeaFrm.h"
#include "TestDir.h"

#include "filelist/FileList.h"
#include "components/DirTree.h"
#include "components/FilterComboBox.h"
#include "filelist/model/ListItem.h"
#include "filelist/model/ListItemModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// The ways a user ends a dialog.
enum class Ending { Return, KeypadEnter, Escape, CloseBox, ClickOk, ClickCancel };

// Returns the focused widget when it lies inside the dialog, and the dialog itself otherwise, so a
// simulated key lands where a typed key would. With no focus, or with focus in another window, the
// dialog takes the key. When the dialog itself holds focus, isAncestorOf is false, but the
// fallback is the same dialog.
QWidget *keyTarget(QDialog &dialog)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && dialog.isAncestorOf(focus) ? focus : &dialog;
}

// Ends `dialog` the way a user would: keys go to the focused control, as
// typed keys do, and reach the dialog only if that control passes them on.
void endDialog(QDialog &dialog, Ending how, QAbstractButton *ok, QAbstractButton *cancel)
{
    // Each Ending maps to one input. dialogsEnd_data pairs them with the result expected: Accepted
    // for Return, KeypadEnter and ClickOk, and Rejected for Escape, ClickCancel and CloseBox.
    switch (how) {
    case Ending::Return:
        QTest::keyClick(keyTarget(dialog), Qt::Key_Return);
        break;
    case Ending::KeypadEnter:
        // The keypad Enter key carries KeypadModifier, as a real keypad press does, so the dialog
        // is checked to accept it as well as Return.
        QTest::keyClick(keyTarget(dialog), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Ending::Escape:
        QTest::keyClick(keyTarget(dialog), Qt::Key_Escape);
        break;
    case Ending::CloseBox:
        // A QDialog rejects on a close event while it is shown, so this ending finishes with a
        // Rejected result.
        dialog.close(); // what the window manager's close box asks for
        break;
    case Ending::ClickOk:
        // The ok pointer must be non-null when ClickOk is asked for, and cancel must be non-null
        // for ClickCancel. Callers pass nullptr only for endings that never reach these branches.
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Ending::ClickCancel:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    }
}

// Opens `dialog` modally without blocking, as exec() would show it.
bool openModal(QDialog &dialog)
{
    // open() shows the dialog window-modal and returns at once, so the test keeps running and can
    // drive the dialog. The result then arrives through the finished signal rather than as a
    // return value.
    dialog.open();
    // False when the window does not become active within the default timeout; callers turn that
    // into a failure with QVERIFY.
    return QTest::qWaitForWindowActive(&dialog);
}

// Selects entry `index` of a drop-down list from the keyboard.
void pickEntry(QComboBox *box, int index)
{
    // Focus comes first so the keys reach the box. Home then resets it to entry 0 whatever was
    // current, and index Down presses step forward; for example, index 5 takes five presses to
    // reach the sixth entry.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// Replaces the text of an edit by typing.
void typeText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting everything and pressing Backspace empties the edit, so the typed keys give exactly
    // `text`; an empty `text` leaves the edit blank.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Ticks or unticks a check box with the space bar, after bringing its page up
// the way the user does, by clicking the page's tab.
void toggleBox(TOptionsDlg &dialog, const QString &name)
{
    // The box is looked up by object name. A failed QVERIFY2 records the failure under that name
    // and returns from this helper alone.
    auto *box = dialog.findChild<QCheckBox *>(name);
    QVERIFY2(box, qPrintable(name));
    // Scans each page of the tab widget and clicks the tab of the page holding the box, so the box
    // shows as it would once the user turns to it. A box that lies on no page gets no click.
    for (int page = 0; page < dialog.PageControl1->count(); ++page) {
        if (dialog.PageControl1->widget(page)->isAncestorOf(box)) {
            QTabBar *tabs = dialog.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        }
    }
    // Only a shown box can take focus and the space key, so this catches a box that the page
    // switch did not reveal.
    QVERIFY(box->isVisible());
    box->setFocus();
    // Space toggles the box, so calling this twice with one name restores the box's first state.
    QTest::keyClick(box, Qt::Key_Space);
}

// Clicks the centre of the tab's rectangle instead of setting currentIndex, so the tab bar's own
// click handling runs.
void clickTab(QTabWidget *pages, int index)
{
    QTabBar *tabs = pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

// The four forms of the program, for one test.
struct ProgramForms
{
    // Makes the program's forms with CreateForms when the object is built and calls DestroyForms
    // when it goes out of scope at the end of the test.
    ProgramForms() { CreateForms(); }
    ~ProgramForms() { DestroyForms(); }
};

// Captions of all rows in model order, unsorted. Callers sort the list only where order is not
// under test.
QStringList rowCaptions(const TFileList *list)
{
    QStringList captions;
    for (int row = 0; row < list->Items()->count(); ++row)
        captions << list->Items()->at(row)->caption();
    return captions;
}

// Counts OnFileAdd, raised once per row made by a re-read.
struct AddCounter
{
    // Replaces the list's OnFileAdd handler with one that only counts calls. The handler captures
    // this, so the counter has to outlive every read the test causes on the list.
    explicit AddCounter(TFileList *list)
    {
        list->OnFileAdd = [this](QObject *, TListItem *, const QString &, const platform::FindData &) { ++count; };
    }
    int count = 0;
};

} // namespace

// Registers Ending with the meta-type system, so data columns can hold it through
// addColumn<Ending> and QFETCH.
Q_DECLARE_METATYPE(Ending)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The three dialogs alone.
    void windowStyle_data();
    void windowStyle();
    void dialogsEnd_data();
    void dialogsEnd();

    void optionsBoxes_data();
    void optionsBoxes();
    void optionsShowPage_data();
    void optionsShowPage();

    void searchTypes_data();
    void searchTypes();
    void searchInitialPaths_data();
    void searchInitialPaths();
    void searchKeepsTypeAndPaths_data();
    void searchKeepsTypeAndPaths();
    void searchLabelsFocusTheirFields_data();
    void searchLabelsFocusTheirFields();

    void aboutTexts();
    void aboutIcon();
    void aboutLicenseIsTheLicenseFile();
    void aboutKeepsPage_data();
    void aboutKeepsPage();

    // The dialogs run by the main window.
    void optionsLoadFileListSets_data();
    void optionsLoadFileListSets();
    void optionsCancelledTicksDoNotComeBack();
    void optionsConfirm_data();
    void optionsConfirm();
    void optionsAllColumnsShowsTen();
    void search_data();
    void search();
    void searchCancelChangesNothing_data();
    void searchCancelChangesNothing();
    void treeListsWithSearchMask();
    void aboutFromMenu();
};

// --- The dialogs alone -------------------------------------------------------

void TestDialogs::windowStyle_data()
{
    // Each row names the dialog to build, its expected title, and its window type stored as a
    // plain int.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("windowType");

    QTest::newRow("options") << "options" << "Display Options" << int(Qt::Tool);
    QTest::newRow("search") << "search" << "Search Window" << int(Qt::Tool);
    QTest::newRow("about") << "about" << "About" << int(Qt::Dialog);
}

void TestDialogs::windowStyle()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(int, windowType);

    // The concrete dialog is chosen by name and held as a QDialog, so the checks below use only
    // QDialog and QWidget members.
    std::unique_ptr<QDialog> d;
    if (dialog == QLatin1String("options"))
        d = std::make_unique<TOptionsDlg>();
    else if (dialog == QLatin1String("search"))
        d = std::make_unique<TSearchForm>();
    else
        d = std::make_unique<TAboutBox>();
    QVERIFY(openModal(*d));

    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(int(d->windowType()), windowType);
    QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Not resizable: the layout fixes the size to what the controls need.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    // The shown size has to equal the fixed minimum, so a window that grew after opening fails
    // here.
    QCOMPARE(d->size(), d->minimumSize());
    // Closes the window before the unique_ptr deletes the dialog.
    d->reject();
}

void TestDialogs::dialogsEnd_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<Ending>("how");
    QTest::addColumn<int>("result");

    // QDialog's result codes, stored as int to match the column type.
    const int ok = QDialog::Accepted;
    const int cancel = QDialog::Rejected;
    // Both dialogs get the same six endings, and addRow builds row names such as "options return"
    // from the format.
    for (const QString &d : {QStringLiteral("options"), QStringLiteral("search")}) {
        QTest::addRow("%s return", qPrintable(d)) << d << Ending::Return << ok;
        QTest::addRow("%s keypad enter", qPrintable(d)) << d << Ending::KeypadEnter << ok;
        QTest::addRow("%s ok button", qPrintable(d)) << d << Ending::ClickOk << ok;
        QTest::addRow("%s escape", qPrintable(d)) << d << Ending::Escape << cancel;
        QTest::addRow("%s cancel button", qPrintable(d)) << d << Ending::ClickCancel << cancel;
        QTest::addRow("%s close box", qPrintable(d)) << d << Ending::CloseBox << cancel;
    }
    // The about box has one button; the main window ignores its result.
    QTest::newRow("about return") << "about" << Ending::Return << ok;
    // The about box has no ClickCancel or KeypadEnter rows: it has only BitBtn1, and its cancel
    // pointer stays null.
    QTest::newRow("about ok button") << "about" << Ending::ClickOk << ok;
    QTest::newRow("about escape") << "about" << Ending::Escape << cancel;
    QTest::newRow("about close box") << "about" << Ending::CloseBox << cancel;
}

void TestDialogs::dialogsEnd()
{
    QFETCH(QString, dialog);
    QFETCH(Ending, how);
    QFETCH(int, result);

    // d owns the dialog; ok and cancel point into it and stay valid for as long as d lives.
    std::unique_ptr<QDialog> d;
    QAbstractButton *ok = nullptr;
    QAbstractButton *cancel = nullptr;
    if (dialog == QLatin1String("options")) {
        auto *options = new TOptionsDlg;
        d.reset(options);
        ok = options->BtnOK;
        cancel = options->BtnCancel;
        // The button captions are checked, & mnemonics included, before the buttons are used to
        // end the dialog.
        QCOMPARE(ok->text(), QStringLiteral("&Ok"));
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
        // Enter on a check box goes on to the dialog's default button.
        options->cbHidden->setFocus();
    } else if (dialog == QLatin1String("search")) {
        auto *search = new TSearchForm;
        d.reset(search);
        ok = search->BitBtn1;
        cancel = search->BitBtn2;
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // Enter in the paths field confirms the search.
        search->EditPath->setFocus();
    } else {
        auto *about = new TAboutBox;
        d.reset(about);
        ok = about->BitBtn1;
        // The about box has no cancel button, so endDialog receives a null cancel, which none of
        // the about rows reach.
        QCOMPARE(ok->text(), QStringLiteral("OK"));
    }

    QVERIFY(openModal(*d));
    // The spy is attached after opening, so it counts only the finish that endDialog causes.
    QSignalSpy finished(d.get(), &QDialog::finished);
    endDialog(*d, how, ok, cancel);
    // Waits while processing events, because a key or a click may finish the dialog only after the
    // event loop runs. Exactly one finished signal must arrive.
    QTRY_COMPARE(finished.count(), 1);
    // The first argument of finished is the result code, compared with Accepted or Rejected from
    // the data row.
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QVERIFY(!d->isVisible());
}

void TestDialogs::optionsBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");

    // Adds one row whose name is also the check box's object name. The caption is the text with &
    // mnemonic markers, and page is the object name of the tab page that holds the box.
    const auto row = [](const char *name, const char *caption, const char *page) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption) << QString::fromLatin1(page);
    };
    row("cbArchive", "&Archive", "tsFileAttributes");
    row("cbReadonly", "&Readonly", "tsFileAttributes");
    row("cbHidden", "&Hidden", "tsFileAttributes");
    row("cbSystem", "&System", "tsFileAttributes");
    row("cbAll", "A&ll", "tsFileAttributes");
    row("cbName", "&Name", "tsColumns");
    row("cbType", "&Type", "tsColumns");
    row("cbSize", "&Size", "tsColumns");
    row("cbModified", "&Time Modified", "tsColumns");
    row("cbCreated", "Time &Created", "tsColumns");
    row("cbLastAccess", "&Last Access", "tsColumns");
    row("cbAttributes", "&Attributes", "tsColumns");
    row("cbDosName", "&Dos Name", "tsColumns");
    row("cbDosExt", "Dos &Extension", "tsColumns");
    row("cbPath", "&Path", "tsColumns");
    row("cbAllColumns", "All", "tsColumns");
}

void TestDialogs::optionsBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, page);

    // The dialog is checked without being opened: findChild and isAncestorOf look only at the
    // widget tree the constructor built.
    TOptionsDlg dialog;
    auto *box = dialog.findChild<QCheckBox *>(name);
    QVERIFY(box);
    QCOMPARE(box->text(), caption);
    auto *pageWidget = dialog.findChild<QWidget *>(page);
    QVERIFY(pageWidget);
    QVERIFY(pageWidget->isAncestorOf(box));

    // Pages and group boxes as the user reads them; the first page is up.
    QCOMPARE(dialog.PageControl1->count(), 2);
    QCOMPARE(dialog.PageControl1->tabText(0), QStringLiteral("File Attributes"));
    QCOMPARE(dialog.PageControl1->tabText(1), QStringLiteral("Detail Columns"));
    // The attributes page is current after construction, before any ShowPage call.
    QCOMPARE(dialog.PageControl1->currentWidget(), dialog.tsFileAttributes);
    QCOMPARE(dialog.gbAttributes->title(), QStringLiteral(" Show "));
    QCOMPARE(dialog.gbColumns->title(), QStringLiteral(" Columns "));
    QVERIFY(dialog.tsFileAttributes->isAncestorOf(dialog.gbAttributes));
    QVERIFY(dialog.tsColumns->isAncestorOf(dialog.gbColumns));
    QVERIFY(dialog.Panel1->isAncestorOf(dialog.BtnOK));
    QVERIFY(dialog.Panel1->isAncestorOf(dialog.BtnCancel));
}

void TestDialogs::optionsShowPage_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");

    QTest::newRow("attributes") << 0 << "tsFileAttributes";
    QTest::newRow("columns") << 1 << "tsColumns";
}

void TestDialogs::optionsShowPage()
{
    QFETCH(int, index);
    QFETCH(QString, page);

    TOptionsDlg dialog;
    // Showing the other page first makes sure ShowPage(index) really changes the page rather than
    // finding it current already. 1 - index maps 0 to 1 and 1 to 0.
    dialog.ShowPage(1 - index);
    dialog.ShowPage(index);
    QVERIFY(openModal(dialog));
    QCOMPARE(dialog.PageControl1->currentWidget()->objectName(), page);

    // The user may switch pages; the next ShowPage sets the page anew.
    clickTab(dialog.PageControl1, 1 - index);
    // The user's click changes the page, and after a reject the next ShowPage has to override that
    // choice.
    QCOMPARE(dialog.PageControl1->currentIndex(), 1 - index);
    dialog.reject();
    dialog.ShowPage(index);
    QCOMPARE(dialog.PageControl1->currentWidget()->objectName(), page);
}

void TestDialogs::searchTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("mask");

    // Each row pairs an entry's position in the type box with its shown text and with the mask
    // Mask() should return. The texts keep upper case while the masks are lower case, and entry 2
    // joins two masks with a semicolon.
    QTest::newRow("all files") << 0 << "All files (*.*)" << "*.*";
    QTest::newRow("text") << 1 << "Text files (*.TXT)" << "*.txt";
    QTest::newRow("sources") << 2 << "Delphi Sources (*.DPR,*.PAS)" << "*.dpr;*.pas";
    QTest::newRow("compiled units") << 3 << "Delphi Compiled Units (*.DCU)" << "*.dcu";
    QTest::newRow("programs") << 4 << "Delphi Programs (*.DPR)" << "*.dpr";
    QTest::newRow("units") << 5 << "Delphi Units (*.PAS)" << "*.pas";
}

void TestDialogs::searchTypes()
{
    QFETCH(int, index);
    QFETCH(QString, description);
    QFETCH(QString, mask);

    TSearchForm form;
    QCOMPARE(form.GroupBox1->title(), QStringLiteral(" Search for "));
    // Six entries in all, and the data rows cover each of them.
    QCOMPARE(form.FilterComboBox1->count(), 6);
    QCOMPARE(form.FilterComboBox1->itemText(index), description);
    QVERIFY(openModal(form));
    // The first type is current until the user picks another.
    QCOMPARE(form.FilterComboBox1->currentIndex(), 0);
    // The first entry's mask is the all-files mask.
    QCOMPARE(form.FilterComboBox1->Mask(), QStringLiteral("*.*"));

    // The entry is picked by keys, so the box's own change of index runs, and Mask() must follow
    // it.
    pickEntry(form.FilterComboBox1, index);
    QCOMPARE(form.FilterComboBox1->currentText(), description);
    QCOMPARE(form.FilterComboBox1->Mask(), mask);
    form.reject();
}

void TestDialogs::searchInitialPaths_data()
{
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("paths");

    // The expected text is the root, then HOME with exactly one trailing slash. A slash is added
    // when missing and not doubled when present, so a HOME of the root gives the root twice.
    QTest::newRow("home") << QByteArray("/home/ada") << "/;/home/ada/";
    QTest::newRow("home with final slash") << QByteArray("/home/ada/") << "/;/home/ada/";
    QTest::newRow("home is the root") << QByteArray("/") << "/;/";
    QTest::newRow("spaces") << QByteArray("/srv/my home") << "/;/srv/my home/";
}

void TestDialogs::searchInitialPaths()
{
    QFETCH(QByteArray, home);
    QFETCH(QString, paths);

    // HOME is read when the form is built, so it is changed just around the constructor and
    // restored at once. This happens before any comparison can return early and leave the
    // environment altered.
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", home);
    TSearchForm form;
    qputenv("HOME", saved);
    QCOMPARE(form.EditPath->text(), paths);
    QCOMPARE(form.Label1->text(), QStringLiteral("&Paths:"));
    QCOMPARE(form.Label2->text(), QStringLiteral("&Type:"));
}

void TestDialogs::searchKeepsTypeAndPaths_data()
{
    QTest::addColumn<Ending>("how");

    // Return confirms and Escape cancels; either way the form must keep the type and the paths the
    // user typed.
    QTest::newRow("ok") << Ending::Return;
    QTest::newRow("cancel") << Ending::Escape;
}

void TestDialogs::searchKeepsTypeAndPaths()
{
    QFETCH(Ending, how);

    TSearchForm form;
    QVERIFY(openModal(form));
    // Entry 5 is the sixth type; its text and mask are checked after reopening.
    pickEntry(form.FilterComboBox1, 5);
    typeText(form.EditPath, QStringLiteral("/usr;/opt"));
    endDialog(form, how, form.BitBtn1, form.BitBtn2);
    // Waits for the window to hide, since a key may close it only once events have run.
    QTRY_VERIFY(!form.isVisible());

    // The window is reused: the next opening shows what the user left.
    QVERIFY(openModal(form));
    QCOMPARE(form.FilterComboBox1->currentText(), QStringLiteral("Delphi Units (*.PAS)"));
    QCOMPARE(form.FilterComboBox1->Mask(), QStringLiteral("*.pas"));
    QCOMPARE(form.EditPath->text(), QStringLiteral("/usr;/opt"));
    form.reject();
}

void TestDialogs::searchLabelsFocusTheirFields_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");

    // Alt with the letter marked by & in a label's text must move focus to that label's field.
    QTest::newRow("type") << int(Qt::Key_T) << "FilterComboBox1";
    QTest::newRow("paths") << int(Qt::Key_P) << "EditPath";
}

void TestDialogs::searchLabelsFocusTheirFields()
{
    QFETCH(int, key);
    QFETCH(QString, field);

    TSearchForm form;
    QVERIFY(openModal(form));
    // Focus starts on the cancel button, so the check cannot pass because the field already had
    // focus.
    form.BitBtn2->setFocus();
    QTest::keyClick(&form, Qt::Key(key), Qt::AltModifier);
    // Stops here if nothing has focus, so objectName is never called on a null widget.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    form.reject();
}

void TestDialogs::aboutTexts()
{
    TAboutBox box;
    QCOMPARE(box.ProductName->text(), QStringLiteral("Oru Brovia"));
    QCOMPARE(box.Version->text(), QStringLiteral("Version 0.4 beta"));
    // Three pages, in the fixed order that indexOf checks: TabSheet1 first and TabSheet3 last.
    QCOMPARE(box.PageControl1->count(), 3);
    QCOMPARE(box.PageControl1->indexOf(box.TabSheet1), 0);
    QCOMPARE(box.PageControl1->indexOf(box.TabSheet2), 1);
    QCOMPARE(box.PageControl1->indexOf(box.TabSheet3), 2);
    QCOMPARE(box.PageControl1->tabText(0), QStringLiteral("&About Oru Brovia"));
    QCOMPARE(box.PageControl1->tabText(1), QStringLiteral("&License"));
    QCOMPARE(box.PageControl1->tabText(2), QStringLiteral("Thanks"));
    QVERIFY(box.Panel3->isAncestorOf(box.ProgramIcon));
    QVERIFY(box.Panel1->isAncestorOf(box.PageControl1));
    QVERIFY(box.Panel2->isAncestorOf(box.BitBtn1));

    // The about text is split into lines, so whole lines can be matched; the first line must equal
    // the given text exactly.
    const QStringList about = box.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(about.first(), QStringLiteral("Brovia"));
    QVERIFY(about.contains(QStringLiteral("description:")));
    QVERIFY(about.contains(QStringLiteral("author:")));

    const QStringList thanks = box.Memo3->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(thanks.value(0), QStringLiteral("Thanks to all those who promote knowledge sharing"));
    QCOMPARE(thanks.value(1), QStringLiteral("by supporting free software writing and distribution."));
    QVERIFY(thanks.contains(QStringLiteral("This example was written using:")));
    // For each listed part, some line of the thanks page must start with that name. The loop
    // checks presence, not order.
    for (const char *part : {"DirTree", "TFileList", "PathComboBox", "QSplitter", "QToolBar"}) {
        const auto entry = [part](const QString &line) { return line.startsWith(QLatin1String(part)); };
        QVERIFY2(std::any_of(thanks.begin(), thanks.end(), entry), part);
    }

    // The pages are editable text with a vertical scroll bar.
    for (QPlainTextEdit *memo : {box.Memo1, box.Memo2, box.Memo3}) {
        // All three pages stay editable and always show a vertical scroll bar.
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

void TestDialogs::aboutIcon()
{
    TAboutBox box;
    const QPixmap icon = box.ProgramIcon->pixmap();
    // A null pixmap would mean the label shows no picture.
    QVERIFY(!icon.isNull());
    // deviceIndependentSize divides by the device pixel ratio, so a 64-pixel picture at ratio 2
    // still counts as 32 by 32.
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(32, 32));
    // A drawn picture, not an empty square.
    const QImage image = icon.toImage();
    // The centre pixel must not be fully transparent.
    QVERIFY(image.pixelColor(16, 16).alpha() > 0);
    QVERIFY(!box.windowIcon().isNull());
}

void TestDialogs::aboutLicenseIsTheLicenseFile()
{
    // QFINDTESTDATA looks for the file relative to the test's source and build directories, and
    // yields an empty string when it is not found.
    const QString path = QFINDTESTDATA("../LICENSE");
    QVERIFY2(!path.isEmpty(), "LICENSE not found");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read as UTF-8 and checked for a known phrase, so a wrong file is caught before
    // the paragraphs are compared.
    const QString license = QString::fromUtf8(file.readAll());
    QVERIFY(license.contains(QLatin1String("Permission is hereby granted, free of charge")));

    // The page shows the file's paragraphs, each as one line that the page
    // wraps to its width.
    TAboutBox box;
    // Paragraphs are separated by blank lines. simplified() joins each paragraph's wrapped lines
    // into one line with single spaces; for example, "a\n b" becomes "a b", which matches the one
    // line per paragraph the page holds.
    QStringList expected = license.trimmed().split(QStringLiteral("\n\n"));
    for (QString &paragraph : expected)
        paragraph = paragraph.simplified();
    // The page text is split the same way, so equal lists mean the same paragraphs in the same
    // order.
    QCOMPARE(box.Memo2->toPlainText().split(QStringLiteral("\n\n")), expected);
}

void TestDialogs::aboutKeepsPage_data()
{
    QTest::addColumn<Ending>("how");

    // There is no cancel ending: the box has a single button, and endDialog receives a null
    // cancel.
    QTest::newRow("ok button") << Ending::ClickOk;
    QTest::newRow("return") << Ending::Return;
    QTest::newRow("close box") << Ending::CloseBox;
}

void TestDialogs::aboutKeepsPage()
{
    QFETCH(Ending, how);

    TAboutBox box;
    QVERIFY(openModal(box));
    // The third page is current at the first opening.
    QCOMPARE(box.PageControl1->currentWidget(), box.TabSheet3);
    clickTab(box.PageControl1, 1);
    QCOMPARE(box.PageControl1->currentWidget(), box.TabSheet2);
    // The about text is edited to check that it is kept, not rebuilt, across closing and
    // reopening.
    box.Memo1->setPlainText(box.Memo1->toPlainText() + QStringLiteral("\nnote"));
    // Focus goes on the button so Return reaches it rather than the editable memo, where Return
    // would add a line.
    box.BitBtn1->setFocus();
    endDialog(box, how, box.BitBtn1, nullptr);
    QTRY_VERIFY(!box.isVisible());

    // Reopening the same object must show the page and the text the user left.
    QVERIFY(openModal(box));
    QCOMPARE(box.PageControl1->currentWidget(), box.TabSheet2);
    QVERIFY(box.Memo1->toPlainText().endsWith(QStringLiteral("\nnote")));
    box.accept();
}

// --- The dialogs run by the main window ---------------------------------------

void TestDialogs::optionsLoadFileListSets_data()
{
    QTest::addColumn<bool>("columnsItem"); // "&Columns" rather than "&Attributes"
    // Sets are passed as bit patterns, quint8 for file types and quint16 for columns, and rebuilt
    // with fromBits in the test.
    QTest::addColumn<quint8>("fileTypes");
    QTest::addColumn<quint16>("viewColumns");
    QTest::addColumn<QStringList>("ticked");

    // bits() turns a flag set into the integer the data column stores; types({}) gives the empty
    // set.
    const auto types = [](TFileTypes s) { return s.bits(); };
    const auto columns = [](TFileInfos s) { return s.bits(); };
    QTest::newRow("layout's sets, attributes")
        << false << types({ftArchive, ftReadonly}) << columns({fiName, fiSize, fiType, fiModified})
        << QStringList{"cbArchive", "cbReadonly", "cbName", "cbType", "cbSize", "cbModified"};
    QTest::newRow("layout's sets, columns")
        << true << types({ftArchive, ftReadonly}) << columns({fiName, fiSize, fiType, fiModified})
        << QStringList{"cbArchive", "cbReadonly", "cbName", "cbType", "cbSize", "cbModified"};
    QTest::newRow("empty sets") << false << types({}) << columns({}) << QStringList{};
    // ftTemporary has no box, and fiAll ticks cbAllColumns. ftHidden alone ticks cbHidden, while
    // cbAll stays unticked because ftAll is absent.
    QTest::newRow("temporary has no box") << false << types({ftTemporary, ftHidden}) << columns({fiAll})
                                          << QStringList{"cbHidden", "cbAllColumns"};
    // With every flag set, every box is ticked, attribute boxes first and then column boxes.
    QTest::newRow("everything") << true
                                << types({ftArchive, ftReadonly, ftSystem, ftHidden, ftTemporary, ftAll})
                                << columns({fiName, fiSize, fiType, fiModified, fiCreated, fiLastAccess,
                                            fiAttributes, fiDosName, fiDosExt, fiPath, fiAll})
                                << QStringList{"cbArchive", "cbReadonly", "cbHidden", "cbSystem", "cbAll",
                                               "cbName", "cbType", "cbSize", "cbModified", "cbCreated",
                                               "cbLastAccess", "cbAttributes", "cbDosName", "cbDosExt",
                                               "cbPath", "cbAllColumns"};
}

void TestDialogs::optionsLoadFileListSets()
{
    QFETCH(bool, columnsItem);
    QFETCH(quint8, fileTypes);
    QFETCH(quint16, viewColumns);
    QFETCH(QStringList, ticked);

    ProgramForms forms;
    // Every box ticked from an earlier opening: the next opening must untick
    // what the file list does not hold.
    for (QCheckBox *box : OptionsDlg->findChildren<QCheckBox *>())
        box->setChecked(true);
    // The sets are applied after all boxes were ticked, so opening must untick each box whose flag
    // is absent.
    Brovia->FileList1->SetFileTypes(TFileTypes::fromBits(fileTypes));
    Brovia->FileList1->SetViewColumns(TFileInfos::fromBits(viewColumns));

    QStringList shown;
    QString page;
    // The lambda given to ModalUser records the ticked boxes and the current page, then ends with
    // Escape, so nothing is applied.
    ModalUser user([&](QDialog &dialog) {
        shown = tickedBoxes(dialog);
        page = OptionsDlg->PageControl1->currentWidget()->objectName();
        // Escape needs no button pointers, so both are passed as null.
        endDialog(dialog, Ending::Escape, nullptr, nullptr);
    });
    (columnsItem ? Brovia->ItemSetColumns : Brovia->ItemSetAttributes)->trigger();
    QVERIFY(user.opened());
    QVERIFY(user.endedByUser());
    QCOMPARE(shown, ticked);
    QCOMPARE(page, columnsItem ? QStringLiteral("tsColumns") : QStringLiteral("tsFileAttributes"));
}

void TestDialogs::optionsCancelledTicksDoNotComeBack()
{
    ProgramForms forms;
    // The list's sets before the dialog, compared after the cancel.
    const TFileTypes types = Brovia->FileList1->FileTypes();
    const TFileInfos columns = Brovia->FileList1->ViewColumns();

    ModalUser cancelled([&](QDialog &dialog) {
        // Hidden and Path lie on different pages, so toggleBox turns to each page in turn.
        toggleBox(*OptionsDlg, QStringLiteral("cbHidden"));
        toggleBox(*OptionsDlg, QStringLiteral("cbPath"));
        endDialog(dialog, Ending::ClickCancel, nullptr, OptionsDlg->BtnCancel);
    });
    Brovia->ItemSetAttributes->trigger();
    QVERIFY(cancelled.endedByUser());
    // Cancel leaves both sets untouched.
    QCOMPARE(Brovia->FileList1->FileTypes(), types);
    QCOMPARE(Brovia->FileList1->ViewColumns(), columns);

    QStringList shown;
    // The second opening, through the other menu action, must show the list's sets again and not
    // the cancelled ticks.
    ModalUser again([&](QDialog &dialog) {
        shown = tickedBoxes(dialog);
        endDialog(dialog, Ending::Escape, nullptr, nullptr);
    });
    Brovia->ItemSetColumns->trigger();
    QVERIFY(again.endedByUser());
    // These six boxes are the flags of the sets the list starts with.
    QCOMPARE(shown, (QStringList{"cbArchive", "cbReadonly", "cbName", "cbType", "cbSize", "cbModified"}));
}

void TestDialogs::optionsConfirm_data()
{
    QTest::addColumn<quint8>("typesBefore");
    QTest::addColumn<bool>("detailsView");
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<Ending>("how");
    QTest::addColumn<quint8>("typesAfter");
    QTest::addColumn<quint16>("columnsAfter");
    QTest::addColumn<int>("reReads");
    QTest::addColumn<QStringList>("rows");

    // Bit patterns shared by the rows: the starting types and columns, and each of them with one
    // flag added.
    const quint8 layoutTypes = TFileTypes{ftArchive, ftReadonly}.bits();
    const quint16 layoutColumns = TFileInfos{fiName, fiSize, fiType, fiModified}.bits();
    const quint16 withPath = TFileInfos{fiName, fiSize, fiType, fiModified, fiPath}.bits();
    const quint8 withHidden = TFileTypes{ftArchive, ftReadonly, ftHidden}.bits();
    // Sorted captions without and with the dot file, which is listed only once Hidden is ticked.
    const QStringList shown{"a.txt", "sub"};
    const QStringList withDotFile{".b.txt", "a.txt", "sub"};

    // reReads counts full re-reads of the directory. The check below multiplies it by the number
    // of rows.
    QTest::newRow("ok, nothing changed") << layoutTypes << false << QStringList{} << Ending::ClickOk << layoutTypes
                                         << layoutColumns << 0 << shown;
    QTest::newRow("ok, hidden ticked") << layoutTypes << false << QStringList{"cbHidden"} << Ending::ClickOk
                                       << withHidden << layoutColumns << 1 << withDotFile;
    QTest::newRow("return, hidden ticked") << layoutTypes << false << QStringList{"cbHidden"} << Ending::Return
                                           << withHidden << layoutColumns << 1 << withDotFile;
    QTest::newRow("cancel") << layoutTypes << true << QStringList{"cbHidden", "cbPath"} << Ending::ClickCancel
                            << layoutTypes << layoutColumns << 0 << shown;
    QTest::newRow("escape") << layoutTypes << true << QStringList{"cbHidden", "cbPath"} << Ending::Escape
                            << layoutTypes << layoutColumns << 0 << shown;
    QTest::newRow("close box") << layoutTypes << true << QStringList{"cbHidden", "cbPath"} << Ending::CloseBox
                               << layoutTypes << layoutColumns << 0 << shown;
    // The list starts with ftTemporary, which has no box. OK drops it, so the type set changes and
    // one re-read follows.
    QTest::newRow("temporary lost untouched")
        << TFileTypes{ftArchive, ftReadonly, ftTemporary}.bits() << false << QStringList{} << Ending::ClickOk
        << layoutTypes << layoutColumns << 1 << shown;
    // A new column while in the icon view re-reads nothing, while the same change in the details
    // view re-reads once.
    QTest::newRow("column in icon view") << layoutTypes << false << QStringList{"cbPath"} << Ending::ClickOk
                                         << layoutTypes << withPath << 0 << shown;
    QTest::newRow("column in details view") << layoutTypes << true << QStringList{"cbPath"} << Ending::ClickOk
                                            << layoutTypes << withPath << 1 << shown;
    // Hidden and Path both changed in the details view give two re-reads.
    QTest::newRow("both in details view") << layoutTypes << true << QStringList{"cbHidden", "cbPath"}
                                          << Ending::ClickOk << withHidden << withPath << 2 << withDotFile;
    // With no attribute ticked, only the sub-directory's row remains.
    QTest::newRow("every attribute unticked")
        << layoutTypes << false << QStringList{"cbArchive", "cbReadonly"} << Ending::ClickOk << quint8(0)
        << layoutColumns << 1 << QStringList{"sub"};
}

void TestDialogs::optionsConfirm()
{
    QFETCH(quint8, typesBefore);
    QFETCH(bool, detailsView);
    QFETCH(QStringList, toggle);
    QFETCH(Ending, how);
    QFETCH(quint8, typesAfter);
    QFETCH(quint16, columnsAfter);
    QFETCH(int, reReads);
    QFETCH(QStringList, rows);

    // Three entries whose listing depends on the file types: a plain file, a dot file and a
    // sub-directory.
    TestDir dir;
    QVERIFY(dir.createFile("a.txt", "a"));
    QVERIFY(dir.createFile(".b.txt", "b"));
    QVERIFY(dir.createDir("sub"));

    ProgramForms forms;
    TFileList *list = Brovia->FileList1;
    // The details view is chosen before the directory is read, since some rows expect a column
    // change to re-read only in that view.
    if (detailsView)
        Brovia->BtnViewReportClick();
    list->SetFileTypes(TFileTypes::fromBits(typesBefore));
    list->SetDirectory(dir.path());
    // The counter is installed after the first read, so only the reads the dialog causes are
    // counted.
    AddCounter added(list);
    const int rowsBefore = list->Items()->count();

    ModalUser user([&](QDialog &dialog) {
        for (const QString &box : toggle)
            toggleBox(*OptionsDlg, box);
        endDialog(dialog, how, OptionsDlg->BtnOK, OptionsDlg->BtnCancel);
    });
    Brovia->ItemSetAttributes->trigger();
    QVERIFY(user.endedByUser());

    QCOMPARE(list->FileTypes().bits(), typesAfter);
    QCOMPARE(list->ViewColumns().bits(), columnsAfter);
    QStringList captions = rowCaptions(list);
    captions.sort();
    QCOMPARE(captions, rows);
    // Each re-read raises OnFileAdd once per row it makes.
    QVERIFY(rowsBefore > 0);
    // For example, two re-reads of a three-row list make six calls, and zero re-reads expect zero.
    QCOMPARE(added.count, reReads * list->Items()->count());

    // Confirming again without a change re-reads nothing.
    added.count = 0;
    // OK with nothing toggled must neither re-read nor alter the sets.
    ModalUser again([&](QDialog &dialog) { endDialog(dialog, Ending::ClickOk, OptionsDlg->BtnOK, nullptr); });
    Brovia->ItemSetColumns->trigger();
    QVERIFY(again.endedByUser());
    QCOMPARE(added.count, 0);
    QCOMPARE(list->FileTypes().bits(), typesAfter);
    QCOMPARE(list->ViewColumns().bits(), columnsAfter);
}

void TestDialogs::optionsAllColumnsShowsTen()
{
    TestDir dir;
    QVERIFY(dir.createFile("a.txt", "a"));
    ProgramForms forms;
    TFileList *list = Brovia->FileList1;
    Brovia->BtnViewReportClick();
    list->SetDirectory(dir.path());
    // The starting columns give four columns in the list.
    QCOMPARE(list->ColumnCount(), 4);

    ModalUser user([&](QDialog &dialog) {
        // Ticking cbAllColumns alone widens the list to every file-info column; Return on the
        // focused box goes on to the default button.
        toggleBox(*OptionsDlg, QStringLiteral("cbAllColumns"));
        endDialog(dialog, Ending::Return, nullptr, nullptr);
    });
    Brovia->ItemSetColumns->trigger();
    QVERIFY(user.endedByUser());

    // NumOfFileInfoColumns columns in all, and the first and last captions confirm both ends of
    // the new set.
    QCOMPARE(list->ColumnCount(), NumOfFileInfoColumns);
    QCOMPARE(list->Column(0).caption, QStringLiteral("Nome"));
    QCOMPARE(list->Column(NumOfFileInfoColumns - 1).caption, QStringLiteral("Cartella"));
}

void TestDialogs::search_data()
{
    // In the texts, <root> stands for the test directory (ending in "/").
    QTest::addColumn<QString>("paths");
    // type is the entry index in the search's type box, and mask is what the header label shows.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("rows");

    // The expected rows keep the list's order, with the directory first and then files. d.TXT
    // matches *.txt despite its case, and inner.txt inside alpha/sub is absent.
    const QStringList textRows{"sub", "a.txt", "b.txt", "c.txt", "d.TXT"};
    // Paths typed in any order give a sorted directory text, with each path ending in a slash.
    QTest::newRow("two directories, typed backwards")
        << "<root>beta;<root>alpha" << 1 << "*.txt" << "<root>alpha/;<root>beta/" << textRows;
    // A path given twice, once with and once without a trailing slash, is read once and named
    // once.
    QTest::newRow("a path twice") << "<root>alpha;<root>beta/;<root>alpha/" << 1 << "*.txt"
                                  << "<root>alpha/;<root>beta/" << textRows;
    // A missing path stays in the directory text and in the status, but adds no rows.
    QTest::newRow("a missing path among real ones")
        << "<root>nowhere;<root>beta;<root>alpha" << 1 << "*.txt" << "<root>alpha/;<root>beta/;<root>nowhere/"
        << textRows;
    QTest::newRow("two masks") << "<root>alpha;<root>beta" << 2 << "*.dpr;*.pas" << "<root>alpha/;<root>beta/"
                               << QStringList{"sub", "e.pas", "f.dpr"};
    QTest::newRow("all files, one directory")
        << "<root>beta" << 0 << "*.*" << "<root>beta/" << QStringList{"a.txt", "c.txt", "f.dpr"};
    // Empty paths give no rows and an empty directory text.
    QTest::newRow("empty paths") << "" << 1 << "*.txt" << "" << QStringList{};
}

void TestDialogs::search()
{
    QFETCH(QString, paths);
    QFETCH(int, type);
    QFETCH(QString, mask);
    QFETCH(QString, directory);
    QFETCH(QStringList, rows);

    TestDir dir;
    QVERIFY(dir.createDir("alpha"));
    QVERIFY(dir.createDir("beta"));
    QVERIFY(dir.createFile("alpha/b.txt"));
    QVERIFY(dir.createFile("alpha/d.TXT"));
    QVERIFY(dir.createFile("alpha/e.pas"));
    QVERIFY(dir.createDir("alpha/sub"));
    QVERIFY(dir.createFile("alpha/sub/inner.txt")); // sub-directories are not searched
    QVERIFY(dir.createFile("beta/a.txt"));
    QVERIFY(dir.createFile("beta/c.txt"));
    QVERIFY(dir.createFile("beta/f.dpr"));
    // The placeholder is replaced in both the typed paths and the expected directory text, since
    // the root path differs between runs.
    paths.replace(QStringLiteral("<root>"), dir.path());
    directory.replace(QStringLiteral("<root>"), dir.path());

    ProgramForms forms;
    TFileList *list = Brovia->FileList1;
    AddCounter added(list);

    ModalUser user([&](QDialog &dialog) {
        pickEntry(SearchForm->FilterComboBox1, type);
        typeText(SearchForm->EditPath, paths);
        endDialog(dialog, Ending::Return, SearchForm->BitBtn1, SearchForm->BitBtn2);
    });
    Brovia->ItemSearchWindow->trigger();
    QVERIFY(user.endedByUser());

    QCOMPARE(rowCaptions(list), rows);
    // Each directory read once: one OnFileAdd per row, none twice.
    QCOMPARE(added.count, rows.size());
    QCOMPARE(list->Directory(), directory);
    // The header shows the directory text in brackets and the mask in parentheses, with a space
    // inside each parenthesis.
    QCOMPARE(Brovia->LabelPanelRight->text(), QStringLiteral("[%1] ( %2 )").arg(directory, mask));
    // A folder named in the search that is not there is told; the follower
    // may turn its state from unreadable to gone meanwhile: the text is one.
    QString status = QStringLiteral("%1  %2 file(s)").arg(directory).arg(rows.size(), 3);
    // Only rows that name the missing folder expect the unreadable suffix with the ENOENT message.
    if (directory.contains(QLatin1String("nowhere")))
        status += QStringLiteral(", cannot be read: ") + qt_error_string(ENOENT);
    // Waits, since the status may change after the read. The count is padded to three places, so
    // five rows read "  5 file(s)".
    QTRY_COMPARE(Brovia->StatusPanelText(), status);
    // The main window's own mask selector keeps its entry.
    QCOMPARE(Brovia->FilterComboBox1->currentIndex(), 0);
}

void TestDialogs::searchCancelChangesNothing_data()
{
    QTest::addColumn<Ending>("how");

    QTest::newRow("cancel button") << Ending::ClickCancel;
    QTest::newRow("escape") << Ending::Escape;
    QTest::newRow("close box") << Ending::CloseBox;
}

void TestDialogs::searchCancelChangesNothing()
{
    QFETCH(Ending, how);

    TestDir dir;
    QVERIFY(dir.createFile("a.txt"));
    QVERIFY(dir.createFile("b.pas"));
    ProgramForms forms;
    TFileList *list = Brovia->FileList1;
    // Selecting in the tree makes the list read the directory; the state captured here is compared
    // after the dialog.
    Brovia->DirTree1->SelectPath(dir.path());
    QTRY_COMPARE(list->Directory(), dir.path()); // the tree reads its levels first
    const QStringList rows = rowCaptions(list);
    const QString header = Brovia->LabelPanelRight->text();
    const QString status = Brovia->StatusPanelText();
    // Counting starts after the tree's read, so any add would come from the cancelled search.
    AddCounter added(list);

    ModalUser user([&](QDialog &dialog) {
        // Entry 5 and the root path would change the list and the header if applied; each cancel
        // ending must discard them.
        pickEntry(SearchForm->FilterComboBox1, 5);
        typeText(SearchForm->EditPath, QStringLiteral("/"));
        endDialog(dialog, how, SearchForm->BitBtn1, SearchForm->BitBtn2);
    });
    Brovia->ItemSearchWindow->trigger();
    QVERIFY(user.endedByUser());

    QCOMPARE(added.count, 0);
    QCOMPARE(rowCaptions(list), rows);
    QCOMPARE(list->Directory(), dir.path());
    QCOMPARE(list->Mask(), QStringLiteral("*.*"));
    QCOMPARE(Brovia->LabelPanelRight->text(), header);
    QCOMPARE(Brovia->StatusPanelText(), status);
}

void TestDialogs::treeListsWithSearchMask()
{
    TestDir dir;
    QVERIFY(dir.createDir("alpha"));
    QVERIFY(dir.createFile("alpha/a.txt"));
    QVERIFY(dir.createFile("alpha/b.pas"));
    QVERIFY(dir.createDir("alpha/sub"));
    QVERIFY(dir.createFile("c.txt"));
    ProgramForms forms;
    TFileList *list = Brovia->FileList1;

    ModalUser user([&](QDialog &dialog) {
        // Entry 1 is the text type, and its mask *.txt then governs later reads started from the
        // tree.
        pickEntry(SearchForm->FilterComboBox1, 1);
        typeText(SearchForm->EditPath, dir.path());
        endDialog(dialog, Ending::ClickOk, SearchForm->BitBtn1, nullptr);
    });
    Brovia->ItemSearchWindow->trigger();
    QVERIFY(user.endedByUser());
    // b.pas inside alpha is not listed, since sub-directories are not searched.
    QCOMPARE(rowCaptions(list), (QStringList{"alpha", "c.txt"}));

    // The next directory chosen in the tree is listed with the search's mask.
    const QString alpha = dir.path() + QStringLiteral("alpha/");
    Brovia->DirTree1->SelectPath(alpha);
    QTRY_COMPARE(list->Directory(), alpha); // the tree reads its levels first
    // sub is listed as a directory, while b.pas is filtered out by *.txt.
    QCOMPARE(rowCaptions(list), (QStringList{"sub", "a.txt"}));
    QCOMPARE(Brovia->LabelPanelRight->text(), QStringLiteral("[%1] ( *.txt )").arg(alpha));
    // The main window's own type box stays on all files, while the list uses the search's mask.
    QCOMPARE(Brovia->FilterComboBox1->currentText(), QStringLiteral("All files (*.*)"));

    // And the search window shows the last search at its next opening.
    int shownType = -1;
    QString shownPaths;
    ModalUser again([&](QDialog &dialog) {
        shownType = SearchForm->FilterComboBox1->currentIndex();
        shownPaths = SearchForm->EditPath->text();
        endDialog(dialog, Ending::Escape, nullptr, nullptr);
    });
    Brovia->ItemSearchWindow->trigger();
    QVERIFY(again.endedByUser());
    // Index 1 and the typed path are still there at the next opening.
    QCOMPARE(shownType, 1);
    QCOMPARE(shownPaths, dir.path());
}

void TestDialogs::aboutFromMenu()
{
    ProgramForms forms;
    QString firstPage;
    // The first opening shows TabSheet3, and the click leaves TabSheet2 current for the next
    // opening.
    ModalUser first([&](QDialog &dialog) {
        firstPage = AboutBox->PageControl1->currentWidget()->objectName();
        clickTab(AboutBox->PageControl1, 1);
        endDialog(dialog, Ending::ClickOk, AboutBox->BitBtn1, nullptr);
    });
    Brovia->About1->trigger();
    QVERIFY(first.endedByUser());
    QCOMPARE(firstPage, QStringLiteral("TabSheet3"));

    QString secondPage;
    ModalUser second([&](QDialog &dialog) {
        secondPage = AboutBox->PageControl1->currentWidget()->objectName();
        endDialog(dialog, Ending::Return, AboutBox->BitBtn1, nullptr);
    });
    Brovia->About1->trigger();
    QVERIFY(second.endedByUser());
    // AboutBox keeps its page between openings from the menu.
    QCOMPARE(secondPage, QStringLiteral("TabSheet2"));
}

// QTEST_MAIN gives a main that builds a QApplication and runs every private slot. The moc include
// supplies the meta-object code for a QObject class declared in a .cpp file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
