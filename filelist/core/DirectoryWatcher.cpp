#include "DirectoryWatcher.h"
#include "DirectoryWatcher_p.h"
#include "FileSystemKind_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> queueLimitForTests{0};
std::atomic<bool> watchesRefusedForTests{false};

// Notices are reported at once when none came for this long.
constexpr int QuietMs = 200;
// While they keep coming, they are gathered 1 ms per this many notices a
// second (so 1,000 a second gather for 20 ms), between these bounds.
constexpr double NoticesPerGatherMs = 50;
constexpr int MinGatherMs = 10;
// Time spent reading the notice queue per turn of the event loop: a queue
// that another process keeps filling is read a part at a time, the rest at
// the next turn.
constexpr int ReadingMsPerTurn = 3;
// Notices a second from which the directories' tables of changed names keep
// their room when emptied.
constexpr double StormNoticesPerSecond = 2000;

QEvent::Type watchesReadyEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type watchNewsEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

constexpr quint32 WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
    | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// What a parent is watched for while a directory of it is gone: the name
// coming back (added to whatever the parent's own watch asks for).
constexpr quint32 ParentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;

constexpr quint32 SelfGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

QByteArray withoutSlash(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// The directory's last component and its parent, of a path without "/" at its end.
QByteArray lastComponent(const QByteArray &path)
{
    const QByteArray bare = withoutSlash(path);
    return bare.mid(bare.lastIndexOf('/') + 1);
}

QByteArray parentOf(const QByteArray &path)
{
    const QByteArray bare = withoutSlash(path);
    const qsizetype slash = bare.lastIndexOf('/');
    if (slash < 0 || bare == "/")
        return {};
    return slash == 0 ? QByteArray("/") : bare.left(slash);
}

int addWatch(int fd, const QByteArray &path, quint32 events)
{
    if (watchesRefusedForTests.load(std::memory_order_relaxed)) {
        errno = ENOSPC;
        return -1;
    }
    return ::inotify_add_watch(fd, path.constData(), events);
}

enum class News { Back, Lost };

} // namespace

void detail::setWatcherQueueLimit(int notices)
{
    queueLimitForTests.store(notices, std::memory_order_relaxed);
}

void detail::setWatchesRefused(bool refused)
{
    watchesRefusedForTests.store(refused, std::memory_order_relaxed);
}

// The inotify descriptor and what the workers that add watches learnt,
// shared by the watcher and those workers; the last of them closes it.
struct DirectoryWatcher::Shared
{
    struct Watched
    {
        int wd = -1;
        int error = 0;
        bool remote = false;
        bool gone = false;
    };

    int fd = -1;
    QList<QByteArray> directories;
    std::mutex mutex;
    std::vector<Watched> watched;
    QMultiHash<int, int> directoryOfWatch; // watch -> directory number
    QMultiHash<int, int> waitingInParent;  // parent's watch -> gone directory
    std::vector<std::pair<News, int>> news;
    QObject *receiver = nullptr; // told of watches set up; null once stopped

    ~Shared()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // On a worker: watches directory `i`, or, where it is missing, its
    // parent for its name, and records what became of it (news of a watch
    // made again is posted to the receiver).
    void watchDirectory(int i, bool first);
    bool watchesReady = false; // every directory's watch was tried
    void post(QEvent::Type type)
    {
        if (receiver)
            QCoreApplication::postEvent(receiver, new QEvent(type));
    }
};

