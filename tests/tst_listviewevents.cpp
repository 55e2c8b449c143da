// The published interface of the list-view base: its properties with their
// defaults, the selection functions, and every event in both its callback and
// its Qt signal form, driven by real mouse and key events; and what a file
// list adds to them (in-place edits rename rows, never files).

#include "TestDir.h"

#include "filelist/widgets/TFileList.h"
#include "filelist/widgets/ListViewBase.h"

#include <optional>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include "filelist/widgets/DetailsView.h"
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace platform;

namespace {

QStringList captions(const ListItemModel *model)
{
    QStringList result;
    for (int row = 0; row < model->count(); ++row)
        result.append(model->at(row)->caption());
    return result;
}

QStringList captions(const QList<ListItem *> &items)
{
    QStringList result;
    for (const ListItem *item : items)
        result.append(item ? item->caption() : QStringLiteral("(none)"));
    return result;
}

ListItem *addRow(ListViewBase &view, const QString &caption)
{
    ListItem *item = view.Items()->add();
    item->setCaption(caption);
    return item;
}

// A window with a list of rows and a line edit beside it, to move the focus
// away from the list and back. Handlers record into `events`, which outlives
// the list: closing the window may still raise events.
struct Window
{
    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the list inside the window is deleted while this list of strings still exists.
    QStringList events;
    QWidget window;
    // Both widgets are children of the window, so the window's destructor deletes them; nothing
    // else owns them.
    ListViewBase *list = new ListViewBase(&window);
    QLineEdit *edit = new QLineEdit(&window);

    // The default rows sit at rows 0 to 3 as alpha, beta, gamma, delta, and the tests below refer
    // to them by these row numbers.
    explicit Window(const QStringList &rows = {QStringLiteral("alpha"), QStringLiteral("beta"),
                                               QStringLiteral("gamma"), QStringLiteral("delta")})
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(list);
        // Report style with one column gives each row one line with its own rectangle, which
        // rowCentre and the mouse clicks depend on.
        list->SetViewStyle(vsReport);
        list->AddColumn(QStringLiteral("Name"), 100, Qt::AlignLeft);
        for (const QString &row : rows)
            addRow(*list, row);
        window.resize(400, 300);
    }

    // Returns whether the window became active. Focus and key events are only delivered to an
    // active window, so callers wrap this in QVERIFY.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Mouse events must be sent to the viewport of the view that is current, not to the view or
    // the list itself, because item views handle the mouse on their viewport.
    QWidget *viewport() const { return list->CurrentView()->viewport(); }
    // Maps the row to the model index of column 0 and takes the centre of its visual rectangle, in
    // viewport coordinates. It only means something once the window is shown and laid out.
    QPoint rowCentre(int row) const
    {
        return list->CurrentView()->visualRect(list->Items()->index(row, 0)).center();
    }
};

} // namespace

// Each private slot is one test run by QTEST_MAIN; a slot ending in _data supplies the rows for
// the slot of the same name without it.
class TestListViewEvents : public QObject
{
    Q_OBJECT

private slots:
    // Properties
    void declaredDefaults_data();
    void declaredDefaults();
    void propertiesByName();
    void multiSelect();
    void selectionFunctions();
    void showColumnHeadersAndColumnClick();
    void hideSelection_data();
    void hideSelection();
    void sortByCaption();
    void sortByOnCompare();

    // Events
    void clicksAndDoubleClicks();
    void mouseButtonsAndMoves();
    void selectionChangeEvents();
    void changingCanRefuse();
    void insertAndDeletion();
    void editingEvents_data();
    void editingEvents();
    void keyEvents();
    void enterAndExit();
    void popupMenu();
    void popupMenuUnsetLeavesTheEventToTheParent();
    void handlerExceptionsStayInside();
    void fileDropSignal();

    // On a file list
    void fileListRaisesInsertAndDeletionPerRead();
    void fileListEditRenamesTheRowOnly();
};

// The same defaults must hold for the base and for both file-list classes built on it, one row per
// kind.
void TestListViewEvents::declaredDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("list-view base") << QStringLiteral("base");
    QTest::newRow("file list view") << QStringLiteral("view");
    QTest::newRow("file list") << QStringLiteral("list");
}

void TestListViewEvents::declaredDefaults()
{
    QFETCH(QString, kind);
    // Held through the base type, so each kind is checked through exactly the same calls.
    std::unique_ptr<ListViewBase> view;
    if (kind == QLatin1String("base"))
        view = std::make_unique<ListViewBase>();
    else if (kind == QLatin1String("view"))
        view = std::make_unique<TFileListView>();
    else
        view = std::make_unique<TFileList>();

    QCOMPARE(view->ColumnClick(), true);
    QCOMPARE(view->HideSelection(), true);
    QCOMPARE(view->MultiSelect(), false);
    QCOMPARE(view->ShowColumnHeaders(), true);
    QCOMPARE(view->SortType(), stNone);
    QCOMPARE(view->ViewStyle(), vsIcon);
    QCOMPARE(view->PopupMenu(), nullptr);
    QCOMPARE(view->Selected(), nullptr);
    QCOMPARE(view->SelCount(), 0);
    // One row at most may be selected, and no event is bound.
    QCOMPARE(view->IconView()->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!view->OnClick && !view->OnDblClick && !view->OnChange && !view->OnChanging && !view->OnInsert
            && !view->OnDeletion && !view->OnEditing && !view->OnEdited && !view->OnKeyDown && !view->OnKeyPress
            && !view->OnKeyUp && !view->OnEnter && !view->OnExit && !view->OnMouseDown && !view->OnMouseMove
            && !view->OnMouseUp && !view->OnCompare && !view->OnColumnClick);
    // qobject_cast gives null unless the object is a TFileListView or derives from it, so
    // AcceptFiles is only checked where it exists.
    if (auto *fileView = qobject_cast<TFileListView *>(view.get()))
        QCOMPARE(fileView->AcceptFiles(), false);
}

