#include "StartArguments.h"

#include "filelist/core/DirectoryCheck.h"
#include "filelist/core/PathCodec.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
    case platform::DirectoryState::NotADirectory:
        problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\" is not a folder");
        break;
    case platform::DirectoryState::Unreadable:
        problem = QCoreApplication::translate("StartArguments", "brovia: \"%1\": permission denied to list it");
        break;
    }
    if (!problem.isEmpty())
        result.messages << problem.arg(shown);
    return result;
}
