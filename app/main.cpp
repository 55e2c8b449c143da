#include "Forms.h"

#include "AppResources.h"
#include "BroviaFrm.h"
#include "StartArguments.h"
#include "WindowPlacement.h"

#include "filelist/core/PathCodec.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The folder rows' icon and type name (FolderShellInfo) are taken at the
    // first listing: the MIME database is not needed for the first paint.
    QApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QApplication::setApplicationVersion(QStringLiteral(BROVIA_VERSION));
    QApplication::setWindowIcon(BroviaIcon());

    // The arguments as their exact bytes say (QApplication has taken its own
    // options out of argv): a folder name need not be UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << platform::decodePath(QByteArrayView(argv[i]));
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(arguments); // --help, --version and unknown options end here
    const StartArguments start = checkStartArguments(parser.positionalArguments());
    for (const QString &message : start.messages)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());

    CreateForms();
    fitWindowToScreen(Brovia);
    // Shown first: the tree walks down to the folder in the background, and
    // a view that takes its first current row when it shows must not take
    // the walk's place.
    Brovia->show();
    if (!start.directory.isEmpty() && !Brovia->OpenDirectory(start.directory))
        std::fprintf(stderr, "%s\n",
                     QApplication::translate("StartArguments", "brovia: \"%1\" could not be found in the folder tree")
                         .arg(platform::displayText(start.directory))
                         .toLocal8Bit()
                         .constData());
    const int result = app.exec();
    DestroyForms();
    return result;
}
