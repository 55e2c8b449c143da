#include "DirectoryEnumerator.h"

#include "DosAttributeMemo_p.h"
#include "FindData_p.h"
#include "PathCodec.h"
#include "ShortName.h"

#include <QScopeGuard>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Entries are read from the directory a batch at a time; each batch is
// described in chunks, by the caller or by the helper thread, whichever
// takes the chunk first. A directory whose first batch is not full is
// described by the caller alone: no thread for a small directory.
constexpr int BatchSize = 512;
constexpr int ChunkSize = 64;
constexpr int ChunksPerBatch = BatchSize / ChunkSize;
// How far the helper thread reads ahead of the caller, in batches.
constexpr std::size_t MaxBatchesAhead = 8;

struct Slot
{
    FindData data;
    QString decodedName;
    bool described = false; // false: the entry vanished before it was described
};

// Names read from the directory in one go, and their records once described.
struct Batch
{
    std::vector<char> names; // NUL-terminated, back to back
    std::array<quint32, BatchSize> offsets{};
    std::array<Slot, BatchSize> records;
    int count = 0;
    std::atomic<int> nextChunk{0};
    std::array<std::atomic<bool>, ChunksPerBatch> chunkDone{};

    int chunkCount() const { return (count + ChunkSize - 1) / ChunkSize; }
    // The name of entry `i`, NUL-terminated where it ends.
    QByteArrayView name(int i) const
    {
        const char *text = names.data() + offsets[std::size_t(i)];
        return QByteArrayView(text, qsizetype(std::strlen(text)));
    }

    // Ready to be filled again; the records keep their buffers, which the
    // next descriptions reuse.
    void reset()
    {
        names.clear();
        count = 0;
        nextChunk.store(0, std::memory_order_relaxed);
        for (std::atomic<bool> &done : chunkDone)
            done.store(false, std::memory_order_relaxed);
    }
};

} // namespace

// What the caller and the helper thread share. Reading the directory and the
// queue of batches are guarded by the mutex; the chunks of a batch are
// claimed through its atomic counter and published through its flags. Each
// thread holds its own reference to the batch it works on, so a batch the
// caller is done with lives on while the helper still looks at its counter.
struct DirectoryEnumerator::Private
{
    DIR *dir = nullptr;
    int fd = -1;
    int openError = 0;
    bool skipDotEntries = false;
    bool shortNames = true;
    bool decodedNames = false; // set by the first next() that asks for them
    bool helperAllowed = true;
    detail::DosAttributeLookup dosLookup = detail::DosAttributeLookup::Skip;
    std::optional<detail::DosAttributeMemo> dosMemo;

    std::mutex mutex;
    std::condition_variable helperWake; // a batch was handed back, or the end was asked for
    std::deque<std::shared_ptr<Batch>> queue; // read, not yet handed back, in directory order
    std::vector<std::shared_ptr<Batch>> spare; // handed back, referenced by nobody else
    bool endOfDirectory = false;
    bool stopping = false;
    std::thread helper;

    // The caller's place: the front batch of the queue and the entry in it.
    Batch *current = nullptr;
    int position = 0;

    ~Private();
    std::shared_ptr<Batch> readBatch(); // with the mutex held
    // Describes the entry `entryName` (NUL-terminated) into `out`; false
    // when it vanished. `dirFd` is the thread's own descriptor of the directory.
    bool describe(int dirFd, QByteArrayView entryName, FindData &out);
    void describeChunk(int dirFd, Batch &batch, int chunk);
    // Stops with Step::Skipped after `maxSkips` entries skipped in a row;
    // 0: never, only at an entry or the end.
    Step next(FindData &out, QString *decodedName, int maxSkips);
    // Describes the chunks of `batch` that nobody has taken yet.
    void describeUnclaimed(int dirFd, Batch &batch);
    void helperLoop();
};

DirectoryEnumerator::Private::~Private()
{
    if (helper.joinable()) {
        {
            const std::lock_guard locker(mutex);
            stopping = true;
        }
        helperWake.notify_all();
        helper.join(); // finishes its chunk: it uses the directory's descriptor
    }
    if (dir)
        ::closedir(dir); // closes the descriptor too
    // The memo learns the end only when every entry was handed out.
    if (dosMemo && endOfDirectory && queue.empty())
        dosMemo->setComplete();
}

