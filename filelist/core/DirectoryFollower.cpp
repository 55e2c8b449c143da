#include "DirectoryFollower.h"

#include "DirectoryEnumerator.h"
#include "DirectoryWatcher.h"
#include "PathCodec.h"
#include "ShortName.h"
#include "SteadyClock_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// How often the owner looks for checks that are due or do not answer.
constexpr int CheckTickMs = 200;
// A check taking long spaces the next one out by this many times its length,
// up to a minute.
constexpr int CheckSpacing = 4;
constexpr qint64 LongestCheckIntervalMs = 60'000;
// A notice in a checked directory brings its next check this close.
constexpr qint64 CheckSoonMs = 50;
// Changed names described at a time; more wait for the next description.
constexpr qsizetype NamesPerDescription = 4096;

using detail::steadyNowMs;

QEvent::Type checkDoneEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// What a check keeps of one entry: enough to tell that it changed.
struct EntryPrint
{
    quint64 nameHash = 0;
    quint64 stateHash = 0;
    quint32 nameOffset = 0; // into the print's names
    quint32 nameLength = 0;
};

// The prints of one directory, sorted by name hash, and their names back to back.
struct DirectoryPrint
{
    std::vector<EntryPrint> entries;
    QByteArray names;

    QByteArrayView nameOf(const EntryPrint &entry) const
    {
        return QByteArrayView(names.constData() + entry.nameOffset, entry.nameLength);
    }
    // The index of `name` (with hash `hash`), or -1.
    qsizetype find(quint64 hash, QByteArrayView name) const
    {
        auto it = std::lower_bound(entries.begin(), entries.end(), hash,
                                   [](const EntryPrint &entry, quint64 h) { return entry.nameHash < h; });
        for (; it != entries.end() && it->nameHash == hash; ++it) {
            if (nameOf(*it) == name)
                return it - entries.begin();
        }
        return -1;
    }
};

quint64 hashName(QByteArrayView name)
{
    return quint64(qHash(name, size_t(0x5bd1e995)));
}

quint64 hashState(const FindData &data)
{
    size_t seed = 0;
    const auto mix = [&seed](auto value) { seed = qHashMulti(seed, value); };
    mix(data.size);
    mix(data.attributes);
    mix(int(data.kind));
    mix(data.isLink);
    for (const FileTime *time : {&data.creationTime, &data.lastAccessTime, &data.lastWriteTime}) {
        mix(time->seconds);
        mix(time->nanoseconds);
        mix(time->isSet);
    }
    return quint64(seed);
}

} // namespace

// One directory checked now and then, shared by the follower and the worker
// of its check: the worker owns the print while it runs; the rest is under
// the mutex.
struct DirectoryFollower::Check
{
    QByteArray path;
    DirectoryLister::Options options;
    DirectoryPrint print; // the worker's while `running`
    bool havePrint = false;

    std::mutex mutex;
    QObject *receiver = nullptr; // null once nobody follows the directory
    bool running = false;
    // When the worker last heard from the file system: set as a check starts
    // and after each entry, so a long check of a slow but answering folder
    // is not taken for one that stopped answering.
    std::atomic<qint64> answeredMs{0};
    bool resultReady = false;
    FollowedChanges result;
    int error = 0;
    qint64 tookMs = 0;

    // On the worker.
    void run();
};

void DirectoryFollower::Check::run()
{
    QElapsedTimer timer;
    timer.start();
    FollowedChanges changes;
    int failure = 0;
    DirectoryEnumerator entries(path);
    if (!entries.isOpen()) {
        failure = entries.openError();
        // Whatever comes back is reported whole.
        print = DirectoryPrint();
        havePrint = false;
    } else {
        // One thread a check, also on a mount that stops answering; short
        // names only for the entries reported.
        entries.setHelperThread(false);
        entries.setShortNames(false);
        DirectoryPrint next;
        std::vector<char> seen(print.entries.size(), 0);
        changes.complete = !havePrint;
        FindData data;
        while (entries.next(data)) {
            answeredMs.store(steadyNowMs(), std::memory_order_relaxed);
            const QByteArrayView name(data.name);
            EntryPrint entryPrint;
            entryPrint.nameHash = hashName(name);
            entryPrint.stateHash = hashState(data);
            entryPrint.nameOffset = quint32(next.names.size());
            entryPrint.nameLength = quint32(name.size());
            next.names.append(name);
            next.entries.push_back(entryPrint);
            const qsizetype before = havePrint ? print.find(entryPrint.nameHash, name) : -1;
            if (before >= 0)
                seen[std::size_t(before)] = 1;
            if (changes.complete || before < 0 || print.entries[std::size_t(before)].stateHash != entryPrint.stateHash) {
                ListedEntry listed;
                if (options.shortNames)
                    data.shortName = makeShortName(name);
                listed.decodedName = decodePath(name);
                listed.data = std::move(data);
                if (options.nameType)
                    listed.nameType = options.nameType(listed.decodedName, listed.data);
                changes.described.push_back(std::move(listed));
            }
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i])
                changes.gone.append(print.nameOf(print.entries[i]).toByteArray());
        }
        std::sort(next.entries.begin(), next.entries.end(),
                  [](const EntryPrint &a, const EntryPrint &b) { return a.nameHash < b.nameHash; });
        next.names.squeeze();
        print = std::move(next);
        havePrint = true;
    }
    const std::lock_guard locker(mutex);
    running = false;
    resultReady = true;
    result = std::move(changes);
    error = failure;
    tookMs = timer.elapsed();
    if (receiver)
        QCoreApplication::postEvent(receiver, new QEvent(checkDoneEventType()));
}

