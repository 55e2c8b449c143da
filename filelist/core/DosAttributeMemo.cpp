#include "DosAttributeMemo_p.h"

#include <mutex>

#include <QMutex>

#include <algorithm>
#include <bit>
#include <ctime>
#include <list>
#include <utility>

namespace platform::detail {

namespace {

constexpr std::size_t MaxDirectories = 16;
constexpr std::size_t MaxEntries = 1 << 21; // over all directories: some 32 MB at most

quint64 deviceOf(const struct statx &st)
{
    return (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
}

bool sameFile(const DosAttributeMemo::Entry &entry, const struct statx &st)
{
    // A stamp of 0 is never kept, so a ctime without one matches nothing.
    return entry.inode == st.stx_ino && entry.stamp == DosAttributeMemo::stampOf(st);
}

std::size_t slotOf(quint64 inode, int shift)
{
    // Fibonacci hashing: inodes of one directory are often consecutive.
    return shift >= 64 ? 0 : std::size_t((inode * 0x9E3779B97F4A7C15ull) >> shift);
}

// The directories listed last, the most recent first.
class Store
{
public:
    static Store &instance()
    {
        // Never destroyed: a listing's worker left behind in a call that
        // returns only at the program's end may still hand its answers
        // back while the program's statics are being destroyed.
        static Store *const store = new Store;
        return *store;
    }

    DosAttributeMemo::Entries take(const DosAttributeMemo::Directory &directory)
    {
        const std::lock_guard locker(m_mutex);
        for (auto it = m_directories.begin(); it != m_directories.end(); ++it) {
            if (it->first == directory) {
                DosAttributeMemo::Entries entries = std::move(it->second);
                m_entryCount -= entries.size();
                m_directories.erase(it);
                return entries;
            }
        }
        return {};
    }

    void put(const DosAttributeMemo::Directory &directory, DosAttributeMemo::Entries entries)
    {
        if (entries.empty() || entries.size() > MaxEntries)
            return;
        const std::lock_guard locker(m_mutex);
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
        while (m_directories.size() > MaxDirectories || m_entryCount > MaxEntries) {
            m_entryCount -= m_directories.back().second.size();
            m_directories.pop_back();
        }
    }

    void clear()
    {
        const std::lock_guard locker(m_mutex);
        m_directories.clear();
        m_entryCount = 0;
    }

private:
    std::mutex m_mutex; // std::mutex: a race detector sees it
    std::list<std::pair<DosAttributeMemo::Directory, DosAttributeMemo::Entries>> m_directories;
    std::size_t m_entryCount = 0;
};

// Numbers the memos for the threads' notes of their answer lists: from 1,
// so that a thread's empty note names none.
std::atomic<quint64> nextSerial{1};

} // namespace

DosAttributeMemo::DosAttributeMemo(const struct statx &directory)
    : m_directory{deviceOf(directory), directory.stx_ino}
    , m_previous(Store::instance().take(m_directory))
    , m_owner(std::this_thread::get_id())
    , m_serial(nextSerial.fetch_add(1, std::memory_order_relaxed))
{
    struct timespec now;
    m_settledBefore = ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 ? now.tv_sec - 2 : 0;
    if (m_previous.empty())
        return;

    // At most half full, so a look-up probes one or two slots.
    const std::size_t size = std::bit_ceil(2 * m_previous.size());
    m_tableShift = 64 - std::countr_zero(size);
    m_table.assign(size, 0);
    for (std::size_t i = 0; i < m_previous.size(); ++i) {
        std::size_t slot = slotOf(m_previous.file(i).inode, m_tableShift);
        while (m_table[slot] != 0)
            slot = (slot + 1) & (size - 1);
        m_table[slot] = quint32(i + 1);
    }
    m_used = std::make_unique<std::atomic<bool>[]>(m_previous.size());
}

DosAttributeMemo::~DosAttributeMemo()
{
    // Kept for the next listing: what this one read, and what it found again
    // (or, unfinished, everything it knew before).
    // The answers found again are kept where they are, in the last
    // listing's own storage: a directory's answers are never held twice.
    Entries kept = std::move(m_previous);
    if (m_complete) {
        const std::size_t plain = kept.plain.size();
        std::size_t out = 0;
        for (std::size_t i = 0; i < plain; ++i) {
            if (m_used[i].load(std::memory_order_relaxed))
                kept.plain[out++] = kept.plain[i];
        }
        kept.plain.resize(out); // (the blocks past the end go)
        out = 0;
        for (std::size_t i = 0; i < kept.worded.size(); ++i) {
            if (m_used[plain + i].load(std::memory_order_relaxed))
                kept.worded[out++] = kept.worded[i];
        }
        kept.worded.resize(out);
    }
    // The new answers move over a block at a time: each block of theirs
    // goes as the next one of `kept` comes.
    const auto moveOver = [](auto &to, auto &from) {
        while (!from.empty()) {
            to.push_back(from.front());
            from.pop_front();
        }
    };
    moveOver(kept.plain, m_current.plain);
    moveOver(kept.worded, m_current.worded);
    for (Entries &answers : m_elsewhere) {
        moveOver(kept.plain, answers.plain);
        moveOver(kept.worded, answers.worded);
    }
    kept.plain.shrink_to_fit();
    kept.worded.shrink_to_fit();
    Store::instance().put(m_directory, std::move(kept));
}

namespace {

// Where the calling thread's next answer most likely is: the answers are
// kept in the order the last listing described the files, and a thread
// describes runs of entries in the directory's order, so the answer after
// the last one it found is mostly the next one it asks for. Looking there
// first reads the answers one after another instead of a table slot at
// random for every file.
struct NextAnswer
{
    const DosAttributeMemo *memo = nullptr;
    std::size_t index = 0;
};
thread_local NextAnswer t_nextAnswer;

// The answer list the calling thread keeps in the memo numbered `serial`.
struct ThreadAnswers
{
    quint64 serial = 0;
    DosAttributeMemo::Entries *answers = nullptr;
};
thread_local ThreadAnswers t_threadAnswers;

} // namespace

bool DosAttributeMemo::find(const struct statx &file, bool &found, quint32 &word)
{
    if (m_table.empty() || deviceOf(file) != m_directory.device)
        return false;
    NextAnswer &next = t_nextAnswer;
    std::size_t index = m_previous.size();
    // Another memo at this one's address leaves an index that at worst
    // names another of this memo's answers, which is checked like any.
    if (next.memo == this && next.index < m_previous.size() && sameFile(m_previous.file(next.index), file)) {
        index = next.index;
    } else {
        const std::size_t mask = m_table.size() - 1;
        for (std::size_t slot = slotOf(file.stx_ino, m_tableShift); m_table[slot] != 0; slot = (slot + 1) & mask) {
            if (sameFile(m_previous.file(m_table[slot] - 1), file)) {
                index = m_table[slot] - 1;
                break;
            }
        }
        if (index == m_previous.size())
            return false;
    }
    next = {this, index + 1};
    m_used[index].store(true, std::memory_order_relaxed);
    found = m_previous.hasWord(index);
    word = found ? m_previous.word(index) : 0;
    return true;
}

void DosAttributeMemo::remember(const struct statx &file, bool found, quint32 word)
{
    const quint64 stamp = stampOf(file);
    if (file.stx_ctime.tv_sec >= m_settledBefore || stamp == 0 || deviceOf(file) != m_directory.device)
        return;
    const Entry entry{file.stx_ino, stamp};
    if (std::this_thread::get_id() == m_owner) {
        m_current.add(entry, found, word);
        return;
    }
    ThreadAnswers &mine = t_threadAnswers;
    if (mine.serial != m_serial) {
        // A deque's elements stay where they are as others are added.
        const std::lock_guard locker(m_mutex);
        mine = {m_serial, &m_elsewhere.emplace_back()};
    }
    mine.answers->add(entry, found, word);
}

quint64 DosAttributeMemo::stampOf(const struct statx &file)
{
    constexpr int NanosecondBits = 30; // nanoseconds stay below 10^9 < 2^30
    const qint64 seconds = file.stx_ctime.tv_sec;
    if (seconds <= 0 || seconds >= (qint64(1) << (64 - NanosecondBits)) || file.stx_ctime.tv_nsec >= 1'000'000'000u)
        return 0;
    return (quint64(seconds) << NanosecondBits) | file.stx_ctime.tv_nsec;
}

void DosAttributeMemo::forgetAll()
{
    Store::instance().clear();
}

} // namespace platform::detail
