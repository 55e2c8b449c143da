#pragma once

#include <QtGlobal>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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
// The answers of the last listing are found by inode in a hash table made
// when the listing starts, so files may be described in any order and by
// several threads at once: find() and remember() may be called concurrently.
// A few directories are kept process-wide, the most recently listed ones.
class DosAttributeMemo
{
public:
    // Takes over what is remembered of the directory `directory`.
    explicit DosAttributeMemo(const struct statx &directory);
    // Hands what this listing learnt back for the next listing.
    ~DosAttributeMemo();

    DosAttributeMemo(const DosAttributeMemo &) = delete;
    DosAttributeMemo &operator=(const DosAttributeMemo &) = delete;

    // True when the answer for the file `file` is known: `found` and `word`
    // then hold it. Once per file and listing.
    bool find(const struct statx &file, bool &found, quint32 &word);
    // Records the answer just read for the file `file`.
    void remember(const struct statx &file, bool found, quint32 word);
    // The listing saw every entry: answers it did not use again belong to
    // files that are gone or changed, and are dropped. An unfinished listing
    // keeps them for the files it did not reach.
    void setComplete() { m_complete = true; }

    // Forgets every directory (for measurements of a first listing).
    static void forgetAll();

    // One answer of a file without a DOS attribute word (most files), 16
    // bytes: the inode and the ctime in one number (see stampOf). The device
    // is the directory's: answers for files on other devices (mount points
    // in the directory) are not kept.
    struct Entry
    {
        quint64 inode;
        quint64 stamp;
    };
    // One answer of a file with a word.
    struct WordEntry
    {
        Entry file;
        quint32 word;
    };
    // The ctime as one number: the seconds above the 30 bits of the
    // nanoseconds; 0 for a ctime that does not fit (before 1970, or after
    // 2514), whose file is not remembered.
    static quint64 stampOf(const struct statx &file);

    // A directory's answers: the files without a word first, then those
    // with one, numbered in that order. Kept in blocks, not in one array:
    // an array grown an answer at a time is copied whole as it grows, and
    // the new answers were copied once more when put together at the
    // listing's end, which held up to three times what is kept for a moment.
    struct Entries
    {
        std::deque<Entry> plain;
        std::deque<WordEntry> worded;

        std::size_t size() const { return plain.size() + worded.size(); }
        bool empty() const { return plain.empty() && worded.empty(); }
        const Entry &file(std::size_t i) const { return i < plain.size() ? plain[i] : worded[i - plain.size()].file; }
        bool hasWord(std::size_t i) const { return i >= plain.size(); }
        quint32 word(std::size_t i) const { return worded[i - plain.size()].word; }
        void add(const Entry &entry, bool found, quint32 word)
        {
            if (found)
                worded.push_back(WordEntry{entry, word});
            else
                plain.push_back(entry);
        }
    };

    struct Directory
    {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Directory &, const Directory &) = default;
    };

private:
    Directory m_directory;
    Entries m_previous;
    // Open addressing over m_previous by inode: index + 1, 0 for a free slot.
    std::vector<quint32> m_table;
    int m_tableShift = 64;
    // Which entries of m_previous this listing found again (still valid).
    std::unique_ptr<std::atomic<bool>[]> m_used;
    // Answers read by this listing: by the thread that made the memo, and
    // by any other (a listing's other workers) in a list of that thread's
    // own, so that no answer waits for a lock. A thread finds its list
    // through a thread-local note of the memo's serial number, which no
    // other memo ever has; the mutex guards only the making of a list.
    std::thread::id m_owner;
    Entries m_current;
    quint64 m_serial;
    std::mutex m_mutex;
    std::deque<Entries> m_elsewhere;
    qint64 m_settledBefore; // ctime seconds before which a file may be remembered
    bool m_complete = false;
};

} // namespace platform::detail
