#include "DirectoryLister.h"

#include "DosAttributeMemo_p.h"
#include "FileSystemKind_p.h"
#include "FindData_p.h"
#include "PathCodec.h"
#include "ShortName.h"
#include "SteadyClock_p.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Names are read from a directory a batch at a time, and a batch goes to
// the owner once every entry of it is described.
constexpr int BatchSize = 256;
// How far the workers read ahead of the owner, in batches.
constexpr std::size_t MaxBatchesAhead = 32;
// Workers for a local disk: one reads and describes, one more describes.
// More only add switching on a machine of a few cores.
constexpr int LocalWorkers = 2;
// A file system whose calls wait on something (a network, a FUSE daemon)
// is known by its kind, or by calls that slept: two runs of descriptions in
// a row whose entries waited longer than this each off the processor, or a
// directory that waited longer to open. Then every worker takes one entry
// at a time and up to MaxWorkers describe at once. Time on the clock alone
// decides nothing: a worker preempted on a busy machine has not waited for
// its disk.
constexpr qint64 SlowCallNs = 300'000;
constexpr qint64 SlowOpenNs = 2'000'000;
// Entries a worker takes at a time: few until the file system's speed is
// known, many on a fast one (fewer trips through the lock), one on a slow one.
constexpr int FirstClaim = 4;
constexpr int FastClaim = 64;
// How often the owner looks whether a call has been waiting too long.
constexpr int AnswerCheckMs = 500;

using detail::steadyNowMs;

// The event that announces batches: a plain QEvent of a type of its own, so
// that only Qt's code, which the worker's posting synchronises with, makes
// and frees it.
QEvent::Type batchesReadyEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// One directory while it is read and described. The last batch that refers
// to it closes it.
struct OpenedDirectory
{
    DIR *dir = nullptr;
    int fd = -1;
    bool skipDotEntries = false;
    detail::DosAttributeLookup dosLookup = detail::DosAttributeLookup::Skip;
    std::optional<detail::DosAttributeMemo> dosMemo;
    bool completelyRead = false; // set by the reader before its last batch is queued

    ~OpenedDirectory()
    {
        // The memo learns the end only when every entry was read; a listing
        // abandoned halfway keeps the older answers of the entries it missed.
        if (dosMemo && completelyRead)
            dosMemo->setComplete();
        dosMemo.reset();
        if (dir)
            ::closedir(dir); // closes the descriptor too
    }
};

// Names read from a directory in one go, and their records once described.
//
// A batch's names cost no allocation each: the names are read into one
// block of bytes, and their decoded forms are written into one block of
// UTF-16 text, each at its name's offset (a name never decodes to more
// UTF-16 units than it has bytes). A record's name and decoded name are
// texts that share those blocks (Qt's implicit sharing, with a pointer into
// the block, as Qt's own texts have after a removal at their front): the
// rows keep the decoded names as their captions without a copy, and a block
// is freed with the last text that refers to it.
struct WorkBatch
{
    std::shared_ptr<OpenedDirectory> directory; // null for one that could not be opened
    int directoryIndex = 0;
    bool directoryEnd = false;
    int error = 0; // errno of a directory that could not be opened
    QByteArray names; // NUL-terminated, back to back
    std::vector<quint32> offsets;
    // Room for every name decoded, NUL-terminated, at the name's own offset.
    // Written by the workers through `decodedData`, each its own entries.
    QString decoded;
    char16_t *decodedData = nullptr;
    std::vector<ListedEntry> records;
    std::vector<char> found; // per entry: described (not vanished)
    int count = 0;
    // Under the job's mutex: the next entry nobody has taken, and how many
    // are described.
    int nextEntry = 0;
    int described = 0;

    const char *name(int i) const { return names.constData() + offsets[std::size_t(i)]; }
    bool isComplete() const { return described == count; }