void TestListViewEvents::propertiesByName()
{
    // What a form (and Qt Designer) writes: properties by name, enums and
    // sets by their keys.
    TFileList list;
    // setProperty returns true only when a property of that name exists and the value can be
    // converted to it; QVariant::fromValue gives the value the enum's own type.
    QVERIFY(list.setProperty("ViewStyle", QVariant::fromValue(vsReport)));
    QVERIFY(list.setProperty("MultiSelect", true));
    QVERIFY(list.setProperty("HideSelection", false));
    QVERIFY(list.setProperty("ShowColumnHeaders", false));
    QVERIFY(list.setProperty("ColumnClick", false));
    QVERIFY(list.setProperty("SortType", QVariant::fromValue(stText)));
    // Written as QFlags here, read back as a TFileTypes set below: both forms must describe the
    // same members, in whatever order they are listed.
    QVERIFY(list.setProperty("FileTypes", QVariant::fromValue(FileListFlags::ftHidden | FileListFlags::ftArchive)));
    QVERIFY(list.setProperty("ViewColumns", QVariant::fromValue(FileListFlags::fiName | FileListFlags::fiPath)));

    QCOMPARE(list.ViewStyle(), vsReport);
    QVERIFY(list.MultiSelect());
    QVERIFY(!list.HideSelection());
    QVERIFY(!list.ShowColumnHeaders());
    QVERIFY(!list.ColumnClick());
    QCOMPARE(list.SortType(), stText);
    // The extra parentheses keep QCOMPARE from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(list.FileTypes(), (TFileTypes{ftArchive, ftHidden}));
    QCOMPARE(list.ViewColumns(), (TFileInfos{fiName, fiPath}));
    QCOMPARE(list.property("FileTypes").value<FileListFlags::FileTypes>(),
             FileListFlags::ftArchive | FileListFlags::ftHidden);

    // Every published property is readable, writable and shown by Designer.
    const QMetaObject *meta = list.metaObject();
    // indexOfProperty returns -1 for an unknown name and property(-1) is invalid, so a misspelt or
    // missing property fails isValid; QVERIFY2 prints the name that failed.
    for (const char *name : {"ReadOnly", "AcceptFiles", "ViewStyle", "MultiSelect", "HideSelection",
                             "ShowColumnHeaders", "ColumnClick", "SortType", "Directory", "Mask", "FileTypes",
                             "ViewColumns", "DisplayDirectory", "DisplayParentDir"}) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.isWritable() && property.isDesignable(), name);
    }
    QVERIFY(meta->property(meta->indexOfProperty("ViewStyle")).isEnumType());
    QVERIFY(meta->property(meta->indexOfProperty("FileTypes")).isFlagType());
    // valueToKeys turns a flag value into its key names joined by '|', so fiName with fiSize gives
    // "fiName|fiSize"; this proves the enumerator behind ViewColumns is registered under these
    // names.
    QCOMPARE(QByteArray(meta->property(meta->indexOfProperty("ViewColumns")).enumerator().valueToKeys(
                 int(FileListFlags::fiName | FileListFlags::fiSize))),
             QByteArray("fiName|fiSize"));
}