struct DirectoryFollower::Followed
{
    QByteArray path;
    FolderStatus status{FolderState::Listed, 0, 0};
    bool readWhole = false;
    std::shared_ptr<Check> check; // set while the directory is checked
    qint64 nextCheckMs = 0;
    // A check was asked for since the one under way started: it may have
    // read the folder before the change, so another follows it soon.
    bool checkAgainSoon = false;

    void checkSoon(qint64 now)
    {
        nextCheckMs = std::min(nextCheckMs, now + CheckSoonMs);
        checkAgainSoon = true;
    }
};

DirectoryFollower::DirectoryFollower(QObject *parent)
    : QObject(parent)
    , m_watcher(new DirectoryWatcher(this))
    , m_describer(new DirectoryLister(this))
    , m_checkTimer(new QTimer(this))
{
    m_checkTimer->setInterval(CheckTickMs);
    connect(m_checkTimer, &QTimer::timeout, this, &DirectoryFollower::checkDue);
    connect(m_watcher, &DirectoryWatcher::ready, this, &DirectoryFollower::watchesReady);
    connect(m_watcher, &DirectoryWatcher::entriesChanged, this, &DirectoryFollower::namesChanged);
    connect(m_watcher, &DirectoryWatcher::overflowed, this, &DirectoryFollower::overflowed);
    connect(m_watcher, &DirectoryWatcher::directoryGone, this, &DirectoryFollower::directoryGone);
    connect(m_watcher, &DirectoryWatcher::directoryBack, this, &DirectoryFollower::directoryBack);
    connect(m_watcher, &DirectoryWatcher::watchLost, this, &DirectoryFollower::startChecks);
    connect(m_describer, &DirectoryLister::batchesReady, this, &DirectoryFollower::takeDescribed);
}

DirectoryFollower::~DirectoryFollower()
{
    stop();
}

void DirectoryFollower::stop()
{
    m_watcher->stop();
    m_describer->cancel();
    m_describing = -1;
    for (const std::unique_ptr<Followed> &followed : m_followed) {
        if (followed->check) {
            const std::lock_guard locker(followed->check->mutex);
            followed->check->receiver = nullptr;
        }
    }
    QCoreApplication::removePostedEvents(this, checkDoneEventType());
    m_followed.clear();
    m_directories.clear();
    m_changes.clear();
    m_lastIndexed = false;
    m_announced = false;
    m_checkTimer->stop();
}

void DirectoryFollower::follow(const QList<QByteArray> &directories, DirectoryLister::Options options)
{
    stop();
    m_directories = directories;
    m_options = options;
    for (const QByteArray &path : directories) {
        auto followed = std::make_unique<Followed>();
        followed->path = path;
        m_followed.push_back(std::move(followed));
    }
    m_watcher->watch(directories);
    if (m_watcher->isReady()) // no notices at all: every directory is checked
        QTimer::singleShot(0, this, [this, directories] {
            if (m_directories == directories && m_watcher->isReady())
                watchesReady();
        });
}

bool DirectoryFollower::isReady() const
{
    return m_watcher->isReady();
}

FolderStatus DirectoryFollower::status(int directory) const
{
    if (directory < 0 || std::size_t(directory) >= m_followed.size())
        return FolderStatus();
    return m_followed[std::size_t(directory)]->status;
}