    // Makes the blocks shareable once every name is read.
    void prepareNames()
    {
        if (count == 0)
            return;
        decoded = QString(names.size(), Qt::Uninitialized);
        decodedData = reinterpret_cast<char16_t *>(decoded.data());
    }
    // Entry i's name, `length` bytes, sharing the block of names. The
    // reference it holds is counted by the caller, with addReferences().
    QByteArray sharedName(int i, qsizetype length)
    {
        QByteArray::DataPointer &block = names.data_ptr();
        return QByteArray(QByteArray::DataPointer(block.d_ptr(), block.data() + offsets[std::size_t(i)], length));
    }
    // Entry i's name decoded as decodePath() gives it, written into the
    // block of decoded names and sharing it; its reference too is counted
    // by the caller, where `shared` is counted up.
    QString decodedName(int i, QByteArrayView bytes, int &shared)
    {
        char16_t *out = decodedData + offsets[std::size_t(i)];
        qsizetype length = 0;
        while (length < bytes.size() && uchar(bytes[length]) < 0x80) {
            out[length] = char16_t(uchar(bytes[length]));
            ++length;
        }
        if (length < bytes.size()) {
            // Beyond ASCII: PathCodec's rules (UTF-8, escapes for bytes that
            // are not UTF-8), then into the block.
            const QString text = decodePath(bytes);
            if (text.size() > bytes.size())
                return text; // cannot happen; the text stands on its own then
            length = text.size();
            std::copy_n(text.utf16(), length, out);
        }
        out[length] = u'\0';
        ++shared;
        QString::DataPointer &block = decoded.data_ptr();
        return QString(QString::DataPointer(block.d_ptr(), out, length));
    }
    // Counts the references of the texts made by sharedName() and
    // decodedName(): one atomic addition on each block for a run of entries
    // instead of two for every entry, at which the workers describing one
    // batch would take turns. The batch holds its own references meanwhile.
    void addReferences(int nameTexts, int decodedTexts)
    {
        if (nameTexts > 0)
            names.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(nameTexts);
        if (decodedTexts > 0)
            decoded.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(decodedTexts);
    }
};

} // namespace

// What the owner and the workers of one listing share. Everything but the
// records of entries a worker has taken is guarded by the mutex; a worker
// writes the records it took outside it, and the owner reads a batch only
// once the mutex tells it that every record is written.
struct DirectoryLister::Job : std::enable_shared_from_this<DirectoryLister::Job>
{
    QList<QByteArray> directories;
    Options options;
    // Entries named by the owner instead of the directory's own list.
    bool namesGiven = false;
    QList<QByteArray> givenNames;
    qsizetype nextGivenName = 0;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable wake; // work to take, room to read ahead, or cancelled
    std::deque<std::shared_ptr<WorkBatch>> queue; // read, not yet taken, in order
    // The reader's state: one worker at a time reads, the one that set
    // `reading`; it touches `current` and `nextDirectory` outside the mutex.
    bool reading = false;
    bool readingDone = false;
    int nextDirectory = 0;
    std::shared_ptr<OpenedDirectory> current;
    // Record vectors the owner has taken and emptied, for the reader's next
    // batches: a batch's records cost no allocation.
    std::vector<std::vector<ListedEntry>> spareRecords;
    int workers = 0;
    int idleWorkers = 0;
    bool slow = false;
    int claim = FirstClaim;
    detail::SlowCallsVerdict slowCalls; // the runs of descriptions that ended
    // Waiting for a call of an abandoned listing on the next directory to
    // return (DirectoryCalls), with no worker, and since when that call has
    // waited; `resumes` counts the returns.
    bool parked = false;
    qint64 parkedSinceMs = 0;
    int resumes = 0;
    // Calls on the file system under way (a read or a run of descriptions)
    // and since when the file system has owed an answer (the start of the
    // first call under way, or the last return): the owner tells from them
    // that the file system does not answer.
    int callsInFlight = 0;
    qint64 lastAnswerMs = steadyNowMs();
    void callStarts()
    {
        if (callsInFlight++ == 0)
            lastAnswerMs = steadyNowMs();
    }
    bool announced = false;
    // Where batches are announced; null once the listing is abandoned.
    // Guarded by a mutex of its own, not the job's: the event is posted with
    // the job's mutex released, since the owner's thread, woken by it, would
    // otherwise mostly find the mutex still held by the poster it preempted,
    // and sleep until that thread ran again.
    std::mutex receiverMutex;
    QObject *receiver = nullptr;