void TestListViewEvents::multiSelect()
{
    Window w;
    QVERIFY(w.show());
    QWidget *viewport = w.viewport();

    // Without MultiSelect, Ctrl does not add to the selection: the Ctrl-click on gamma replaces
    // alpha.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, w.rowCentre(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, w.rowCentre(2));
    QCOMPARE(captions(w.list->SelectedItems()), QStringList{QStringLiteral("gamma")});

    // Turning MultiSelect on switches the report view to extended selection; the two Ctrl-clicks
    // then add alpha and delta to gamma.
    w.list->SetMultiSelect(true);
    QCOMPARE(w.list->ReportView()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, w.rowCentre(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, w.rowCentre(3));
    // In row order, whatever the order of the clicks.
    QCOMPARE(captions(w.list->SelectedItems()), (QStringList{"alpha", "gamma", "delta"}));
    QCOMPARE(w.list->SelCount(), 3);
    // Selected is the first selected row in row order, here alpha, while ItemFocused is the row
    // clicked last, here delta.
    QCOMPARE(w.list->Selected()->caption(), QStringLiteral("alpha"));
    QCOMPARE(w.list->ItemFocused()->caption(), QStringLiteral("delta"));

    // Shift extends from the anchor; the icon views share the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, w.rowCentre(1));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, w.rowCentre(3));
    QCOMPARE(captions(w.list->SelectedItems()), (QStringList{"beta", "gamma", "delta"}));
    // After the switch to vsList another view is current, and the count of 3 shows it sees the
    // same selection.
    w.list->SetViewStyle(vsList);
    QCOMPARE(w.list->SelCount(), 3);

    // Back to one row: the current row stays selected alone.
    w.list->SetMultiSelect(false);
    QCOMPARE(captions(w.list->SelectedItems()), QStringList{QStringLiteral("delta")});
}

void TestListViewEvents::selectionFunctions()
{
    Window w;
    // A second list, never shown, whose row serves as one that does not belong to w.list.
    ListViewBase other;
    ListItem *stranger = addRow(other, QStringLiteral("elsewhere"));
    ListViewBase *list = w.list;
    ListItem *beta = list->Items()->at(1);
    ListItem *delta = list->Items()->at(3);

    // SetSelected also moves the focused row, which the next two checks show.
    list->SetSelected(delta);
    QCOMPARE(list->Selected(), delta);
    QCOMPARE(list->ItemFocused(), delta);
    QVERIFY(list->IsItemSelected(delta));

    // Without MultiSelect selecting a row deselects the other.
    list->SetItemSelected(beta, true);
    QCOMPARE(list->SelectedItems(), QList<ListItem *>{beta});
    list->SetMultiSelect(true);
    list->SetItemSelected(delta, true);
    QCOMPARE(list->SelectedItems(), (QList<ListItem *>{beta, delta}));
    list->SetItemSelected(beta, false);
    QCOMPARE(list->SelectedItems(), QList<ListItem *>{delta});

    // A row of another list, or none, names no row here.
    list->SetItemSelected(stranger, true);
    QVERIFY(!list->IsItemSelected(stranger));
    QCOMPARE(list->SelCount(), 1);
    list->SetSelected(nullptr);
    QCOMPARE(list->SelCount(), 0);

    // Selections follow their rows through a sort.
    list->SetSelected(beta);
    // The comparator swaps its arguments, so captions are sorted in descending order: gamma,
    // delta, beta, alpha. The trailing 0 is handed on as the comparator's int argument, which it
    // ignores.
    list->CustomSort([](const ListItem *a, const ListItem *b, int) { return QString::compare(b->caption(), a->caption()); }, 0);
    QCOMPARE(captions(list->Items()), (QStringList{"gamma", "delta", "beta", "alpha"}));
    QCOMPARE(list->Selected(), beta);

    // GetItemAt needs real geometry, so the window is shown only now; after the sort row 1 holds
    // delta. A point two pixels above the bottom of the viewport lies below all four rows, so it
    // finds no row.
    QVERIFY(w.show());
    QCOMPARE(list->GetItemAt(w.rowCentre(1)), delta);
    QCOMPARE(list->GetItemAt(QPoint(5, w.viewport()->height() - 2)), nullptr);
}

void TestListViewEvents::showColumnHeadersAndColumnClick()
{
    TFileList list;
    // Loaded is called before the view style is set and the list is shown, as in the other
    // file-list tests.
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QHeaderView *header = list.ReportView()->header();
    QVERIFY(header->isVisible());

    QList<int> clicks;
    // The callback and the signal are recorded apart, so each form is checked to fire exactly once
    // per click.
    list.OnColumnClick = [&](ListViewBase *, int column) { clicks.append(column); };
    QSignalSpy signalled(&list, &ListViewBase::columnClicked);
    // Ten pixels inside section 1 puts the click within that header section rather than on its
    // edge, where the header would start a resize instead.
    const QPoint sizeHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sizeHeader);
    QCOMPARE(clicks, QList<int>{1});
    QCOMPARE(signalled.count(), 1);
    // The click on section 1 sorts by that column, which SortColumn reports as fiSize.
    QCOMPARE(list.SortColumn(), fiSize);

    // Without ColumnClick the header is no button: no sort, no event.
    list.SetColumnClick(false);
    const QPoint typeHeader(header->sectionViewportPosition(2) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, typeHeader);
    // Emitting sectionClicked directly skips mouse handling altogether; with ColumnClick off even
    // this must change neither the events nor the sort column.
    emit header->sectionClicked(2); // not even when the header says so
    QCOMPARE(clicks, QList<int>{1});
    QCOMPARE(list.SortColumn(), fiSize);

    list.SetShowColumnHeaders(false);
    QVERIFY(!header->isVisible());
    QVERIFY(!list.ShowColumnHeaders());
    list.SetShowColumnHeaders(true);
    QVERIFY(header->isVisible());
}

void TestListViewEvents::hideSelection_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("shownWithoutFocus");
    // With hide set the selection must not show while the focus is elsewhere; without it the
    // selected and unselected pictures must differ even then.
    QTest::newRow("hidden without focus") << true << false;
    QTest::newRow("always shown") << false << true;
}

void TestListViewEvents::hideSelection()
{
    QFETCH(bool, hide);
    QFETCH(bool, shownWithoutFocus);

    // What the rows look like, compared picture by picture: with the row
    // selected, and with the same rows and no row selected.
    Window w;
    w.list->SetHideSelection(hide);
    QVERIFY(w.show());
    QWidget *viewport = w.viewport();
    ListItem *beta = w.list->Items()->at(1);
    // Grabs the viewport once with beta selected and once with no row selected, then selects beta
    // again, so the list is left as it was found. Comparing pictures makes no assumption about
    // colours.
    auto pictures = [&] {
        w.list->SetSelected(beta);
        const QImage selected = viewport->grab().toImage();
        w.list->SetItemSelected(beta, false);
        const QImage unselected = viewport->grab().toImage();
        w.list->SetSelected(beta);
        return std::make_pair(selected, unselected);
    };

    w.list->CurrentView()->setFocus();
    // QTRY_VERIFY polls while the event loop runs, because the focus change may only arrive
    // through it.
    QTRY_VERIFY(w.list->CurrentView()->hasFocus());
    const auto focused = pictures();
    QVERIFY(focused.first != focused.second); // with the focus the selection always shows

    w.edit->setFocus();
    QTRY_VERIFY(w.edit->hasFocus());
    const auto elsewhere = pictures();
    QCOMPARE(elsewhere.first != elsewhere.second, shownWithoutFocus);
    QCOMPARE(w.list->SelCount(), 1); // hidden is not deselected

    // Back in the list, the selection shows again.
    w.list->CurrentView()->setFocus();
    QTRY_VERIFY(w.list->CurrentView()->hasFocus());
    // Once the list has the focus again, the picture must equal the earlier selected one pixel for
    // pixel.
    QCOMPARE(viewport->grab().toImage(), focused.first);
}

