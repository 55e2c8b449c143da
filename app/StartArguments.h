#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The program's command line: "brovia [DIRECTORY]", with --help and
// --version. The arguments are decoded without loss (PathCodec.h), so a
// directory whose name is not UTF-8 is still the one listed.
struct StartArguments
{
    // The directory to list at start, absolute and ending in "/"; empty for
    // the usual start with an empty list.
    QString directory;
    // For a file given on the command line: its full path, the row to
    // select once its folder (`directory`) is listed. Empty otherwise.
    QString selectedFile;
    // What to tell the user, one line each: a directory that cannot be
    // listed, arguments left unused.
    QStringList messages;
};

// Whether the command line asks only for an answer on the standard output
// (--help, --version): no window, so no display is needed.
bool asksForTextOnly(int argc, const char *const *argv);

// Sets up `parser` with the program's options and its one argument.
void describeCommandLine(QCommandLineParser &parser);

// Checks the argument of the command line (`arguments` after the parser has
// read them; the first is used, as a desktop entry may hand over several).
// Asks the file system: a folder on a mount that stopped answering holds
// the caller, so the program calls it on a worker (StartFolder.h).
StartArguments checkStartArguments(const QStringList &arguments);