    void workerLoop();
    // From the thread whose call returned: the directory this job waits for
    // may be called on again.
    void resume();
    // With the mutex held: more workers where the work waits for them.
    void addWorkersIfUseful();
    void spawnWorker();
    // With the mutex held: whether the owner has something to take and has
    // not been told yet; if so, it counts as told, and the caller calls
    // post() once it has released the mutex.
    bool announce();
    // Without the mutex: tells the owner.
    void post();
    // After this no worker posts to the owner, which may be going.
    void forgetReceiver()
    {
        const std::lock_guard locker(receiverMutex);
        receiver = nullptr;
    }
    bool ownerHasSomething() const
    {
        return (!queue.empty() && queue.front()->isComplete()) || (readingDone && queue.empty());
    }
    // Outside the mutex, as the reader.
    // Null at the end; with `parked` set, null because the next directory
    // is held by a call of an abandoned listing, started at `heldSinceMs`.
    std::shared_ptr<WorkBatch> readNextBatch(bool &parked, qint64 &heldSinceMs, std::vector<ListedEntry> records);
    std::shared_ptr<OpenedDirectory> openDirectory(const QByteArray &path, int &error);
    void describe(WorkBatch &batch, int first, int count, int fd);
};

namespace {

// The calls on each directory under way, for the whole process. A directory
// that a call of an abandoned listing still waits on (a dead share) is not
// called on again until that call returns: a listing that wants it waits
// without a thread and gets one when the call returns, so that visiting a
// dead folder again and again adds no thread.
class DirectoryCalls
{
public:
    using Job = DirectoryLister::Job;

    // Never destroyed: abandoned workers may return after the statics are gone.
    static DirectoryCalls &instance()
    {
        static auto *calls = new DirectoryCalls;
        return *calls;
    }

    // Enters a call of `job` on `path`; false, with `job` to be resumed once
    // the directory is free and `heldSinceMs` set to when the holding call
    // started, when a call of an abandoned listing holds it.
    bool tryEnter(const QByteArray &path, const std::shared_ptr<Job> &job, qint64 &heldSinceMs)
    {
        const std::lock_guard locker(m_mutex);
        Calls &calls = m_calls[path];
        heldSinceMs = heldSince(calls, job.get());
        if (heldSinceMs >= 0) {
            wait(calls, job);
            return false;
        }
        enterLocked(calls, job.get());
        return true;
    }
    // True, with `job` to be resumed and `heldSinceMs` set, when a call of an
    // abandoned listing holds `path`.
    bool waitIfHeld(const QByteArray &path, const std::shared_ptr<Job> &job, qint64 &heldSinceMs)
    {
        const std::lock_guard locker(m_mutex);
        const auto found = m_calls.find(path);
        heldSinceMs = found == m_calls.end() ? -1 : heldSince(*found, job.get());
        if (heldSinceMs < 0)
            return false;
        wait(*found, job);
        return true;
    }
    void enter(const QByteArray &path, const Job *job)
    {
        const std::lock_guard locker(m_mutex);
        enterLocked(m_calls[path], job);
    }
    void leave(const QByteArray &path, const Job *job);

private:
    struct Under
    {
        const Job *job;
        int count;      // calls under way
        qint64 sinceMs; // when the first of them started
    };
    struct Calls
    {
        std::vector<Under> under;
        std::vector<std::weak_ptr<Job>> waiting;
    };
    // When the oldest call of an abandoned listing other than `job` on the
    // directory started; -1 when there is none.
    static qint64 heldSince(const Calls &calls, const Job *job);
    static void wait(Calls &calls, const std::shared_ptr<Job> &job)
    {
        // A share that stays dead is visited again and again: forget the
        // listings abandoned meanwhile.
        std::erase_if(calls.waiting, [](const std::weak_ptr<Job> &waiting) { return waiting.expired(); });
        calls.waiting.push_back(job);
    }
    static void enterLocked(Calls &calls, const Job *job)
    {
        for (Under &under : calls.under) {
            if (under.job == job) {
                ++under.count;
                return;
            }
        }
        calls.under.push_back({job, 1, steadyNowMs()});
    }

