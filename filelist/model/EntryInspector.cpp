#include "EntryInspector_p.h"

#include "filelist/core/PathCodec.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMimeDatabase>

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

QEvent::Type resultsEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Magic rules look at the first few kilobytes at most.
constexpr qsizetype ContentBytes = 4096;

QString userName(uid_t uid)
{
    // getpwuid_r may ask a directory service: one more reason to be on a worker.
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

QString contentMimeType(const QByteArray &path)
{
    // O_NONBLOCK: a FIFO (or a link to one) must not hold the worker; only a
    // regular file is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st{};
    QByteArray data;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        data.resize(ContentBytes);
        qsizetype got = 0;
        while (got < ContentBytes) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(ContentBytes - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        data.truncate(got);
        ::close(fd);
        static const QMimeDatabase database; // thread-safe
        return database.mimeTypeForData(data).name();
    }
    ::close(fd);
    return {};
}

} // namespace

struct EntryInspector::Job : std::enable_shared_from_this<EntryInspector::Job>
{
    std::mutex mutex;
    std::deque<Request> queue;
    std::vector<Result> results;
    QObject *receiver = nullptr; // null once the inspector is gone
    bool working = false;
    bool announced = false;

    void work()
    {
        for (;;) {
            Request request;
            {
                const std::lock_guard locker(mutex);
                if (queue.empty() || !receiver) {
                    working = false;
                    return;
                }
                request = std::move(queue.front());
                queue.pop_front();
            }
            EntryDetails details = EntryInspector::inspect(request);
            const std::lock_guard locker(mutex);
            if (!receiver) {
                working = false;
                return;
            }
            results.push_back(Result{request.ticket, std::move(details)});
            if (!announced) {
                announced = true;
                QCoreApplication::postEvent(receiver, new QEvent(resultsEventType()));
            }
        }
    }
};

EntryInspector::EntryInspector(QObject *parent)
    : QObject(parent)
    , m_job(std::make_shared<Job>())
{
    m_job->receiver = this;
}

EntryInspector::~EntryInspector()
{
    const std::lock_guard locker(m_job->mutex);
    m_job->receiver = nullptr;
    m_job->queue.clear();
}

void EntryInspector::ask(Request request)
{
    const std::lock_guard locker(m_job->mutex);
    m_job->queue.push_back(std::move(request));
    if (m_job->working)
        return;
    try {
        std::thread([job = m_job->shared_from_this()] { job->work(); }).detach();
        m_job->working = true;
    } catch (const std::system_error &) {
        // No thread to be had now: the next request tries again.
    }
}

void EntryInspector::forget()
{
    const std::lock_guard locker(m_job->mutex);
    m_job->queue.clear();
}

bool EntryInspector::take(std::vector<Result> &out)
{
    const std::lock_guard locker(m_job->mutex);
    m_job->announced = false;
    if (m_job->results.empty())
        return false;
    std::move(m_job->results.begin(), m_job->results.end(), std::back_inserter(out));
    m_job->results.clear();
    return true;
}

void EntryInspector::customEvent(QEvent *)
{
    // The one event posted to an inspector is the worker's announcement;
    // its object is not looked at, as the worker that made it is
    // synchronised with this thread only through Qt's event queue.
    emit resultsReady();
}

EntryDetails EntryInspector::inspect(const Request &request)
{
    EntryDetails details;
    // A NUL would end the path early and name another file.
    if (request.path.isEmpty() || request.path.contains('\0')) {
        details.error = ENOENT;
        return details;
    }
    const char *path = request.path.constData();
    struct stat own{};
    if (::lstat(path, &own) != 0) {
        details.error = errno;
        return details;
    }
    struct stat st = own;
    if (S_ISLNK(own.st_mode)) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path, target.data(), size_t(target.size()));
        if (n >= 0)
            details.linkTarget = decodePath(QByteArrayView(target.constData(), n));
        if (::stat(path, &st) != 0)
            st = own; // a broken link: the link itself
    }
    details.described = true;
    details.mode = st.st_mode;
    details.owner = userName(st.st_uid);
    details.group = groupName(st.st_gid);
    if (request.kind == Kind::EntryAndContent && S_ISREG(st.st_mode))
        details.contentMimeType = contentMimeType(request.path);
    return details;
}

} // namespace platform::detail