bool DirectoryFollower::isChecked(int directory) const
{
    return directory >= 0 && std::size_t(directory) < m_followed.size() && m_followed[std::size_t(directory)]->check;
}

void DirectoryFollower::setStatus(int directory, const FolderStatus &status)
{
    Followed &followed = *m_followed[std::size_t(directory)];
    if (followed.status == status)
        return;
    followed.status = status;
    emit folderStateChanged(directory);
}

void DirectoryFollower::watchesReady()
{
    for (int i = 0; i < int(m_followed.size()); ++i) {
        if (m_watcher->watchError(i) != 0 || m_watcher->isRemote(i))
            startChecks(i);
    }
    emit ready();
}

void DirectoryFollower::startChecks(int directory)
{
    if (directory < 0 || std::size_t(directory) >= m_followed.size())
        return;
    Followed &followed = *m_followed[std::size_t(directory)];
    if (followed.check)
        return;
    m_watcher->dropChangedNames(directory);
    followed.readWhole = false;
    if (m_describing == directory) {
        m_describer->cancel();
        m_describing = -1;
        describeNext();
    }
    followed.check = std::make_shared<Check>();
    followed.check->path = followed.path;
    followed.check->options = m_options;
    followed.check->receiver = this;
    followed.nextCheckMs = steadyNowMs();
    m_checkTimer->start();
    checkDue();
}

void DirectoryFollower::checkDue()
{
    const qint64 now = steadyNowMs();
    for (int i = 0; i < int(m_followed.size()); ++i) {
        Followed &followed = *m_followed[std::size_t(i)];
        if (!followed.check)
            continue;
        const std::shared_ptr<Check> &check = followed.check;
        std::unique_lock locker(check->mutex);
        if (check->running) {
            // One check at a time per directory: a stuck one holds one thread.
            // Not answering is told from the call under way, not from the
            // whole check, which may be long on a slow mount.
            const bool stalled = now - check->answeredMs.load(std::memory_order_relaxed) >= DirectoryLister::NotAnsweringMs;
            locker.unlock();
            if (stalled)
                setStatus(i, FolderStatus{FolderState::NotAnswering, 0, 0});
            else if (followed.status.state == FolderState::NotAnswering)
                setStatus(i, FolderStatus{FolderState::Listed, 0, 0});
            continue;
        }
        if (check->resultReady || now < followed.nextCheckMs)
            continue;
        check->running = true;
        check->answeredMs.store(now, std::memory_order_relaxed);
        followed.checkAgainSoon = false;
        locker.unlock();
        try {
            std::thread([check] { check->run(); }).detach();
        } catch (const std::system_error &) {
            const std::lock_guard relock(check->mutex);
            check->running = false; // tried again at the next tick
        }
    }
}

void DirectoryFollower::customEvent(QEvent *)
{
    // The one event posted to a follower says a check is done. The event,
    // made on the checking worker, is not looked at (that thread is
    // synchronised with this one only through Qt's event queue); each
    // check's result is taken under its own mutex.
    takeCheckResults();
}

void DirectoryFollower::takeCheckResults()
{
    for (int i = 0; i < int(m_followed.size()); ++i) {
        Followed &followed = *m_followed[std::size_t(i)];
        if (!followed.check)
            continue;
        FollowedChanges changes;
        int error = 0;
        qint64 took = 0;
        {
            const std::lock_guard locker(followed.check->mutex);
            if (!followed.check->resultReady)
                continue;
            followed.check->resultReady = false;
            changes = std::move(followed.check->result);
            error = followed.check->error;
            took = followed.check->tookMs;
        }
        const qint64 now = steadyNowMs();
        followed.nextCheckMs = followed.checkAgainSoon
            ? now + CheckSoonMs
            : now + std::clamp(took * CheckSpacing, qint64(CheckIntervalMs), LongestCheckIntervalMs);
        changes.directory = i;
        if (error == ENOENT || error == ENOTDIR) {
            if (followed.status.state != FolderState::Gone) {
                FollowedChanges empty;
                empty.directory = i;
                empty.complete = true;
                push(std::move(empty));
            }
            setStatus(i, FolderStatus{FolderState::Gone, 0, 0});
            continue;
        }
        if (error != 0) {
            // Rows stay as they were: the folder may well be unchanged.
            setStatus(i, FolderStatus{FolderState::NotReadable, 0, error});
            continue;
        }
        setStatus(i, FolderStatus{FolderState::Listed, 0, 0});
        if (changes.complete || !changes.described.empty() || !changes.gone.isEmpty())
            push(std::move(changes));
    }
}

