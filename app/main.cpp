#include "Forms.h"

#include "AppResources.h"
#include "BroviaFrm.h"
#include "StartArguments.h"
#include "StartFolder.h"
#include "WindowPlacement.h"

#include "filelist/core/PathCodec.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BROVIA_VERSION));
}

// The arguments as their exact bytes say (QApplication has taken its own
// options out of argv): a folder name need not be UTF-8.
QStringList decodedArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << platform::decodePath(QByteArrayView(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version answer on the standard output: no window, so no
    // display is opened for them (they work in a terminal without one).
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        describeCommandLine(parser);
        parser.process(decodedArguments(argc, argv)); // prints and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    // The folder rows' icon and type name (FolderShellInfo) are taken at the
    // first listing: the MIME database is not needed for the first paint.
    nameApplication();
    QApplication::setWindowIcon(BroviaIcon());

    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(decodedArguments(argc, argv)); // unknown options end here

    CreateForms();
    fitWindowToScreen(Brovia);
    // Shown at once: the argument is checked on a worker (a folder on a mount
    // that stopped answering must not keep the window away), and the tree
    // walks down to the folder in the background.
    Brovia->show();
    StartFolder startFolder(Brovia);
    startFolder.start(parser.positionalArguments());
    const int result = app.exec();
    DestroyForms();
    return result;
}