void TestListViewEvents::sortByCaption()
{
    ListViewBase list;
    // Bravo is capitalised so that a case-sensitive comparison, which would put it before alpha,
    // fails the next check.
    for (const char *caption : {"delta", "Bravo", "alpha"})
        addRow(list, QString::fromLatin1(caption));
    QCOMPARE(captions(list.Items()), (QStringList{"delta", "Bravo", "alpha"})); // stNone keeps them

    list.SetSortType(stText);
    QCOMPARE(captions(list.Items()), (QStringList{"alpha", "Bravo", "delta"})); // letter case aside

    // Rows added and captions changed find their place at once.
    ListItem *charlie = addRow(list, QStringLiteral("charlie"));
    QCOMPARE(captions(list.Items()), (QStringList{"alpha", "Bravo", "charlie", "delta"}));
    QCOMPARE(charlie->index(), 2);
    // Renaming row 0 from alpha to echo moves that row from the front to the end.
    list.Items()->at(0)->setCaption(QStringLiteral("echo"));
    QCOMPARE(captions(list.Items()), (QStringList{"Bravo", "charlie", "delta", "echo"}));

    // Inside an update rows keep their order until its end.
    list.BeginUpdate();
    addRow(list, QStringLiteral("able"));
    QCOMPARE(list.Items()->at(4)->caption(), QStringLiteral("able"));
    list.EndUpdate();
    QCOMPARE(captions(list.Items()), (QStringList{"able", "Bravo", "charlie", "delta", "echo"}));

    // Under stNone, aaa is appended as row 5, although it would sort first.
    list.SetSortType(stNone);
    addRow(list, QStringLiteral("aaa"));
    QCOMPARE(list.Items()->at(5)->caption(), QStringLiteral("aaa"));
}

void TestListViewEvents::sortByOnCompare()
{
    ListViewBase list;
    for (const char *caption : {"bb", "a", "ccc"})
        addRow(list, QString::fromLatin1(caption));
    int calls = 0;
    // A negative result puts a before b. With a = "ccc" and b = "bb" the result is 2 - 3 = -1, so
    // ccc comes first. Sender and data are checked on every call.
    list.OnCompare = [&](QObject *sender, ListItem *a, ListItem *b, int data, int &compare) {
        QCOMPARE(sender, &list);
        QCOMPARE(data, 0);
        ++calls;
        compare = int(b->caption().size()) - int(a->caption().size()); // longest first
    };
    list.SetSortType(stText);
    QVERIFY(calls > 0);
    QCOMPARE(captions(list.Items()), (QStringList{"ccc", "bb", "a"}));
    addRow(list, QStringLiteral("dddd"));
    // SortType is still stText, so the new row is placed by the handler: dddd is the longest and
    // goes to row 0.
    QCOMPARE(list.Items()->at(0)->caption(), QStringLiteral("dddd"));

    // AlphaSort sorts on request whatever SortType says.
    list.SetSortType(stNone);
    list.OnCompare = nullptr;
    // With the handler cleared and the sort type off, AlphaSort still sorts, now by caption: a,
    // bb, ccc, dddd.
    list.AlphaSort();
    QCOMPARE(captions(list.Items()), (QStringList{"a", "bb", "ccc", "dddd"}));
}

void TestListViewEvents::clicksAndDoubleClicks()
{
    Window w;
    QVERIFY(w.show());
    QStringList &events = w.events;
    // Selected is read inside the handler, so the text shows the selection as it stands when the
    // click is reported.
    w.list->OnClick = [&](QObject *sender) {
        QCOMPARE(sender, w.list);
        // By the time of the click the pressed row is selected.
        events.append(QStringLiteral("click ") + (w.list->Selected() ? w.list->Selected()->caption() : QString()));
    };
    w.list->OnDblClick = [&](QObject *) { events.append(QStringLiteral("double")); };
    QSignalSpy clicked(w.list, &ListViewBase::clicked);
    QSignalSpy doubleClicked(w.list, &ListViewBase::doubleClicked);

    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(2));
    QCOMPARE(events, QStringList{QStringLiteral("click gamma")});
    // Empty space is part of the list too.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, w.viewport()->height() - 2));
    QCOMPARE(events.size(), 2);
    // Other buttons make no click.
    QTest::mouseClick(w.viewport(), Qt::RightButton, Qt::NoModifier, w.rowCentre(1));
    QCOMPARE(events.size(), 2);

    QCOMPARE(clicked.count(), 2);

    // A double click as the system delivers it: press, release, double
    // click in place of the second press, release. One click, one double.
    events.clear();
    // One plain click, then the double-click event in place of the second press, then the release:
    // clicked goes from 2 to 3, not 4, so the release after a double click makes no second click.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(1));
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(1));
    QTest::mouseRelease(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(1));
    QCOMPARE(events, (QStringList{"click beta", "double"}));
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestListViewEvents::mouseButtonsAndMoves()
{
    Window w;
    QVERIFY(w.show());
    QStringList &events = w.events;
    // Builds each event line from the event name, the button as a number, the modifiers as a
    // number and the point, so the expected lines are made by the same function as the recorded
    // ones.
    auto text = [](const char *what, int button, Qt::KeyboardModifiers shift, int x, int y) {
        return QStringLiteral("%1 %2 %3 %4,%5").arg(QLatin1String(what)).arg(button).arg(int(shift)).arg(x).arg(y);
    };
    w.list->OnMouseDown = [&](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        events.append(text("down", button, shift, x, y));
    };
    w.list->OnMouseUp = [&](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        events.append(text("up", button, shift, x, y));
    };
    w.list->OnMouseMove = [&](QObject *, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
        events.append(text("move", int(buttons), shift, x, y));
    };

    QTest::mouseClick(w.viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(30, 12));
    // The handlers receive 30,12, the point given to the viewport, so the list reports viewport
    // coordinates unchanged.
    QCOMPARE(events, (QStringList{text("down", Qt::RightButton, Qt::ShiftModifier, 30, 12),
                                  text("up", Qt::RightButton, Qt::ShiftModifier, 30, 12)}));
    events.clear();
    // Moves without a button held are reported as well.
    QVERIFY(w.viewport()->hasMouseTracking());
    // The move is built and sent by hand with no button held and Alt down. Without mouse tracking
    // on the viewport the system would deliver no such moves, hence the check above.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 20), w.viewport()->mapToGlobal(QPointF(40, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::AltModifier);
    QApplication::sendEvent(w.viewport(), &move);
    QCOMPARE(events, QStringList{text("move", Qt::NoButton, Qt::AltModifier, 40, 20)});
}