    std::mutex m_mutex;
    QHash<QByteArray, Calls> m_calls;
};

} // namespace

qint64 DirectoryCalls::heldSince(const Calls &calls, const Job *job)
{
    qint64 since = -1;
    for (const Under &under : calls.under) {
        if (under.job != job && under.count > 0 && under.job->cancelled.load(std::memory_order_relaxed)
            && (since < 0 || under.sinceMs < since))
            since = under.sinceMs;
    }
    return since;
}

void DirectoryCalls::leave(const QByteArray &path, const Job *job)
{
    std::vector<std::weak_ptr<Job>> free;
    {
        const std::lock_guard locker(m_mutex);
        const auto found = m_calls.find(path);
        if (found == m_calls.end())
            return;
        Calls &calls = *found;
        for (auto it = calls.under.begin(); it != calls.under.end(); ++it) {
            if (it->job == job) {
                if (--it->count == 0)
                    calls.under.erase(it);
                break;
            }
        }
        if (heldSince(calls, nullptr) < 0)
            free.swap(calls.waiting);
        if (calls.under.empty() && calls.waiting.empty())
            m_calls.erase(found);
    }
    for (const std::weak_ptr<Job> &waiting : free) {
        if (const std::shared_ptr<Job> resumed = waiting.lock())
            resumed->resume();
    }
}

void DirectoryLister::Job::resume()
{
    const std::lock_guard locker(mutex);
    ++resumes;
    parked = false;
    if (cancelled.load(std::memory_order_relaxed))
        return;
    if (workers == 0)
        spawnWorker();
    else
        wake.notify_all();
}

void DirectoryLister::Job::spawnWorker()
{
    try {
        std::thread([self = shared_from_this()] { self->workerLoop(); }).detach();
        ++workers;
    } catch (const std::system_error &) {
        // No thread to be had: the workers there are do the work.
    }
}

void DirectoryLister::Job::addWorkersIfUseful()
{
    if (idleWorkers > 0 || cancelled.load(std::memory_order_relaxed)) {
        wake.notify_one();
        return;
    }
    const int wanted = slow ? MaxWorkers : LocalWorkers;
    if (workers >= wanted)
        return;
    int untaken = 0;
    for (const std::shared_ptr<WorkBatch> &batch : queue)
        untaken += batch->count - batch->nextEntry;
    if (untaken > claim)
        spawnWorker();
}

bool DirectoryLister::Job::announce()
{
    if (announced || cancelled.load(std::memory_order_relaxed) || !ownerHasSomething())
        return false;
    announced = true;
    return true;
}

void DirectoryLister::Job::post()
{
    const std::lock_guard locker(receiverMutex);
    if (receiver)
        QCoreApplication::postEvent(receiver, new QEvent(batchesReadyEventType()));
}

std::shared_ptr<OpenedDirectory> DirectoryLister::Job::openDirectory(const QByteArray &path, int &error)
{
    // A NUL would end the path early and list another directory.
    if (path.isEmpty() || path.contains('\0')) {
        error = ENOENT;
        return nullptr;
    }
    const detail::CallClock clock;
    const int fd = detail::openDirectory(path);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    auto opened = std::make_shared<OpenedDirectory>();
    opened->dir = ::fdopendir(fd);
    if (!opened->dir) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    opened->fd = fd;
    struct statx self;
    const bool known = ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &self) == 0;
    // As a drive root, "/" lists neither "." nor "..".
    opened->skipDotEntries = known && detail::isRootDirectory(fd, self);
    // One probe per directory, so that entries on a file system without user
    // attributes cost no more than their statx().
    if (detail::supportsDosAttributes(fd)) {
        opened->dosLookup = detail::DosAttributeLookup::Read;
        if (known)
            opened->dosMemo.emplace(self);
    }
    if (detail::callsWaited(clock.cost(), 1, SlowOpenNs) || detail::isOnRemoteFileSystem(fd)) {
        const std::lock_guard locker(mutex);
        if (!slow) {
            slow = true;
            claim = 1;
        }
    }
    return opened;
}