std::shared_ptr<Batch> DirectoryEnumerator::Private::readBatch()
{
    if (endOfDirectory)
        return nullptr;
    std::shared_ptr<Batch> batch;
    if (!spare.empty()) {
        batch = std::move(spare.back());
        spare.pop_back();
        batch->reset();
    } else {
        batch = std::make_shared<Batch>();
        batch->names.reserve(BatchSize * 32);
    }
    while (batch->count < BatchSize) {
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            endOfDirectory = true;
            break;
        }
        const char *name = entry->d_name;
        const std::size_t length = std::strlen(name);
        if (skipDotEntries && detail::isDotOrDotDot(QByteArrayView(name, qsizetype(length))))
            continue;
        batch->offsets[std::size_t(batch->count++)] = quint32(batch->names.size());
        batch->names.insert(batch->names.end(), name, name + length + 1);
    }
    if (batch->count == 0) {
        spare.push_back(std::move(batch));
        return nullptr;
    }
    return batch;
}

bool DirectoryEnumerator::Private::describe(int dirFd, QByteArrayView entryName, FindData &out)
{
    // The batch keeps each name NUL-terminated: its bytes serve as a C string.
    if (!detail::describeAt(dirFd, entryName.data(), entryName, dosLookup, out, dosMemo ? &*dosMemo : nullptr))
        return false;
    if (shortNames)
        out.shortName = makeShortName(entryName);
    return true;
}

void DirectoryEnumerator::Private::describeChunk(int dirFd, Batch &batch, int chunk)
{
    const int end = std::min(batch.count, (chunk + 1) * ChunkSize);
    for (int i = chunk * ChunkSize; i < end; ++i) {
        Slot &slot = batch.records[std::size_t(i)];
        const QByteArrayView entryName = batch.name(i);
        slot.described = describe(dirFd, entryName, slot.data);
        if (slot.described && decodedNames)
            slot.decodedName = decodePath(entryName);
    }
    batch.chunkDone[std::size_t(chunk)].store(true, std::memory_order_release);
    batch.chunkDone[std::size_t(chunk)].notify_all();
}

void DirectoryEnumerator::Private::describeUnclaimed(int dirFd, Batch &batch)
{
    for (int chunk = batch.nextChunk.fetch_add(1, std::memory_order_relaxed); chunk < batch.chunkCount();
         chunk = batch.nextChunk.fetch_add(1, std::memory_order_relaxed)) {
        describeChunk(dirFd, batch, chunk);
    }
}

void DirectoryEnumerator::Private::helperLoop()
{
    // A descriptor of its own: every call on a descriptor that two threads
    // share updates the count of the one open directory, a cache line the
    // two cores would pass back and forth for every entry.
    const int ownFd = ::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto closeOwnFd = qScopeGuard([ownFd] {
        if (ownFd >= 0)
            ::close(ownFd);
    });
    if (ownFd < 0)
        return; // the caller describes every entry
    std::unique_lock locker(mutex);
    for (;;) {
        if (stopping)
            return;
        // Work first on a batch already read that still has chunks to take,
        // the oldest first, as the caller will want it first.
        std::shared_ptr<Batch> work;
        for (const std::shared_ptr<Batch> &batch : queue) {
            if (batch->nextChunk.load(std::memory_order_relaxed) < batch->chunkCount()) {
                work = batch;
                break;
            }
        }
        if (!work && queue.size() < MaxBatchesAhead && !endOfDirectory) {
            work = readBatch();
            if (work)
                queue.push_back(work);
        }
        if (work) {
            locker.unlock();
            describeUnclaimed(ownFd, *work);
            work.reset();
            locker.lock();
            continue;
        }
        if (endOfDirectory)
            return; // everything is read and taken
        helperWake.wait(locker);
    }
}

DirectoryEnumerator::DirectoryEnumerator(const QByteArray &directoryPath)
    : d(new Private)
{
    // A NUL would end the path early and list another directory.
    if (directoryPath.isEmpty() || directoryPath.contains('\0')) {
        d->openError = ENOENT;
        return;
    }
    const int fd = detail::openDirectory(directoryPath);
    if (fd < 0) {
        d->openError = errno;
        return;
    }
    d->dir = ::fdopendir(fd);
    if (!d->dir) {
        d->openError = errno;
        ::close(fd);
        return;
    }
    d->fd = fd;
    struct statx self;
    const bool known = ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &self) == 0;
    // As a drive root, "/" lists neither "." nor "..".
    d->skipDotEntries = known && detail::isRootDirectory(fd, self);
    // One probe per directory, so that entries on a file system without user
    // attributes cost no more than their statx().
    if (detail::supportsDosAttributes(fd)) {
        d->dosLookup = detail::DosAttributeLookup::Read;
        if (known)
            d->dosMemo.emplace(self);
    }
}