void TestListViewEvents::selectionChangeEvents()
{
    Window w;
    QVERIFY(w.show());
    QStringList &events = w.events;
    // The checks inside run on each call: the sender is the list, the change is a state change,
    // and allow arrives as true.
    w.list->OnChanging = [&](QObject *sender, ListItem *item, TItemChange change, bool &allow) {
        QCOMPARE(sender, w.list);
        QCOMPARE(change, ctState);
        QVERIFY(allow);
        events.append(QStringLiteral("changing ") + item->caption());
    };
    w.list->OnChange = [&](QObject *, ListItem *item, TItemChange change) {
        QCOMPARE(change, ctState);
        // IsItemSelected is read inside OnChange, so + or - shows the row's new state at that
        // moment.
        events.append(QStringLiteral("change ") + item->caption() + (w.list->IsItemSelected(item) ? "+" : "-"));
    };
    QSignalSpy signalled(w.list, &ListViewBase::itemChanged);

    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(0));
    QCOMPARE(events, (QStringList{"changing alpha", "change alpha+"}));
    events.clear();
    // Each row once, in row order, whatever the number of columns.
    w.list->AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(2));
    QCOMPARE(events, (QStringList{"changing alpha", "change alpha-", "changing gamma", "change gamma+"}));
    events.clear();
    // By code too.
    w.list->SetSelected(nullptr);
    QCOMPARE(events, (QStringList{"changing gamma", "change gamma-"}));
    // Four itemChanged signals so far, one per OnChange: alpha+, alpha-, gamma+, gamma-. The last
    // one names row 2, gamma, with ctState.
    QCOMPARE(signalled.count(), 4);
    QCOMPARE(signalled.last().at(0).value<ListItem *>(), w.list->Items()->at(2));
    QCOMPARE(signalled.last().at(1).value<TItemChange>(), ctState);

    // A selection that only moves with its rows changes no row.
    events.clear();
    // Delta is selected and the events cleared. AlphaSort then gives alpha, beta, delta, gamma:
    // delta moves from row 3 to row 2 but stays selected, so nothing is raised.
    w.list->SetSelected(w.list->Items()->at(3));
    events.clear();
    w.list->AlphaSort();
    QVERIFY(events.isEmpty());
}

void TestListViewEvents::changingCanRefuse()
{
    Window w;
    QVERIFY(w.show());
    w.list->SetMultiSelect(true);
    QStringList &changed = w.events;
    // Allows every change except those of beta, so beta keeps whatever state it has.
    w.list->OnChanging = [&](QObject *, ListItem *item, TItemChange, bool &allow) {
        allow = item->caption() != QLatin1String("beta"); // beta stays as it is
    };
    w.list->OnChange = [&](QObject *, ListItem *item, TItemChange) { changed.append(item->caption()); };

    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::ControlModifier, w.rowCentre(1));
    // The Ctrl-click on beta is refused: nothing is selected and OnChange does not run.
    QCOMPARE(w.list->SelCount(), 0);
    QVERIFY(changed.isEmpty());
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(0));
    // The Shift-click selects rows 0 to 2, but beta refuses, so only alpha and gamma end up
    // selected and only they get OnChange.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::ShiftModifier, w.rowCentre(2));
    QCOMPARE(captions(w.list->SelectedItems()), (QStringList{"alpha", "gamma"}));
    QCOMPARE(changed, (QStringList{"alpha", "gamma"}));
}

