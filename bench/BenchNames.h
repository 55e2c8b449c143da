#pragma once

// Realistic file names for the benchmarks: mixed extensions and letter case,
// some names without a dot, some long ones. As in one directory, no two are
// equal, and few differ in letter case only. The same names on every run.

#include <QString>
#include <QSet>
#include <QStringList>

#include <random>

inline QStringList benchFileNames(int count)
{
    static const char *const stems[] = {
        "readme", "Makefile", "main", "unit1", "Form1", "report_2021", "IMG_4032", "DSC01234", "notes",
        "invoice-march", "setup", "config", "abstract", "ab", "abacus", "Thumbs", "package", "index",
        "kernel", "draft final v2", "CMakeLists", "LICENSE", "photo", "backup", "todo",
    };
    static const char *const extensions[] = {
        ".txt", ".TXT", ".pas", ".dpr", ".DPR", ".cpp", ".h", ".jpg", ".JPG", ".png", ".pdf", ".tar.gz",
        ".md", ".o", ".dcu", ".html", ".json", ".mp3", ".txt.bak", "", "", "",
    };
    std::mt19937 random(12345);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };

    QStringList names;
    names.reserve(count);
    QSet<QString> taken;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromLatin1(stems[pick(std::size(stems))]);
        switch (pick(6)) {
        case 0:
            name = name.toUpper();
            break;
        case 1:
            name += QString::number(pick(1000));
            break;
        case 2:
            // A long, descriptive name.
            for (int words = 4 + pick(8); words > 0; --words)
                name += QLatin1Char(' ') + QString::fromLatin1(stems[pick(std::size(stems))]);
            break;
        default:
            break;
        }
        const QString extension = QString::fromLatin1(extensions[pick(std::size(extensions))]);
        if (taken.contains((name + extension).toLower()))
            name += QLatin1String(" (") + QString::number(i) + QLatin1Char(')');
        name += extension;
        taken.insert(name.toLower());
        names.append(name);
    }
    return names;
}