std::shared_ptr<WorkBatch> DirectoryLister::Job::readNextBatch(bool &parked, qint64 &heldSinceMs,
                                                               std::vector<ListedEntry> records)
{
    auto batch = std::make_shared<WorkBatch>();
    batch->records = std::move(records);
    DirectoryCalls &calls = DirectoryCalls::instance();
    if (!current) {
        if (nextDirectory >= directories.size())
            return nullptr;
        const QByteArray &path = directories.at(nextDirectory);
        if (!calls.tryEnter(path, shared_from_this(), heldSinceMs)) {
            parked = true;
            return nullptr;
        }
        batch->directoryIndex = nextDirectory++;
        current = openDirectory(path, batch->error);
        if (!current) {
            calls.leave(path, this);
            batch->directoryEnd = true; // no entries at all
            if (batch->error == 0)
                batch->error = EIO;
            return batch;
        }
    } else {
        batch->directoryIndex = nextDirectory - 1;
        calls.enter(directories.at(batch->directoryIndex), this);
    }
    const auto leave = qScopeGuard([this, &calls, index = batch->directoryIndex] {
        calls.leave(directories.at(index), this);
    });
    batch->directory = current;
    // The names are copied in as they come, into room made beforehand
    // (twice as much when a name does not fit), and the block is cut to
    // what they take at the end: no append's checks for every name.
    batch->names.resize(BatchSize * 24);
    qsizetype used = 0;
    batch->offsets.reserve(BatchSize);
    while (batch->count < BatchSize) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        const char *name = nullptr;
        if (namesGiven) {
            if (nextGivenName < givenNames.size())
                name = givenNames.at(nextGivenName++).constData();
        } else if (const dirent *entry = ::readdir(current->dir)) {
            name = entry->d_name;
        }
        if (!name) {
            batch->directoryEnd = true;
            // Only a whole listing tells the memo which entries are gone.
            current->completelyRead = !namesGiven;
            current.reset(); // the batches hold it until they are taken
            break;
        }
        const std::size_t length = std::strlen(name);
        if (batch->directory->skipDotEntries && detail::isDotOrDotDot(QByteArrayView(name, qsizetype(length))))
            continue;
        if (used + qsizetype(length) + 1 > batch->names.size())
            batch->names.resize(std::max(2 * batch->names.size(), used + qsizetype(length) + 1));
        std::memcpy(batch->names.data() + used, name, length + 1);
        batch->offsets.push_back(quint32(used));
        used += qsizetype(length) + 1;
        ++batch->count;
    }
    batch->names.resize(used);
    batch->prepareNames();
    batch->records.resize(std::size_t(batch->count));
    batch->found.assign(std::size_t(batch->count), 0);
    return batch;
}

void DirectoryLister::Job::describe(WorkBatch &batch, int first, int count, int fd)
{
    const OpenedDirectory &directory = *batch.directory;
    detail::DosAttributeMemo *memo = batch.directory->dosMemo ? &*batch.directory->dosMemo : nullptr;
    int nameTexts = 0;
    int decodedTexts = 0;
    const auto counted = qScopeGuard([&] { batch.addReferences(nameTexts, decodedTexts); });
    for (int i = first; i < first + count; ++i) {
        // An abandoned listing stops at the next entry; what it leaves
        // undescribed nobody reads.
        if (cancelled.load(std::memory_order_relaxed))
            return;
        const char *name = batch.name(i);
        const QByteArrayView entryName(name, qsizetype(std::strlen(name)));
        ListedEntry &record = batch.records[std::size_t(i)];
        if (!detail::describeEntryAt(fd, name, entryName, directory.dosLookup, record.data, memo))
            continue; // vanished since it was read
        record.data.name = batch.sharedName(i, entryName.size());
        ++nameTexts;
        record.decodedName = batch.decodedName(i, entryName, decodedTexts);
        if (options.shortNames)
            record.data.shortName = makeShortName(entryName);
        record.nameType = options.nameType ? options.nameType(record.decodedName, record.data) : -1;
        batch.found[std::size_t(i)] = 1;
    }
}

