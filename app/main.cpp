#include "Forms.h"

#include "AppResources.h"
#include "BroviaFrm.h"

#include "platform/ShellInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The folder rows' icon and type name, taken once before any listing.
    platform::FolderShellInfo();
    QApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QApplication::setWindowIcon(BroviaIcon());

    CreateForms();
    Brovia->show();
    const int result = app.exec();
    DestroyForms();
    return result;
}