void DirectoryWatcher::Shared::watchDirectory(int i, bool first)
{
    const QByteArray &path = directories.at(i);
    int wd = addWatch(fd, path, WatchedEvents);
    const int error = wd < 0 ? errno : 0;
    bool remote = false;
    if (wd >= 0) {
        struct statfs about;
        remote = ::statfs(path.constData(), &about) == 0 && detail::isRemoteFileSystem(long(about.f_type));
    }
    int parentWd = -1;
    if (wd < 0 && error == ENOENT) {
        // Missing: its parent tells when it comes, and a second try after
        // the parent's watch catches it made in between.
        const QByteArray parent = parentOf(path);
        if (!parent.isEmpty())
            parentWd = addWatch(fd, parent, ParentEvents);
        if (parentWd >= 0)
            wd = addWatch(fd, path, WatchedEvents);
    }
    const std::lock_guard locker(mutex);
    Watched &state = watched[std::size_t(i)];
    state.remote = remote;
    if (wd >= 0) {
        state.wd = wd;
        state.error = 0;
        state.gone = false;
        directoryOfWatch.insert(wd, i);
        if (!first)
            news.emplace_back(News::Back, i);
    } else {
        if (first)
            state.error = error;
        state.gone = !first || error == ENOENT;
        if (parentWd >= 0)
            waitingInParent.insert(parentWd, i);
        else if (!first)
            news.emplace_back(News::Lost, i);
    }
    if (parentWd >= 0 && wd >= 0 && !directoryOfWatch.contains(parentWd) && !waitingInParent.contains(parentWd))
        ::inotify_rm_watch(fd, parentWd); // not needed after all
    if (!first)
        post(watchNewsEventType());
}

DirectoryWatcher::DirectoryWatcher(QObject *parent)
    : QObject(parent)
    , m_reportTimer(new QTimer(this))
{
    m_reportTimer->setSingleShot(true);
    connect(m_reportTimer, &QTimer::timeout, this, &DirectoryWatcher::report);
}

DirectoryWatcher::~DirectoryWatcher()
{
    stop();
}