void DirectoryFollower::namesChanged(int directory)
{
    if (directory < 0 || std::size_t(directory) >= m_followed.size())
        return;
    Followed &followed = *m_followed[std::size_t(directory)];
    if (followed.check) {
        // Changes made through this machine: the check tells them soon.
        m_watcher->dropChangedNames(directory);
        followed.checkSoon(steadyNowMs());
        return;
    }
    // The names stay with the watcher until they are described.
    describeNext();
}

void DirectoryFollower::overflowed()
{
    // Notices were lost, of any directory: each is read again whole.
    readAgain();
}

void DirectoryFollower::readAgain()
{
    // A reading under way started before what is to be caught up with, so
    // it starts again.
    for (int i = 0; i < int(m_followed.size()); ++i) {
        Followed &followed = *m_followed[std::size_t(i)];
        if (followed.check) {
            followed.checkSoon(steadyNowMs());
            continue;
        }
        m_watcher->dropChangedNames(i);
        followed.readWhole = true;
    }
    if (m_describing >= 0) {
        m_describer->cancel();
        m_describing = -1;
    }
    describeNext();
}

void DirectoryFollower::directoryGone(int directory)
{
    if (directory < 0 || std::size_t(directory) >= m_followed.size())
        return;
    Followed &followed = *m_followed[std::size_t(directory)];
    if (followed.check)
        return; // its checks tell
    m_watcher->dropChangedNames(directory);
    followed.readWhole = false;
    if (m_describing == directory) {
        m_describer->cancel();
        m_describing = -1;
    }
    FollowedChanges empty;
    empty.directory = directory;
    empty.complete = true;
    push(std::move(empty));
    setStatus(directory, FolderStatus{FolderState::Gone, 0, 0});
    describeNext();
}

void DirectoryFollower::directoryBack(int directory)
{
    if (directory < 0 || std::size_t(directory) >= m_followed.size())
        return;
    Followed &followed = *m_followed[std::size_t(directory)];
    if (followed.check) {
        followed.nextCheckMs = steadyNowMs();
        return;
    }
    m_watcher->dropChangedNames(directory);
    followed.readWhole = true;
    if (m_describing == directory) {
        m_describer->cancel();
        m_describing = -1;
    }
    describeNext();
}

void DirectoryFollower::describeNext()
{
    if (m_describing >= 0)
        return;
    int next = -1;
    for (int i = 0; i < int(m_followed.size()) && next < 0; ++i) {
        if (m_followed[std::size_t(i)]->readWhole)
            next = i;
    }
    // Changed names wait while the owner has not taken what was described
    // of their folder before: they gather (each name once) instead of being
    // described again and again while a storm lasts, and the follower keeps
    // one description ahead of the owner.
    for (int i = 0; i < int(m_followed.size()) && next < 0; ++i) {
        if (m_watcher->hasChangedNames(i)
            && std::none_of(m_changes.cbegin(), m_changes.cend(),
                            [i](const FollowedChanges &queued) { return queued.directory == i; }))
            next = i;
    }
    if (next < 0)
        return;
    Followed &followed = *m_followed[std::size_t(next)];
    m_describing = next;
    m_describedEntries.clear();
    m_describingWhole = followed.readWhole;
    if (followed.readWhole) {
        followed.readWhole = false;
        m_describedNames.clear();
        setStatus(next, FolderStatus{FolderState::Reading, 0, 0});
        m_describer->start({followed.path}, m_options);
    } else {
        // A storm's names a part at a time, so that taking what was
        // described stays a short piece of the owner's turn.
        const QList<QByteArray> names = m_watcher->takeChangedNames(next, NamesPerDescription);
        m_describedNames = names;
        m_missingNames.clear();
        m_describer->startEntries(followed.path, names, m_options);
    }
}

