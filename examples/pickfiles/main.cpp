// Pick files by mask: a mask field above a file list. Type masks such as
// "*.txt;*.md" and press Enter; pick files (several with Ctrl or Shift) and
// double-click or press Enter in the list: the picked paths are printed, one
// a line, and the program ends.
//
//   pickfiles [DIRECTORY [MASK]]         the window
//   pickfiles --list DIRECTORY [MASK]    print the matching names and end

#include <filelist/FileList.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool listOnly = !args.isEmpty() && args.first() == QLatin1String("--list");
    if (listOnly)
        args.removeFirst();
    const QString directory = args.value(0, QDir::currentPath());
    const QString mask = args.value(1, QStringLiteral("*.*"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pick files"));
    auto *maskEdit = new QLineEdit(mask, &window);
    auto *list = new TFileList(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(maskEdit);
    layout->addWidget(list);

    list->SetMultiSelect(true);
    list->SetDisplayDirectory(false); // files only
    list->Loaded();                   // builds the columns
    list->SetViewStyle(vsReport);
    list->SetMask(mask);
    list->SetDirectory(directory);    // reads the directory

    QTextStream out(stdout);
    if (listOnly) {
        for (int row = 0; row < list->Items()->count(); ++row)
            out << list->Items()->at(row)->caption() << '\n';
        return 0;
    }

    // Print the picked files' paths, their exact bytes (a name need not be
    // UTF-8, and a caption shows such bytes as U+FFFD), and end.
    auto pick = [&] {
        QFile picked;
        picked.open(stdout, QIODevice::WriteOnly);
        for (TListItem *item : list->SelectedItems())
            picked.write(item->path() + '\n');
        app.quit();
    };
    list->OnDblClick = [&](QObject *) { pick(); };
    list->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0; // handled here
            pick();
        }
    };
    // The Qt way works too: every change of the selection shows in the title.
    QObject::connect(list, &TFileList::itemChanged, &window, [&] {
        window.setWindowTitle(QStringLiteral("Pick files (%1 picked)").arg(list->SelCount()));
    });
    QObject::connect(maskEdit, &QLineEdit::returnPressed, list, [&] { list->SetMask(maskEdit->text()); });

    window.resize(640, 400);
    window.show();
    return app.exec();
}
