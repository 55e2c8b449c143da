// A folder browser in QML on DirectoryModel (import FileList).
//
//   qmlbrowser [FOLDER]          a window: click a folder to open it, a
//                                column's header to sort by it
//   qmlbrowser --list FOLDER     prints the folder's rows as the QML
//                                delegates read them (sorted by name,
//                                folders first) and quits; no window

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

// What `--list` prints, on standard output.
class Output : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void print(const QString &line)
    {
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly))
            out.write(line.toUtf8() + '\n');
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool listOnly = arguments.removeAll(QStringLiteral("--list")) > 0;
    const QString folder = arguments.value(0, QDir::homePath());

    Output output;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("startFolder"), folder);
    engine.rootContext()->setContextProperty(QStringLiteral("listOnly"), listOnly);
    engine.rootContext()->setContextProperty(QStringLiteral("output"), &output);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1; // the errors are printed (for example: module "FileList" is not installed)
    return app.exec();
}

#include "main.moc"
