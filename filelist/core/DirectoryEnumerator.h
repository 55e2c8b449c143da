#pragma once

#include "FindData.h"
#include "PlatformExport.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Reads the entries of one directory, one find-data record at a time, in the
// order the file system gives them. "." and ".." are returned like any other
// entry, except in the root directory "/", which has neither (it has no
// parent). A directory that cannot be opened simply has no entries; an entry
// that vanishes between being read and being described, or cannot be
// described at all (the directory may be read but not searched), is skipped.
//
// Each entry costs one statx() relative to the open directory. Where the file
// system supports user attributes, an entry also costs one extended-attribute
// lookup, unless the directory's last listing already read it and the file
// has not changed since. Never opens an entry, so a FIFO never blocks.
//
// A directory of more than a few hundred entries is described by two
// threads: a helper thread reads and describes entries ahead of the caller
// (up to a few thousand), and the caller describes what the helper has not
// reached when it asks for it. The records come out in the directory's order
// all the same, and only the thread that calls next() sees them. An entry
// is described when it is read, which may be a little before next() hands it
// out. The helper is stopped and waited for when the enumerator is destroyed.
class PLATFORM_EXPORT DirectoryEnumerator
{
public:
    explicit DirectoryEnumerator(const QByteArray &directoryPath);
    ~DirectoryEnumerator();

    DirectoryEnumerator(const DirectoryEnumerator &) = delete;
    DirectoryEnumerator &operator=(const DirectoryEnumerator &) = delete;

    bool isOpen() const;
    // Why the directory could not be opened (an errno value: ENOENT,
    // EACCES ...); 0 when it is open.
    int openError() const;

    // Whether records carry their short (8.3) name; on by default. A caller
    // that shows no short names saves making one per entry. Set before the
    // first next().
    void setShortNames(bool wanted);

    // Whether a large directory may be described by a helper thread too;
    // on by default. Set before the first next().
    void setHelperThread(bool allowed);

    // Fills `out` with the next entry; false when there are no more.
    bool next(FindData &out);
    // The same, with the entry's name decoded into `decodedName` as
    // decodePath() gives it: made by whichever thread describes the entry.
    bool next(FindData &out, QString &decodedName);

    // What one step() gave.
    enum class Step {
        Entry,   // `out` holds the next entry
        Skipped, // a run of entries could not be described; there may be more
        End,     // no more entries
    };
    // Like next(), but returns Skipped after a short run of entries that
    // could not be described (at most SkipsPerStep), instead of walking on.
    // A folder that can be read but not searched has nothing but such
    // entries: a caller that lets the event loop run between entries can do
    // so between these runs too. Costs nothing more per entry described.
    Step step(FindData &out, QString &decodedName);
    static constexpr int SkipsPerStep = 64;

private:
    struct Private;
    Private *d;
};

} // namespace platform