void DirectoryLister::Job::workerLoop()
{
    // On a local disk every worker describes through a descriptor of its own
    // for the directory: every call on a descriptor that threads share
    // counts a reference on the one open directory, and two cores taking
    // turns at that count cost more than the open. (Not on a slow file
    // system: there an open may cost a round trip, and the calls wait
    // anyway.)
    std::weak_ptr<OpenedDirectory> ownFor;
    int ownFd = -1;
    const auto closeOwn = qScopeGuard([&ownFd] {
        if (ownFd >= 0)
            ::close(ownFd);
    });
    std::unique_lock locker(mutex);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        // Describe first, the oldest batch first, as the owner wants it first.
        std::shared_ptr<WorkBatch> work;
        int first = 0;
        int count = 0;
        for (const std::shared_ptr<WorkBatch> &batch : queue) {
            if (batch->nextEntry < batch->count) {
                work = batch;
                first = batch->nextEntry;
                count = std::min(claim, batch->count - first);
                batch->nextEntry += count;
                break;
            }
        }
        if (work) {
            addWorkersIfUseful();
            callStarts();
            const bool slowNow = slow;
            locker.unlock();
            const QByteArray &path = directories.at(work->directoryIndex);
            DirectoryCalls::instance().enter(path, this);
            const detail::CallClock clock;
            int fd = work->directory->fd;
            if (!slowNow) {
                const bool same = !ownFor.owner_before(work->directory) && !work->directory.owner_before(ownFor);
                if (!same) {
                    if (ownFd >= 0)
                        ::close(ownFd);
                    ownFd = ::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
                    ownFor = work->directory;
                }
                if (ownFd >= 0)
                    fd = ownFd;
            }
            describe(*work, first, count, fd);
            const bool waited = detail::callsWaited(clock.cost(), count, SlowCallNs);
            DirectoryCalls::instance().leave(path, this);
            locker.lock();
            --callsInFlight;
            lastAnswerMs = steadyNowMs();
            work->described += count;
            if (!slow) {
                if (slowCalls.runEnded(waited)) {
                    slow = true;
                    claim = 1;
                } else if (!waited) {
                    claim = FastClaim;
                } else {
                    // Small until the next run tells: on a slow disk a run of
                    // FastClaim entries would take long to end.
                    claim = std::min(claim, FirstClaim);
                }
            }
            if (announce()) {
                locker.unlock();
                post();
                locker.lock();
            }
            continue;
        }
        // Read ahead, one reader at a time.
        if (!reading && !readingDone && queue.size() < MaxBatchesAhead) {
            reading = true;
            callStarts();
            const int resumesBefore = resumes;
            std::vector<ListedEntry> records;
            if (!spareRecords.empty()) {
                records = std::move(spareRecords.back());
                spareRecords.pop_back();
            }
            locker.unlock();
            bool mustWait = false;
            qint64 heldSinceMs = -1;
            std::shared_ptr<WorkBatch> batch = readNextBatch(mustWait, heldSinceMs, std::move(records));
            locker.lock();
            --callsInFlight;
            lastAnswerMs = steadyNowMs();
            reading = false;
            if (cancelled.load(std::memory_order_relaxed))
                break;
            if (mustWait) {
                if (resumes != resumesBefore)
                    continue; // the call returned meanwhile
                // Resumed by the thread whose call returns; this one ends.
                parked = true;
                parkedSinceMs = heldSinceMs;
                break;
            }
            if (batch)
                queue.push_back(std::move(batch));
            else
                readingDone = true;
            addWorkersIfUseful();
            if (announce()) {
                locker.unlock();
                post();
                locker.lock();
            }
            continue;
        }
        if (readingDone)
            break; // every entry is read and taken by a worker
        ++idleWorkers;
        wake.wait(locker);
        --idleWorkers;
    }
    --workers;
    // Others may wait for work this one will never read.
    wake.notify_all();
}