void TestListViewEvents::insertAndDeletion()
{
    ListViewBase list;
    QStringList events;
    list.OnInsert = [&](QObject *sender, ListItem *item) {
        QCOMPARE(sender, &list);
        // OnInsert runs after the row is in place: its index already finds it in the collection.
        QCOMPARE(list.Items()->at(item->index()), item); // already a row
        events.append(QStringLiteral("insert %1").arg(item->index()));
    };
    list.OnDeletion = [&](QObject *, ListItem *item) {
        // OnDeletion runs before the row is freed, so its caption can still be read.
        events.append(QStringLiteral("delete ") + item->caption()); // still readable
    };
    QSignalSpy inserted(&list, &ListViewBase::itemInserted);
    QSignalSpy deleting(&list, &ListViewBase::itemDeleting);

    addRow(list, QStringLiteral("one"));
    list.BeginUpdate(); // the views hear nothing, the events come all the same
    addRow(list, QStringLiteral("two"));
    list.EndUpdate();
    QCOMPARE(events, (QStringList{"insert 0", "insert 1"}));
    // Clearing raises one deletion per row, in row order: one, then two.
    list.Items()->clear();
    QCOMPARE(events.mid(2), (QStringList{"delete one", "delete two"}));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(deleting.count(), 2);
    // Clearing an empty collection raises no deletion, so the count stays at 2.
    list.Items()->clear(); // nothing left to delete
    QCOMPARE(deleting.count(), 2);

    // A handler that ends its own connection from inside its slot (a
    // one-shot handler): Qt holds a lock of its own meanwhile, which the
    // list must not ask for again.
    int once = 0;
    QMetaObject::Connection connection;
    // The connection is captured by reference and assigned before any row is added, so the slot
    // disconnects its own connection on the first insertion; once ends at 1 while the spy counts
    // all four rows.
    connection = QObject::connect(&list, &ListViewBase::itemInserted, &list, [&] {
        ++once;
        QObject::disconnect(connection);
    });
    addRow(list, QStringLiteral("three"));
    addRow(list, QStringLiteral("four"));
    QCOMPARE(once, 1);
    QCOMPARE(inserted.count(), 4);

    // Listeners that come after rows were added with nobody listening, one
    // of them from inside OnInsert: each hears the rows from then on.
    ListViewBase quiet;
    addRow(quiet, QStringLiteral("a"));
    QSignalSpy late(&quiet, &ListViewBase::itemInserted);
    addRow(quiet, QStringLiteral("b"));
    // Held in an optional so the spy can be built inside the handler; emplace runs on the first
    // call only.
    std::optional<QSignalSpy> fromHandler;
    quiet.OnInsert = [&](QObject *, ListItem *) {
        if (!fromHandler)
            fromHandler.emplace(&quiet, &ListViewBase::itemInserted);
    };
    addRow(quiet, QStringLiteral("c"));
    // late hears b and c but not a, which came before it. fromHandler counts 1 for c, the row
    // whose OnInsert created it, so the signal for a row comes after its OnInsert.
    QCOMPARE(late.count(), 2);
    QCOMPARE(fromHandler->count(), 1);
}

void TestListViewEvents::editingEvents_data()
{
    QTest::addColumn<bool>("allowEdit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("editedTo");   // what OnEdited makes of the text; empty: left alone
    QTest::addColumn<bool>("allowChange");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("events");

    // Each row gives: whether OnEditing allows the editor, the text typed, what OnEdited turns it
    // into, whether OnChanging allows the change, the caption expected at the end, and the events
    // expected in order.
    QTest::newRow("edit") << true << "omega" << "" << true << "omega"
                          << QStringList{"editing beta", "edited omega", "changing text", "change text omega"};
    QTest::newRow("refused before it opens") << false << "omega" << "" << true << "beta"
                                             << QStringList{"editing beta"};
    // OnEdited replaces the typed text, so the caption and the change event both show OMEGA.
    QTest::newRow("OnEdited changes the text") << true << "omega" << "OMEGA" << true << "OMEGA"
                                               << QStringList{"editing beta", "edited omega", "changing text",
                                                              "change text OMEGA"};
    // Typing the caption it already has raises neither changing nor change.
    QTest::newRow("same text: no change") << true << "beta" << "" << true << "beta"
                                          << QStringList{"editing beta", "edited beta"};
    // With the change refused the caption stays beta and the list of events stops after changing
    // text.
    QTest::newRow("change refused") << true << "omega" << "" << false << "beta"
                                    << QStringList{"editing beta", "edited omega", "changing text"};
}

void TestListViewEvents::editingEvents()
{
    QFETCH(bool, allowEdit);
    QFETCH(QString, typed);
    QFETCH(QString, editedTo);
    QFETCH(bool, allowChange);
    QFETCH(QString, expected);
    QFETCH(QStringList, events);

    Window w;
    // Editing is turned on before F2 is used.
    w.list->SetReadOnly(false);
    QVERIFY(w.show());
    ListItem *beta = w.list->Items()->at(1);
    QStringList &raised = w.events;
    w.list->OnEditing = [&](QObject *, ListItem *item, bool &allow) {
        raised.append(QStringLiteral("editing ") + item->caption());
        allow = allowEdit;
    };
    // beta is captured by value so the handler checks it is called for that very row.
    w.list->OnEdited = [&, beta](QObject *, ListItem *item, QString &text) {
        QCOMPARE(item, beta);
        raised.append(QStringLiteral("edited ") + text);
        if (!editedTo.isEmpty())
            text = editedTo;
    };
    w.list->OnChanging = [&](QObject *, ListItem *, TItemChange change, bool &allow) {
        if (change == ctText) {
            raised.append(QStringLiteral("changing text"));
            allow = allowChange;
        }
    };
    w.list->OnChange = [&](QObject *, ListItem *item, TItemChange change) {
        if (change == ctText)
            raised.append(QStringLiteral("change text ") + item->caption());
    };
    QSignalSpy edited(w.list, &ListViewBase::itemEdited);

    QAbstractItemView *view = w.list->CurrentView();
    view->setFocus();
    // The row is selected before F2, so the editor opens on beta.
    w.list->SetSelected(beta);
    QTest::keyClick(view, Qt::Key_F2);
    // A QPointer becomes null when the editor is deleted, which lets the check after Return wait
    // for the editor to be destroyed.
    QPointer<QLineEdit> editor = view->findChild<QLineEdit *>();
    if (!allowEdit) {
        // Refused editing may mean that no editor was created or that it was never shown; either
        // passes.
        QVERIFY(!editor || !editor->isVisible());
    } else {
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editor); // committed and closed
        // itemEdited is emitted only when the text change is allowed.
        QCOMPARE(edited.count(), allowChange ? 1 : 0);
    }
    QCOMPARE(raised, events);
    QCOMPARE(beta->caption(), expected);
}