void DirectoryWatcher::stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_shared) {
        const std::lock_guard locker(m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    m_shared.reset();
    QCoreApplication::removePostedEvents(this, watchesReadyEventType());
    QCoreApplication::removePostedEvents(this, watchNewsEventType());
    m_ready = true;
    m_directories.clear();
    m_changed.clear();
    m_changedSinceReport.clear();
    m_gone.clear();
    m_overflowed = false;
    m_reportTimer->stop();
}

void DirectoryWatcher::watch(const QList<QByteArray> &directories)
{
    stop();
    auto shared = std::make_shared<Shared>();
    shared->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_directories = directories;
    shared->directories = directories;
    shared->watched.resize(std::size_t(directories.size()));
    if (shared->fd < 0) {
        // No notices to be had at all (max_user_instances used up).
        const int error = errno;
        for (Shared::Watched &state : shared->watched)
            state.error = error;
        m_shared = shared;
        return;
    }
    m_queueLimit = queueLimitForTests.load(std::memory_order_relaxed);
    m_unreadSinceEmpty = 0;
    m_shared = shared;
    m_ready = false;
    shared->receiver = this;
    m_notifier = new QSocketNotifier(shared->fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatcher::readNotices);
    try {
        std::thread([shared] {
            for (int i = 0; i < shared->directories.size(); ++i)
                shared->watchDirectory(i, /*first=*/true);
            const std::lock_guard locker(shared->mutex);
            shared->watchesReady = true;
            shared->post(watchesReadyEventType());
        }).detach();
    } catch (const std::system_error &) {
        // No thread: no watches, nothing to wait for.
        for (Shared::Watched &state : shared->watched)
            state.error = EAGAIN;
        m_ready = true;
    }
}

int DirectoryWatcher::watchError(int directory) const
{
    if (!m_shared || directory < 0 || directory >= m_directories.size())
        return 0;
    const std::lock_guard locker(m_shared->mutex);
    return m_shared->watched[std::size_t(directory)].error;
}

bool DirectoryWatcher::isRemote(int directory) const
{
    if (!m_shared || directory < 0 || directory >= m_directories.size())
        return false;
    const std::lock_guard locker(m_shared->mutex);
    return m_shared->watched[std::size_t(directory)].remote;
}

void DirectoryWatcher::customEvent(QEvent *)
{
    // Workers post news of their watches and, once all are added, that the
    // watches are in place. The event itself, made on the worker, is not
    // looked at (that thread is synchronised with this one only through Qt's
    // event queue); what happened is read from the shared state under its
    // mutex.
    bool nowReady = false;
    if (m_shared) {
        const std::lock_guard locker(m_shared->mutex);
        nowReady = m_shared->watchesReady && !m_ready;
    }
    takeWatchNews();
    if (nowReady) {
        m_ready = true;
        emit ready();
    }
}

void DirectoryWatcher::takeWatchNews()
{
    if (!m_shared)
        return;
    std::vector<std::pair<News, int>> news;
    {
        const std::lock_guard locker(m_shared->mutex);
        news.swap(m_shared->news);
    }
    for (const auto &[what, directory] : news) {
        if (what == News::Back) {
            m_gone.remove(directory);
            emit directoryBack(directory);
        } else {
            emit watchLost(directory);
        }
    }
}

void DirectoryWatcher::readNotices()
{
    if (!m_shared)
        return;
    std::shared_ptr<Shared> shared = m_shared;
    QList<int> toWatchAgain;
    int notices = 0;
    alignas(inotify_event) char buffer[16384];
    // The directories of the last notice's watch: notices come in runs of one watch.
    int lastWd = -1;
    QList<int> directories;
    const QDeadlineTimer turn(ReadingMsPerTurn);
    while (!turn.hasExpired()) {
        const ssize_t length = ::read(shared->fd, buffer, sizeof buffer);
        if (length <= 0) {
            m_unreadSinceEmpty = 0;
            break;
        }
        const std::lock_guard locker(shared->mutex);
        lastWd = -1; // (workers may have added watches meanwhile)
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + notice->len;
            ++notices;
            // A queue a test made small: past its size the kernel would keep
            // no notice but the overflow itself.
            if ((m_queueLimit > 0 && ++m_unreadSinceEmpty > m_queueLimit) || (notice->mask & IN_Q_OVERFLOW)) {
                m_overflowed = true;
                continue;
            }
            const QByteArray name = notice->len ? QByteArray(notice->name) : QByteArray(); // NUL-padded
            if (notice->wd != lastWd) {
                lastWd = notice->wd;
                directories = shared->directoryOfWatch.values(notice->wd);
            }
            for (int directory : std::as_const(directories)) {
                Shared::Watched &state = shared->watched[std::size_t(directory)];
                if (notice->mask & SelfGone) {
                    if (!state.gone) {
                        state.gone = true;
                        state.wd = -1;
                        m_gone.insert(directory);
                        toWatchAgain.append(directory);
                    }
                } else if (!name.isEmpty() && !state.gone) {
                    ChangedNames &changed = m_changed[directory];
                    const qsizetype waiting = changed.waiting.size();
                    changed.waiting.insert(name);
                    if (changed.waiting.size() != waiting)
                        changed.order.append(name);
                    m_changedSinceReport.insert(directory);
                }
            }
            if (notice->mask & SelfGone) {
                shared->directoryOfWatch.remove(notice->wd);
                lastWd = -1;
            }
            // A parent waiting for a gone directory's name.
            if (!shared->waitingInParent.isEmpty()) {
                const QList<int> waiting = shared->waitingInParent.values(notice->wd);
                for (int directory : waiting) {
                    const bool parentGone = notice->mask & SelfGone;
                    const bool nameBack = (notice->mask & (IN_CREATE | IN_MOVED_TO)) && (notice->mask & IN_ISDIR)
                        && name == lastComponent(shared->directories.at(directory));
                    if (parentGone || nameBack) {
                        shared->waitingInParent.remove(notice->wd, directory);
                        if (!toWatchAgain.contains(directory))
                            toWatchAgain.append(directory);
                    }
                }
            }
            // Moved away (or its parent went): its notices are no longer ours.
            if ((notice->mask & SelfGone) && !(notice->mask & IN_IGNORED)
                && !shared->waitingInParent.contains(notice->wd))
                ::inotify_rm_watch(shared->fd, notice->wd);
        }
    }
    m_noticesSinceReport += notices;
    for (int directory : std::as_const(toWatchAgain)) {
        try {
            std::thread([shared, directory] { shared->watchDirectory(directory, /*first=*/false); }).detach();
        } catch (const std::system_error &) {
            QMetaObject::invokeMethod(this, [this, directory] { emit watchLost(directory); }, Qt::QueuedConnection);
        }
    }
    scheduleReport();
}