void DirectoryFollower::takeDescribed()
{
    if (m_describing < 0)
        return;
    const int directory = m_describing;
    ListedBatch batch;
    int error = 0;
    while (m_describer->takeBatch(batch)) {
        error = batch.error;
        // The records change hands whole where they can: a turn that takes
        // a storm's description stays short.
        if (m_describedEntries.empty()) {
            m_describedEntries.swap(batch.entries);
        } else {
            m_describedEntries.insert(m_describedEntries.end(), std::make_move_iterator(batch.entries.begin()),
                                      std::make_move_iterator(batch.entries.end()));
        }
        m_missingNames.append(batch.missing);
        if (m_describingWhole && error == 0)
            setStatus(directory, FolderStatus{FolderState::Reading, qsizetype(m_describedEntries.size()), 0});
    }
    if (!m_describer->isFinished())
        return;
    m_describing = -1;
    FollowedChanges changes;
    changes.directory = directory;
    if (m_describingWhole) {
        changes.complete = true;
        if (error == 0) {
            changes.described = std::move(m_describedEntries);
            setStatus(directory, FolderStatus{FolderState::Listed, 0, 0});
        } else {
            // Gone meanwhile, and maybe its removal's notice lost with the
            // others: checks tell when it comes back. A folder that merely
            // cannot be read now keeps its rows, as after a failed check.
            if (error == ENOENT || error == ENOTDIR) {
                setStatus(directory, FolderStatus{FolderState::Gone, 0, 0});
                push(std::move(changes));
            } else {
                setStatus(directory, FolderStatus{FolderState::NotReadable, 0, error});
            }
            startChecks(directory);
            return;
        }
    } else {
        // A folder that could not be opened has none of the names now.
        changes.gone = error != 0 ? m_describedNames : m_missingNames;
        m_describedNames.clear();
        m_missingNames.clear();
        changes.described = std::move(m_describedEntries);
    }
    m_describedEntries.clear();
    push(std::move(changes));
    describeNext();
}

void DirectoryFollower::push(FollowedChanges &&changes)
{
    // A directory's whole content makes its earlier changes moot; changes
    // of the directory last queued join them, so that an owner that takes
    // nothing for a while holds at most one run per directory and storm.
    if (changes.complete) {
        std::erase_if(m_changes, [&](const FollowedChanges &queued) { return queued.directory == changes.directory; });
        m_changes.push_back(std::move(changes));
        m_lastIndexed = false;
    } else if (!m_changes.empty() && m_changes.back().directory == changes.directory) {
        joinLast(std::move(changes));
    } else {
        m_changes.push_back(std::move(changes));
        m_lastIndexed = false;
    }
    if (!m_announced) {
        m_announced = true;
        emit changesReady();
    }
}

void DirectoryFollower::joinLast(FollowedChanges &&changes)
{
    // At the cost of the newer changes: the last changes' names are found
    // through an index (made at the first join), and what the newer ones
    // renew is left there empty, to be dropped when the owner takes them.
    FollowedChanges &last = m_changes.back();
    if (!m_lastIndexed) {
        m_lastDescribed.clear();
        m_lastGone.clear();
        for (qsizetype i = 0; i < qsizetype(last.described.size()); ++i) {
            if (!last.described[size_t(i)].data.name.isEmpty())
                m_lastDescribed.insert(last.described[size_t(i)].data.name, i);
        }
        for (qsizetype i = 0; i < last.gone.size(); ++i) {
            if (!last.gone.at(i).isEmpty())
                m_lastGone.insert(last.gone.at(i), i);
        }
        m_lastIndexed = true;
    }
    const auto renew = [&](const QByteArray &name) {
        if (const auto described = m_lastDescribed.constFind(name); described != m_lastDescribed.constEnd()) {
            last.described[size_t(*described)] = ListedEntry();
            m_lastDescribed.erase(described);
        }
        if (const auto gone = m_lastGone.constFind(name); gone != m_lastGone.constEnd()) {
            last.gone[*gone] = QByteArray();
            m_lastGone.erase(gone);
        }
    };
    for (const ListedEntry &entry : changes.described)
        renew(entry.data.name);
    for (const QByteArray &name : std::as_const(changes.gone)) {
        renew(name);
        if (!last.complete) {
            m_lastGone.insert(name, last.gone.size());
            last.gone.append(name);
        }
    }
    for (ListedEntry &entry : changes.described) {
        m_lastDescribed.insert(entry.data.name, qsizetype(last.described.size()));
        last.described.push_back(std::move(entry));
    }
}

bool DirectoryFollower::takeChanges(FollowedChanges &out)
{
    m_announced = false;
    if (m_changes.empty())
        return false;
    out = std::move(m_changes.front());
    m_changes.pop_front();
    if (m_changes.empty())
        m_lastIndexed = false;
    // Names that waited for these to be taken are described now.
    if (m_describing < 0)
        QTimer::singleShot(0, this, &DirectoryFollower::describeNext);
    // What newer changes renewed went (see joinLast()).
    std::erase_if(out.described, [](const ListedEntry &entry) { return entry.data.name.isEmpty(); });
    out.gone.removeIf([](const QByteArray &name) { return name.isEmpty(); });
    return true;
}

} // namespace platform