void TestListViewEvents::keyEvents()
{
    Window w;
    QVERIFY(w.show());
    QAbstractItemView *view = w.list->CurrentView();
    view->setFocus();
    w.list->SetSelected(w.list->Items()->at(0));
    QStringList &events = w.events;
    bool swallowDown = false;
    bool swallowChar = false;
    // The key arrives by reference; setting it to 0 inside the handler swallows it.
    w.list->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        QCOMPARE(sender, w.list);
        events.append(QStringLiteral("down %1 %2").arg(key).arg(int(shift)));
        if (swallowDown)
            key = 0;
    };
    w.list->OnKeyPress = [&](QObject *, QChar &key) {
        events.append(QStringLiteral("press ") + key);
        if (swallowChar)
            key = QChar();
    };
    w.list->OnKeyUp = [&](QObject *, int &key, Qt::KeyboardModifiers) { events.append(QStringLiteral("up %1").arg(key)); };

    // Down from alpha moves the focused row to beta; the events are the key down with modifiers 0,
    // then the key up.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(events, (QStringList{QStringLiteral("down %1 0").arg(Qt::Key_Down), QStringLiteral("up %1").arg(Qt::Key_Down)}));
    QCOMPARE(w.list->ItemFocused()->caption(), QStringLiteral("beta"));

    // A key set to 0 never reaches the list.
    swallowDown = true;
    // OnKeyDown still sees Shift+Down, but since it swallows the key the focused row stays beta.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(w.list->ItemFocused()->caption(), QStringLiteral("beta"));
    QVERIFY(events.contains(QStringLiteral("down %1 %2").arg(Qt::Key_Down).arg(int(Qt::ShiftModifier))));
    swallowDown = false;

    // Typed characters: the list's search by the first letters follows
    // them, unless the character is dropped.
    events.clear();
    swallowChar = true;
    // The handler sees "d" but replaces it with a null QChar, so the search does not jump to
    // delta; with the character left alone, "g" moves the focus to gamma.
    QTest::keyClick(view, Qt::Key_D, Qt::NoModifier);
    QVERIFY(events.contains(QStringLiteral("press d")));
    QCOMPARE(w.list->ItemFocused()->caption(), QStringLiteral("beta"));
    swallowChar = false;
    QTest::keyClick(view, Qt::Key_G, Qt::NoModifier);
    QCOMPARE(w.list->ItemFocused()->caption(), QStringLiteral("gamma"));
}

void TestListViewEvents::enterAndExit()
{
    Window w;
    QVERIFY(w.show());
    // The focus starts in the line edit, so giving it to the list counts as entering.
    w.edit->setFocus();
    QTRY_VERIFY(w.edit->hasFocus());
    QStringList &events = w.events;
    w.list->OnEnter = [&](QObject *sender) {
        QCOMPARE(sender, w.list);
        events.append(QStringLiteral("enter"));
    };
    w.list->OnExit = [&](QObject *) { events.append(QStringLiteral("exit")); };

    // The window is active, so setFocus takes effect at once and the check right after needs no
    // polling.
    w.list->CurrentView()->setFocus(Qt::TabFocusReason);
    QCOMPARE(events, QStringList{QStringLiteral("enter")});

    // Parts of the list: the other view style and the in-place editor.
    w.list->SetViewStyle(vsSmallIcon);
    QVERIFY(w.list->IconView()->hasFocus());
    w.list->SetReadOnly(false);
    w.list->SetSelected(w.list->Items()->at(0));
    QTest::keyClick(w.list->CurrentView(), Qt::Key_F2);
    auto *editor = w.list->CurrentView()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // Escape closes the editor and the focus returns to the view; the events still hold only
    // "enter", so focus moving between parts of the list raises neither exit nor enter.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(w.list->CurrentView()->hasFocus());
    QCOMPARE(events, QStringList{QStringLiteral("enter")});

    w.edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(events, (QStringList{"enter", "exit"}));
    // The line edit already has the focus, so no second exit is raised.
    w.edit->setFocus(Qt::TabFocusReason); // still outside
    QCOMPARE(events.size(), 2);
}

void TestListViewEvents::popupMenu()
{
    Window w;
    QVERIFY(w.show());
    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    w.list->SetPopupMenu(&menu);
    QCOMPARE(w.list->PopupMenu(), &menu);

    const QPoint at = w.rowCentre(1);
    // A mouse context-menu event over row 1: the list accepts it and pops the menu up at the
    // global point of the event.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, w.viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.viewport(), &byMouse);
    QVERIFY(byMouse.isAccepted());
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), w.viewport()->mapToGlobal(at));
    menu.close();

    // The menu key opens it beside the current row.
    w.list->SetSelected(w.list->Items()->at(2));
    // A keyboard context-menu event carries point 0,0; the menu must instead appear at the current
    // row, either covering its centre or starting at it.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(w.list->CurrentView(), &byKey);
    QTRY_VERIFY(menu.isVisible());
    QVERIFY(menu.geometry().contains(w.viewport()->mapToGlobal(w.rowCentre(2))) || menu.pos() == w.viewport()->mapToGlobal(w.rowCentre(2)));
    menu.close();

    // A menu that goes away leaves no dangling pointer.
    auto *shortLived = new QMenu;
    w.list->SetPopupMenu(shortLived);
    // Deleting the menu must clear the list's pointer to it, which PopupMenu then reports as null.
    delete shortLived;
    QCOMPARE(w.list->PopupMenu(), nullptr);
}