bool DirectoryWatcher::hasChangedNames(int directory) const
{
    const auto changed = m_changed.constFind(directory);
    return changed != m_changed.constEnd() && changed->first < changed->order.size();
}

QList<QByteArray> DirectoryWatcher::takeChangedNames(int directory, qsizetype most)
{
    const auto found = m_changed.find(directory);
    if (found == m_changed.end())
        return {};
    ChangedNames &changed = *found;
    QList<QByteArray> &order = changed.order;
    const qsizetype count = std::min(most, order.size() - changed.first);
    const auto from = order.begin() + changed.first;
    QList<QByteArray> taken(std::make_move_iterator(from), std::make_move_iterator(from + count));
    for (const QByteArray &name : std::as_const(taken))
        changed.waiting.remove(name);
    changed.first += count;
    if (changed.first == order.size()) {
        // While notices keep coming the table keeps its room: growing it
        // again, each name hashed anew, would take a turn of its own.
        if (m_noticesPerSecond < StormNoticesPerSecond) {
            m_changed.erase(found);
        } else {
            order.clear();
            changed.first = 0;
        }
    } else if (changed.first >= 4096 && changed.first >= order.size() / 2) {
        order.remove(0, changed.first); // (moves the waiting names' pointers down)
        changed.first = 0;
    }
    return taken;
}

void DirectoryWatcher::dropChangedNames(int directory)
{
    m_changed.remove(directory);
}

void DirectoryWatcher::scheduleReport()
{
    if (m_reportTimer->isActive() || (!m_overflowed && m_changedSinceReport.isEmpty() && m_gone.isEmpty()))
        return;
    const qint64 sinceReport = m_sinceReport.isValid() ? m_sinceReport.elapsed() : QuietMs;
    if (sinceReport >= QuietMs) {
        // A change in a quiet directory: told at once (after the notices
        // read with it, such as a new file's close).
        m_noticesPerSecond = 0;
        m_reportTimer->start(0);
        return;
    }
    const double gather = m_noticesPerSecond / NoticesPerGatherMs;
    m_reportTimer->start(std::clamp(int(gather), MinGatherMs, MaxGatherMs));
}

void DirectoryWatcher::report()
{
    // The rate since the last report decides how long the next notices gather.
    const qint64 elapsed = m_sinceReport.isValid() ? std::max<qint64>(m_sinceReport.elapsed(), 1) : QuietMs;
    m_noticesPerSecond = elapsed >= QuietMs ? 0 : m_noticesSinceReport * 1000.0 / double(elapsed);
    m_noticesSinceReport = 0;
    m_sinceReport.start();

    const QSet<int> gone = std::exchange(m_gone, {});
    const QSet<int> changed = std::exchange(m_changedSinceReport, {});
    const bool lostNotices = std::exchange(m_overflowed, false);
    // Names of a directory that went, or of any after lost notices, are
    // moot: everything there is read again.
    for (int directory : gone)
        m_changed.remove(directory);
    if (lostNotices) {
        m_changed.clear();
        emit overflowed();
    } else {
        for (int directory : changed) {
            if (m_changed.contains(directory))
                emit entriesChanged(directory);
        }
    }
    for (int directory : gone)
        emit directoryGone(directory);
    if (lostNotices || !gone.isEmpty())
        emit everythingChanged();
}

} // namespace platform
