// Prints the names in a folder, sorted, with the file list's model and no
// widget: `listnames FOLDER`.

#include <filelist/model/DirectoryModel.h>

#include <QFile>
#include <QGuiApplication>

#include <algorithm>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        qWarning("usage: listnames FOLDER");
        return 2;
    }
    DirectoryModel model;
    QObject::connect(&model, &DirectoryModel::finished, [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.data(model.index(row, 0)).toString());
        std::sort(names.begin(), names.end());
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        for (const QString &name : names)
            out.write(name.toUtf8() + '\n');
        app.quit();
    });
    model.setDirectory(QFile::decodeName(argv[1]));
    return app.exec();
}