void TestListViewEvents::popupMenuUnsetLeavesTheEventToTheParent()
{
    // Without a menu the list takes no context-menu event: the window it is
    // in decides, as before the list had menus.
    class Parent : public QWidget
    {
    public:
        int menus = 0;

    protected:
        void contextMenuEvent(QContextMenuEvent *event) override
        {
            ++menus;
            event->accept();
        }
    } parent;
    // No popup menu is set, so PopupMenu is null as the defaults require.
    auto *list = new ListViewBase(&parent);
    auto *layout = new QVBoxLayout(&parent);
    layout->addWidget(list);
    parent.resize(300, 200);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QWidget *viewport = list->CurrentView()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    // The list does not take the event, so Qt passes it to the parent, which counts exactly one.
    QApplication::sendEvent(viewport, &event);
    QCOMPARE(parent.menus, 1);
}

void TestListViewEvents::handlerExceptionsStayInside()
{
    Window w;
    w.list->SetSortType(stText);
    QVERIFY(w.show());
    // A generic lambda that takes any arguments, so the same lambda fits every handler type; each
    // call throws.
    auto fail = [](auto &&...) { throw std::runtime_error("handler failed"); };
    w.list->OnClick = fail;
    w.list->OnChange = fail;
    w.list->OnChanging = fail;
    w.list->OnMouseDown = fail;
    w.list->OnInsert = fail;
    w.list->OnCompare = fail;

    // Clicking raises OnMouseDown, OnChanging, OnChange and OnClick, all throwing; the row is
    // still selected afterwards.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, w.rowCentre(1));
    QCOMPARE(w.list->SelCount(), 1); // the click went on
    // With stText set, adding a row runs the throwing OnCompare and OnInsert, yet the row is still
    // added, giving five.
    addRow(*w.list, QStringLiteral("epsilon"));
    QCOMPARE(w.list->Items()->count(), 5);
}

void TestListViewEvents::fileDropSignal()
{
    // The test directory's path is joined to file names with no separator added, so it already
    // ends with one.
    TestDir dir;
    QVERIFY(dir.createFile("dropped.txt"));
    TFileListView view;
    view.SetAcceptFiles(true);
    QStringList handled;
    // Records the files handed to the handler; the two int arguments are ignored.
    view.OnFileDrop = [&](const QStringList &files, int, int) { handled = files; };
    QSignalSpy dropped(&view, &TFileListView::filesDropped);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir.path() + QStringLiteral("dropped.txt"))});
    // A drop is delivered to the widget that took the drag when it entered.
    const QPoint at(12, 34);
    QWidget *viewport = view.CurrentView()->viewport();
    // The drag enter comes first so the viewport takes the drag; the drop then follows at the same
    // point.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(handled, QStringList{dir.path() + QStringLiteral("dropped.txt")});
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().at(0).toStringList(), handled);
    // The signal carries the files and the drop point, 12,34 in viewport coordinates.
    QCOMPARE(dropped.first().at(1).toPoint(), at);
}

void TestListViewEvents::fileListRaisesInsertAndDeletionPerRead()
{
    TestDir dir;
    // Two files match *.txt and one matches *.log.
    for (const char *name : {"a.txt", "b.txt", "c.log"})
        QVERIFY(dir.createFile(name));
    TFileList list;
    list.SetDisplayDirectory(false);
    list.Loaded();
    QStringList inserted;
    QStringList deleted;
    // Only the number of insertions matters here, so each one appends an empty string.
    list.OnInsert = [&](QObject *, TListItem *) { inserted.append(QString()); };
    list.OnDeletion = [&](QObject *, TListItem *item) { deleted.append(item->caption()); };

    // The mask is set before the directory, so the first read keeps only a.txt and b.txt: two
    // insertions, no deletions.
    list.SetMask(QStringLiteral("*.txt"));
    list.SetDirectory(dir.path());
    QCOMPARE(inserted.size(), 2);
    QVERIFY(deleted.isEmpty());
    // Changing the mask reads again: a.txt and b.txt are deleted and c.log inserted, three
    // insertions in all. The deletion order is not fixed, hence the sort.
    list.SetMask(QStringLiteral("*.log"));
    QCOMPARE(inserted.size(), 3);
    deleted.sort();
    QCOMPARE(deleted, (QStringList{"a.txt", "b.txt"}));
}

void TestListViewEvents::fileListEditRenamesTheRowOnly()
{
    TestDir dir;
    QVERIFY(dir.createFile("report.txt", "data"));
    TFileList list;
    list.SetReadOnly(false);
    list.SetDisplayDirectory(false);
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.SetDirectory(dir.path());
    // The directory holds one file, so it is the only row.
    QCOMPARE(list.Items()->count(), 1);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QAbstractItemView *view = list.CurrentView();
    view->setFocus();
    list.SetSelected(list.Items()->at(0));
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_COMPARE polls, since the new caption may only be set once queued events have run.
    QTRY_COMPARE(list.Items()->at(0)->caption(), QStringLiteral("renamed.txt"));

    // The file on disk is untouched: report.txt is still there and renamed.txt was never made.
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("report.txt")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("renamed.txt")));
    // Reading the directory again replaces the row's caption with the file's real name.
    list.UpdateFileList();
    QCOMPARE(list.Items()->at(0)->caption(), QStringLiteral("report.txt"));
}

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because a
// class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestListViewEvents)
#include "tst_listviewevents.moc"
