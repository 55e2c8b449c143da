#include "DirectoryWatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <mutex>
#include <system_error>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Changes are gathered this long before they are reported, so that a file
// being written, or many files being copied, make one report.
constexpr int ReportDelayMs = 150;

QEvent::Type watchesReadyEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

constexpr quint32 WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
    | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

// The inotify descriptor and what the worker that adds the watches learnt,
// shared by the watcher and that worker; the last of the two closes it.
struct DirectoryWatcher::Shared
{
    int fd = -1;
    std::mutex mutex;
    QHash<int, int> directoryOfWatch; // watch descriptor -> directory number
    QObject *receiver = nullptr;      // told when the watches are in place; null once stopped

    ~Shared()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

DirectoryWatcher::DirectoryWatcher(QObject *parent)
    : QObject(parent)
    , m_reportTimer(new QTimer(this))
{
    m_reportTimer->setSingleShot(true);
    m_reportTimer->setInterval(ReportDelayMs);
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
    m_ready = true;
    m_directories.clear();
    m_changed.clear();
    m_everything = false;
    m_reportTimer->stop();
}

void DirectoryWatcher::watch(const QList<QByteArray> &directories)
{
    stop();
    auto shared = std::make_shared<Shared>();
    shared->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (shared->fd < 0)
        return; // no notices to be had: nothing is reported
    m_shared = shared;
    m_directories = directories;
    m_ready = false;
    shared->receiver = this;
    m_notifier = new QSocketNotifier(shared->fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatcher::readNotices);
    try {
        std::thread([shared, directories] {
            for (int i = 0; i < directories.size(); ++i) {
                const int watch = ::inotify_add_watch(shared->fd, directories.at(i).constData(), WatchedEvents);
                if (watch < 0)
                    continue;
                const std::lock_guard locker(shared->mutex);
                shared->directoryOfWatch.insert(watch, i);
            }
            const std::lock_guard locker(shared->mutex);
            if (shared->receiver)
                QCoreApplication::postEvent(shared->receiver, new QEvent(watchesReadyEventType()));
        }).detach();
    } catch (const std::system_error &) {
        m_ready = true; // no thread: no watches, nothing to wait for
    }
}

void DirectoryWatcher::customEvent(QEvent *)
{
    // The one event posted to a watcher: its watches are in place.
    m_ready = true;
    emit ready();
}

void DirectoryWatcher::readNotices()
{
    if (!m_shared)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_shared->fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        const std::lock_guard locker(m_shared->mutex);
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + notice->len;
            if (notice->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                m_everything = true;
                continue;
            }
            const auto directory = m_shared->directoryOfWatch.constFind(notice->wd);
            if (directory == m_shared->directoryOfWatch.constEnd() || notice->len == 0)
                continue;
            m_changed[*directory].insert(QByteArray(notice->name)); // NUL-padded: ends at its NUL
        }
    }
    if ((m_everything || !m_changed.isEmpty()) && !m_reportTimer->isActive())
        m_reportTimer->start();
}

void DirectoryWatcher::report()
{
    if (m_everything) {
        m_everything = false;
        m_changed.clear();
        emit everythingChanged();
        return;
    }
    const QHash<int, QSet<QByteArray>> changed = std::exchange(m_changed, {});
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        emit entriesChanged(it.key(), QList<QByteArray>(it.value().cbegin(), it.value().cend()));
}

} // namespace platform