// --- DirectoryLister ----------------------------------------------------------

namespace {

// Locks a job's mutex for the owner's thread. The workers hold it for a
// claim's bookkeeping, a few microseconds; a plain lock would put the owner
// to sleep whenever it meets one there (thousands of times in a large
// listing) and, on a busy machine, leave it asleep until the scheduler comes
// back to it. So it tries for a while first and sleeps only when the holder
// does not let go soon (it was preempted, say).
std::unique_lock<std::mutex> lockFromOwner(std::mutex &mutex)
{
    for (int tries = 0; tries < 256; ++tries) {
        std::unique_lock locker(mutex, std::try_to_lock);
        if (locker.owns_lock())
            return locker;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return std::unique_lock(mutex);
}

} // namespace

DirectoryLister::DirectoryLister(QObject *parent)
    : QObject(parent)
    , m_answerTimer(new QTimer(this))
{
    m_answerTimer->setInterval(AnswerCheckMs);
    connect(m_answerTimer, &QTimer::timeout, this, &DirectoryLister::checkAnswering);
}

DirectoryLister::~DirectoryLister()
{
    cancel();
}

void DirectoryLister::start(const QList<QByteArray> &directories, Options options)
{
    auto job = std::make_shared<Job>();
    job->directories = directories;
    job->options = options;
    launch(std::move(job));
}

void DirectoryLister::launch(std::shared_ptr<Job> job)
{
    cancel();
    m_job = std::move(job);
    m_job->receiver = this;
    m_finished = false;
    m_status.assign(std::size_t(m_job->directories.size()), FolderStatus());
    m_answerTimer->start();
    bool parked;
    qint64 heldSinceMs = -1;
    bool post = false;
    {
        const std::lock_guard locker(m_job->mutex);
        // A directory still held by a call of an abandoned listing gets no
        // new worker: the listing waits without a thread and gets one when
        // that call returns.
        parked = !m_job->directories.isEmpty()
            && DirectoryCalls::instance().waitIfHeld(m_job->directories.first(), m_job, heldSinceMs);
        m_job->parked = parked;
        m_job->parkedSinceMs = heldSinceMs;
        if (!parked) {
            m_job->spawnWorker();
            if (m_job->workers == 0) {
                // Not even one thread: the listing ends empty rather than never.
                m_job->readingDone = true;
                post = m_job->announce();
            }
        }
    }
    if (post)
        m_job->post();
    // A call that has owed its answer for a while says at once that the
    // folder does not answer; one that merely has not returned yet (a
    // listing of a healthy folder abandoned a moment ago) does not.
    if (parked && steadyNowMs() - heldSinceMs >= NotAnsweringMs)
        setStatus(0, FolderStatus{FolderState::NotAnswering, 0, 0});
}

void DirectoryLister::startEntries(const QByteArray &directory, const QList<QByteArray> &names, Options options)
{
    QList<QByteArray> safeNames;
    for (const QByteArray &name : names) {
        // A name is one component: a "/" or a NUL would name another file.
        if (!name.isEmpty() && !name.contains('/') && !name.contains('\0'))
            safeNames.append(name);
    }
    auto job = std::make_shared<Job>();
    job->directories = {directory};
    job->options = options;
    job->namesGiven = true;
    job->givenNames = safeNames;
    launch(std::move(job));
}

void DirectoryLister::cancel()
{
    if (!m_job)
        return;
    {
        const std::lock_guard locker(m_job->mutex);
        m_job->cancelled.store(true, std::memory_order_relaxed);
    }
    m_job->forgetReceiver();
    m_job->wake.notify_all();
    // Workers hold the job until they end; the lister forgets it now.
    m_job.reset();
    m_finished = true;
    m_answerTimer->stop();
    QCoreApplication::removePostedEvents(this, batchesReadyEventType());
}

bool DirectoryLister::takeBatch(ListedBatch &out)
{
    if (!m_job)
        return false;
    std::shared_ptr<WorkBatch> batch;
    bool ended = false;
    bool post = false;
    {
        const std::unique_lock locker = lockFromOwner(m_job->mutex);
        m_job->announced = false;
        if (!m_job->queue.empty() && m_job->queue.front()->isComplete()) {
            if (m_spareRecords.capacity() >= std::size_t(BatchSize)
                && m_job->spareRecords.size() < MaxBatchesAhead) {
                m_job->spareRecords.push_back(std::move(m_spareRecords));
            }
            m_spareRecords = {};
            batch = std::move(m_job->queue.front());
            m_job->queue.pop_front();
            m_job->addWorkersIfUseful(); // wakes the reader: room to read ahead
            post = m_job->announce();    // the next one may be complete already
        } else {
            ended = m_job->readingDone && m_job->queue.empty();
        }
    }
    if (post)
        m_job->post();
    if (!batch) {
        if (ended && !m_finished) {
            m_finished = true;
            // A worker that announced the last batch may not have posted
            // yet; the lister may be gone by the time it does.
            m_job->forgetReceiver();
            m_job.reset();
            m_answerTimer->stop();
            emit finished();
        }
        return false;
    }
    out.directory = batch->directoryIndex;
    out.directoryEnd = batch->directoryEnd;
    out.error = batch->error;
    // The records change hands whole (those of vanished entries left out),
    // and the vector `out` held goes back to the readers, emptied.
    std::vector<ListedEntry> &records = batch->records;
    std::size_t kept = 0;
    const bool namesGiven = m_job && m_job->namesGiven;
    out.missing.clear();
    for (std::size_t i = 0; i < std::size_t(batch->count); ++i) {
        if (!batch->found[i]) {
            if (namesGiven)
                out.missing.append(QByteArray(batch->name(int(i))));
            continue;
        }
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
    out.entries.swap(records);
    records.clear();
    m_spareRecords = std::move(records);
    FolderStatus status = this->status(out.directory);
    status.count += qsizetype(out.entries.size());
    if (out.error != 0)
        status = FolderStatus{FolderState::NotReadable, 0, out.error};
    else
        status.state = out.directoryEnd ? FolderState::Listed : FolderState::Reading;
    setStatus(out.directory, status);
    return true;
}

FolderStatus DirectoryLister::status(int directory) const
{
    if (directory < 0 || std::size_t(directory) >= m_status.size())
        return FolderStatus();
    return m_status[std::size_t(directory)];
}

void DirectoryLister::setStatus(int directory, const FolderStatus &status)
{
    if (directory < 0 || std::size_t(directory) >= m_status.size() || m_status[std::size_t(directory)] == status)
        return;
    m_status[std::size_t(directory)] = status;
    emit folderStateChanged(directory);
}

void DirectoryLister::checkAnswering()
{
    if (!m_job)
        return;
    bool stuck;
    {
        const std::unique_lock locker = lockFromOwner(m_job->mutex);
        const qint64 now = steadyNowMs();
        stuck = (m_job->parked && now - m_job->parkedSinceMs >= NotAnsweringMs)
            || (m_job->callsInFlight > 0 && now - m_job->lastAnswerMs >= NotAnsweringMs);
    }
    // The directory being read is the first one not read to its end.
    for (std::size_t i = 0; i < m_status.size(); ++i) {
        const FolderState state = m_status[i].state;
        if (state != FolderState::Reading && state != FolderState::NotAnswering)
            continue;
        FolderStatus status = m_status[i];
        status.state = stuck ? FolderState::NotAnswering : FolderState::Reading;
        setStatus(int(i), status);
        return;
    }
}

bool DirectoryLister::hasBatch() const
{
    if (!m_job)
        return false;
    const std::unique_lock locker = lockFromOwner(m_job->mutex);
    return !m_job->queue.empty() && m_job->queue.front()->isComplete();
}

bool DirectoryLister::isFinished() const
{
    return m_finished;
}

void DirectoryLister::customEvent(QEvent *)
{
    // The one event posted to a lister is a job's announcement of batches;
    // its object is not looked at here, as the worker that made it is
    // synchronised with this thread only through Qt's event queue.
    emit batchesReady();
}

} // namespace platform