DirectoryEnumerator::~DirectoryEnumerator()
{
    delete d; // hands what the listing learnt of DOS attributes back
}

bool DirectoryEnumerator::isOpen() const
{
    return d->dir != nullptr;
}

int DirectoryEnumerator::openError() const
{
    return d->openError;
}

bool DirectoryEnumerator::next(FindData &out)
{
    return d->next(out, nullptr, 0) == Step::Entry;
}

bool DirectoryEnumerator::next(FindData &out, QString &decodedName)
{
    return d->next(out, &decodedName, 0) == Step::Entry;
}

DirectoryEnumerator::Step DirectoryEnumerator::step(FindData &out, QString &decodedName)
{
    return d->next(out, &decodedName, SkipsPerStep);
}

DirectoryEnumerator::Step DirectoryEnumerator::Private::next(FindData &out, QString *decodedName, int maxSkips)
{
    if (!dir)
        return Step::End;
    // Counted only for entries that are skipped: a described entry costs
    // nothing more.
    int skipped = 0;
    if (decodedName && !helper.joinable())
        decodedNames = true; // only before the helper starts: it reads the flag
    for (;;) {
        if (!current || position == current->count) {
            bool startHelper = false;
            {
                const std::lock_guard locker(mutex);
                if (current) {
                    // Kept for reuse unless the helper still holds it (it
                    // may be about to look at its counter).
                    if (queue.front().use_count() == 1) {
                        // Pairs with the release of the helper's reference.
                        std::atomic_thread_fence(std::memory_order_acquire);
                        spare.push_back(std::move(queue.front()));
                    }
                    queue.pop_front();
                    current = nullptr;
                }
                if (queue.empty()) {
                    std::shared_ptr<Batch> batch = readBatch();
                    if (!batch)
                        return Step::End;
                    queue.push_back(std::move(batch));
                    // A full first batch: a large directory, worth a helper.
                    startHelper = helperAllowed && !helper.joinable() && !endOfDirectory;
                }
                current = queue.front().get();
                position = 0;
            }
            if (startHelper) {
                try {
                    helper = std::thread([this] { helperLoop(); });
                } catch (const std::system_error &) {
                    // No thread to be had: the caller describes every entry.
                }
            } else {
                helperWake.notify_one(); // room to read ahead again
            }
        }

        Batch &batch = *current;
        if (!helper.joinable()) {
            // Alone: each entry is described when it is asked for, so one
            // that vanishes before that is not listed.
            const QByteArrayView entryName = batch.name(position++);
            if (!describe(fd, entryName, out)) {
                if (++skipped == maxSkips)
                    return Step::Skipped;
                continue;
            }
            if (decodedName)
                *decodedName = decodePath(entryName);
            return Step::Entry;
        }
        std::atomic<bool> &done = batch.chunkDone[std::size_t(position / ChunkSize)];
        while (!done.load(std::memory_order_acquire)) {
            // Take a chunk of this batch nobody has started; otherwise the
            // helper is on the one needed, a few entries from its end.
            const int chunk = batch.nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (chunk < batch.chunkCount())
                describeChunk(fd, batch, chunk);
            else
                done.wait(false, std::memory_order_acquire);
        }
        Slot &slot = batch.records[std::size_t(position++)];
        if (!slot.described) {
            // An entry that vanished since it was read, or that cannot be
            // described, is skipped.
            if (++skipped == maxSkips)
                return Step::Skipped;
            continue;
        }
        // The caller's old record goes into the slot, which is not used again.
        std::swap(out, slot.data);
        if (decodedName)
            std::swap(*decodedName, slot.decodedName);
        return Step::Entry;
    }
}

void DirectoryEnumerator::setShortNames(bool wanted)
{
    d->shortNames = wanted;
}

void DirectoryEnumerator::setHelperThread(bool allowed)
{
    d->helperAllowed = allowed;
}

} // namespace platform
