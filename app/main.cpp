#include "Forms.h"

#include "AppResources.h"
#include "BroviaFrm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The folder rows' icon and type name (FolderShellInfo) are taken at the
    // first listing: the MIME database is not needed for the first paint.
    QApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QApplication::setWindowIcon(BroviaIcon());

    CreateForms();
    Brovia->show();
    const int result = app.exec();
    DestroyForms();
    return result;
}
