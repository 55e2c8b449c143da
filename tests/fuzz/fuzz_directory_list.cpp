// The directory-list text: every ";"-separated segment that is not empty is
// held once, ending in "/"; nothing else is held; the list stays in its order
// without duplicates; and its own text parses back to the same list.

#include "FuzzInput.h"

#include "filelist/core/TPatternList.h"

#include <QSet>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Any UTF-16 text, unpaired surrogates included.
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));

    TPatternList list;
    ParseDirectories(list, text);

    QSet<QString> wanted;
    for (const QString &segment : text.split(QLatin1Char(';'))) {
        if (!segment.isEmpty())
            wanted.insert(segment.endsWith(QLatin1Char('/')) ? segment : segment + QLatin1Char('/'));
    }
    const QStringList &entries = list.Entries();
    FUZZ_CHECK(QSet<QString>(entries.begin(), entries.end()) == wanted);
    FUZZ_CHECK(entries.size() == wanted.size()); // no duplicates
    for (const QString &entry : entries) {
        FUZZ_CHECK(entry.endsWith(QLatin1Char('/')));
        FUZZ_CHECK(!entry.contains(QLatin1Char(';')));
    }

    // Adding what it holds changes nothing, and its text lists it again.
    for (const QString &entry : entries)
        FUZZ_CHECK(!list.Add(entry));
    FUZZ_CHECK(list.Entries() == entries);
    TPatternList again;
    ParseDirectories(again, list.Text());
    FUZZ_CHECK(again.Entries() == entries);
    return 0;
}
