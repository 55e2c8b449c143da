#pragma once

#include "PlatformExport.h"

#include <QtGlobal>

#include <vector>

#include <sys/stat.h>

namespace platform::detail {

// Remembers the DOS attribute words of one directory's files from its last
// listing, so that listing it again reads the attribute only of files that
// changed.
//
// Whether a file carries a DOS attribute word, and which, changes only
// together with its ctime: writing or removing an extended attribute sets it.
// An answer is therefore kept with the file's device, inode and ctime, and
// used again only while all three are the same. A file changed in the last two
// seconds is not remembered, as a change still to come could fall in the same
// coarse clock tick and leave its ctime as it was.
//
// The same directory is listed again and again (every change of a filter
// re-reads it), in the same order: the answers are kept in listing order and
// matched by walking them alongside the new listing, which costs a comparison
// per entry where a hash lookup would miss the cache on every one. A few
// directories are kept process-wide, the most recently listed ones.
class PLATFORM_TEST_EXPORT DosAttributeMemo
{
public:
    // Takes over what is remembered of the directory `directory`.
    explicit DosAttributeMemo(const struct statx &directory);
    // Hands what this listing learnt back for the next listing.
    ~DosAttributeMemo();

    DosAttributeMemo(const DosAttributeMemo &) = delete;
    DosAttributeMemo &operator=(const DosAttributeMemo &) = delete;

    // True when the answer for the file `file` is known: `found` and `word`
    // then hold it. Call in listing order, once per file.
    bool find(const struct statx &file, bool &found, quint32 &word);
    // Records the answer just read for the file `file`.
    void remember(const struct statx &file, bool found, quint32 word);

    // Forgets every directory (for measurements of a first listing).
    static void forgetAll();

    struct Entry
    {
        quint64 device;
        quint64 inode;
        qint64 ctimeSeconds;
        quint32 ctimeNanoseconds;
        quint32 word;
        bool found;
    };
    struct Directory
    {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Directory &, const Directory &) = default;
    };

private:
    Directory m_directory;
    std::vector<Entry> m_previous;
    std::size_t m_cursor = 0;
    std::vector<Entry> m_current;
    qint64 m_settledBefore; // ctime seconds before which a file may be remembered
};

} // namespace platform::detail
