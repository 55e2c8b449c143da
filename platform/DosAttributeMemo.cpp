/*
 * Keeps a process-wide store of DOS attribute answers, one list per directory, keyed by the
 * directory's device and inode. The store is most recent first, guarded by a mutex, and bounded
 * both in directories and in total entries. A DosAttributeMemo takes its directory's list out of
 * the store when it is built and walks it with a cursor as the new listing goes. When it is
 * destroyed, it puts back what this listing confirmed or learnt, followed by any part of the old
 * list it never reached.
 */
#include "DosAttributeMemo_p.h"

#include <QMutex>

#include <algorithm>
#include <ctime>
#include <list>
#include <utility>

namespace platform::detail {

namespace {

// put() drops the least recently listed directories while either this bound or MaxEntries is
// exceeded.
constexpr std::size_t MaxDirectories = 16;
constexpr std::size_t MaxEntries = 1 << 19; // over all directories: some 20 MB at most
// How far ahead of the expected place a file is looked for, when entries were
// removed or added since the last listing.
constexpr std::size_t ResyncWindow = 16;

quint64 deviceOf(const struct statx &st)
{
    // Major number in the high 32 bits, minor in the low 32.
    return (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
}

bool sameFile(const DosAttributeMemo::Entry &entry, const struct statx &st)
{
    // All four must match, so any change of ctime, even in nanoseconds alone, makes the old answer
    // unusable.
    return entry.inode == st.stx_ino && entry.ctimeSeconds == st.stx_ctime.tv_sec
        && entry.ctimeNanoseconds == st.stx_ctime.tv_nsec && entry.device == deviceOf(st);
}

// The directories listed last, the most recent first.
class Store
{
public:
    static Store &instance()
    {
        static Store store;
        return store;
    }

    // Removes the list from the store: the memo owns it, and a second listing of the same
    // directory running at once starts with nothing.
    std::vector<DosAttributeMemo::Entry> take(const DosAttributeMemo::Directory &directory)
    {
        const QMutexLocker locker(&m_mutex);
        for (auto it = m_directories.begin(); it != m_directories.end(); ++it) {
            if (it->first == directory) {
                std::vector<DosAttributeMemo::Entry> entries = std::move(it->second);
                m_entryCount -= entries.size();
                m_directories.erase(it);
                return entries;
            }
        }
        return {};
    }

    void put(const DosAttributeMemo::Directory &directory, std::vector<DosAttributeMemo::Entry> entries)
    {
        // A list that is empty, or larger than the whole budget, is not stored.
        if (entries.empty() || entries.size() > MaxEntries)
            return;
        const QMutexLocker locker(&m_mutex);
        // Another listing of the same directory may have ended meanwhile.
        for (auto it = m_directories.begin(); it != m_directories.end(); ++it) {
            if (it->first == directory) {
                m_entryCount -= it->second.size();
                m_directories.erase(it);
                break;
            }
        }
        m_entryCount += entries.size();
        m_directories.emplace_front(directory, std::move(entries));
        // Evicts from the back, the least recent. The list just added is at the front, and by the
        // check above it fits alone, so it survives.
        while (m_directories.size() > MaxDirectories || m_entryCount > MaxEntries) {
            m_entryCount -= m_directories.back().second.size();
            m_directories.pop_back();
        }
    }

    void clear()
    {
        const QMutexLocker locker(&m_mutex);
        m_directories.clear();
        m_entryCount = 0;
    }

private:
    QMutex m_mutex;
    std::list<std::pair<DosAttributeMemo::Directory, std::vector<DosAttributeMemo::Entry>>> m_directories;
    std::size_t m_entryCount = 0;
};

} // namespace

DosAttributeMemo::DosAttributeMemo(const struct statx &directory)
    : m_directory{deviceOf(directory), directory.stx_ino}
    , m_previous(Store::instance().take(m_directory))
{
    struct timespec now;
    // With the clock at 1000 s this is 998. If the clock cannot be read it is 0, and remember()
    // then keeps no file with a non-negative ctime.
    m_settledBefore = ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 ? now.tv_sec - 2 : 0;
    m_current.reserve(m_previous.size());
}

DosAttributeMemo::~DosAttributeMemo()
{
    // A listing given up half-way still knows the rest from before.
    if (m_cursor < m_previous.size())
        m_current.insert(m_current.end(), m_previous.begin() + qsizetype(m_cursor), m_previous.end());
    Store::instance().put(m_directory, std::move(m_current));
}

bool DosAttributeMemo::find(const struct statx &file, bool &found, quint32 &word)
{
    // Looks at most ResyncWindow entries ahead: cursor 10 with 12 previous entries scans 10 and
    // 11.
    const std::size_t end = std::min(m_previous.size(), m_cursor + ResyncWindow);
    for (std::size_t i = m_cursor; i < end; ++i) {
        const Entry &entry = m_previous[i];
        if (sameFile(entry, file)) {
            // Old entries jumped over are taken to be removed files; they are not copied to
            // m_current.
            m_cursor = i + 1;
            found = entry.found;
            word = entry.word;
            m_current.push_back(entry);
            return true;
        }
    }
    return false;
}

void DosAttributeMemo::remember(const struct statx &file, bool found, quint32 word)
{
    // With m_settledBefore at 998, a ctime of 998 s is not kept and one of 997 s is.
    if (file.stx_ctime.tv_sec >= m_settledBefore)
        return;
    m_current.push_back(Entry{deviceOf(file), file.stx_ino, file.stx_ctime.tv_sec, file.stx_ctime.tv_nsec, word, found});
}

void DosAttributeMemo::forgetAll()
{
    Store::instance().clear();
}

} // namespace platform::detail
