#include "filelist/FileList.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Oru Brovia"));
    TFileList list;
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.SetDirectory(QDir::currentPath());
    list.resize(800, 500);
    list.show();
    return app.exec();
}
