/*
 * Reads and checks the program's command line. asksForTextOnly looks at the raw argv before any
 * application object exists, and describeCommandLine fills a QCommandLineParser.
 * checkStartArguments takes the positional arguments left after parsing and asks the file system
 * about the first one only. It turns that one's state into a folder to list, a file row to select,
 * or a message. Messages about extra arguments come before the message about the checked one.
 */
#include "StartArguments.h"

#include "filelist/core/DirectoryCheck.h"
#include "filelist/core/PathCodec.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstring>

// Exact matches only, from argv[1] on, stopping at "--": "brovia -- -h" lists a folder named "-h"
// instead of printing help.
bool asksForTextOnly(int argc, const char *const *argv)
{
    // The options of describeCommandLine() that end the program with a text.
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            return false; // the rest are names
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argument, option) == 0)
                return true;
        }
    }
    return false;
}

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("StartArguments", "A two-pane file explorer: a folder tree and a file list."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("directory"),
                                 QCoreApplication::translate("StartArguments", "The folder to list at start."),
                                 QStringLiteral("[DIRECTORY]"));
}

// An empty list gives an empty result. For ["a", "b"] a message says "b" is left out, and "a" is
// still checked.
StartArguments checkStartArguments(const QStringList &arguments)
{
    StartArguments result;
    if (arguments.isEmpty())
        return result;
    const QString given = arguments.first();
    const QString shown = platform::displayText(given);
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.messages << QCoreApplication::translate("StartArguments", "brovia: lists one folder; \"%1\" is left out")
                               .arg(platform::displayText(arguments.at(i)));
    if (given.isEmpty()) {
        result.messages << QCoreApplication::translate("StartArguments", "brovia: the folder name is empty");
        return result;
    }
    const QString absolute = platform::absoluteDirectoryPath(given);
    QString problem;
    switch (platform::directoryState(absolute)) {
    case platform::DirectoryState::Listable:
        result.directory = absolute;
        break;
    case platform::DirectoryState::Missing:
        problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\": no such folder");
        break;
    case platform::DirectoryState::NotADirectory: {
        // A file: its folder is listed with the file's row selected, as a
        // file manager shows a file it is asked to open.
        const qsizetype slash = given.lastIndexOf(QLatin1Char('/'));
        // For "docs/a.txt" slash is 4, so the folder is "docs/" and the name is "a.txt"; for
        // "a.txt" slash is -1, so the folder is "." and mid(0) keeps the whole name.
        const QString folder = slash < 0 ? QStringLiteral(".") : given.left(slash + 1);
        const QString name = given.mid(slash + 1);
        const QString directory = platform::absoluteDirectoryPath(folder);
        if (name.isEmpty()) {
            // "file.txt/" names a folder that is not one.
            problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\" is not a folder");
        } else if (platform::directoryState(directory) == platform::DirectoryState::Listable) {
            // selectedFile joins directory and name directly, since the directory comes back
            // ending in "/".
            result.directory = directory;
            result.selectedFile = directory + name;
        } else {
            problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\": its folder cannot be listed");
        }
        break;
    }
    case platform::DirectoryState::Unreadable:
        problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\": permission denied to list it");
        break;
    }
    // Each problem's %1 is the name as given (shown), not the absolute path, so the user sees what
    // they typed.
    if (!problem.isEmpty())
        result.messages << problem.arg(shown);
    return result;
}
