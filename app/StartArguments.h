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
    // What to tell on the standard error, one line each: a directory that
    // cannot be listed, arguments left unused.
    QStringList messages;
};

// Sets up `parser` with the program's options and its one argument.
void describeCommandLine(QCommandLineParser &parser);

// Checks the argument of the command line (`arguments` after the parser has
// read them; the first is used, as a desktop entry may hand over several).
StartArguments checkStartArguments(const QStringList &arguments);
