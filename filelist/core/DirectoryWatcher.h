#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform {

// Tells which entries of some directories were created, deleted, renamed or
// changed, through the kernel's inotify.
//
// A change in a quiet directory is reported at once; while notices keep
// coming they are gathered for a while that grows with their rate (up to a
// quarter of a second), so that a storm makes a few large reports instead of
// one per notice.
//
// Setting up a watch looks the directory's path up, which can wait on a
// slow or dead mount: it happens on a worker thread that is abandoned, not
// waited for, when the watcher stops. Reading the changes never touches a
// file system. A directory removed (or moved away) is reported gone; its
// parent is then watched for its name, and once a directory of that name is
// back and watched again, directoryBack() says so.
//
// Where a watch cannot be added (the user's max_user_watches is used up, the
// file system has no notices) watchError() says so; where the file system
// is a network or FUSE one, notices come only for changes made through this
// machine, which isRemote() tells. Whoever follows the directory checks it
// by other means then (DirectoryFollower does).
class PLATFORM_EXPORT DirectoryWatcher : public QObject
{
    Q_OBJECT
public:
    // The longest time changes are gathered while notices keep coming.
    static constexpr int MaxGatherMs = 250;

    explicit DirectoryWatcher(QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // Watches `directories` (exact bytes) instead of what was watched.
    void watch(const QList<QByteArray> &directories);
    void stop();
    const QList<QByteArray> &directories() const { return m_directories; }
    // True once the watches of the last watch() are in place (or failed):
    // from then on no change goes unseen.
    bool isReady() const { return m_ready; }
    // Once ready: 0 when directory number `directory` is watched, else the
    // errno of the failed watch (ENOSPC: no watches left; ENOENT ...).
    int watchError(int directory) const;
    // Once ready: the directory lies on a file system that tells only of
    // changes made through this machine (network and FUSE file systems).
    bool isRemote(int directory) const;

    // The names of entries of directory number `directory` that changed
    // since they were last taken, each once however often it changed: they
    // wait here until the owner takes them, a part at a time if it likes,
    // so that a storm of changes costs one look-up a notice and nothing
    // more until the names are wanted.
    bool hasChangedNames(int directory) const;
    QList<QByteArray> takeChangedNames(int directory, qsizetype most);
    void dropChangedNames(int directory);

signals:
    // The watches are in place.
    void ready();
    // Entries of directory number `directory` (in the list given to
    // watch()) changed in some way, or came, or went: their names wait in
    // takeChangedNames(). Told at most once per gathering of notices.
    void entriesChanged(int directory);
    // The kernel's queue of notices overflowed: changes were lost, of any
    // directory watched.
    void overflowed();
    // The directory itself was removed, moved away or unmounted.
    void directoryGone(int directory);
    // A directory reported gone is there again under its path and watched.
    void directoryBack(int directory);
    // A directory can no longer be watched (nor its parent, to see it come
    // back): only checking it tells of its changes from now on.
    void watchLost(int directory);
    // Too much changed to tell (an overflow, or a directory went away): read
    // everything again. Sent with overflowed() and directoryGone().
    void everythingChanged();

protected:
    void customEvent(QEvent *event) override;

private:
    void readNotices();
    void report();
    void scheduleReport();
    void takeWatchNews();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_reportTimer;
    QList<QByteArray> m_directories;
    // The changed names of a directory that wait to be taken, each once, in
    // the order they came: order[first] on. A name taken leaves `waiting`
    // at once (one look-up, paid for by its taking), so that the table holds
    // the waiting names alone however long a storm lasts, and a name taken
    // and changed again comes once more; the taken names' room in `order`
    // goes once it is at least as large as the waiting names'.
    struct ChangedNames
    {
        QSet<QByteArray> waiting;
        QList<QByteArray> order;
        qsizetype first = 0;
    };
    QHash<int, ChangedNames> m_changed; // by directory number
    QSet<int> m_changedSinceReport;
    QSet<int> m_gone;
    bool m_overflowed = false;
    bool m_ready = true;
    // A queue size a test gave (0: the kernel's, which tells of its own
    // overflow), and the notices read since the queue was last found empty.
    int m_queueLimit = 0;
    int m_unreadSinceEmpty = 0;
    // The rate of notices, for how long to gather them.
    QElapsedTimer m_sinceReport;
    int m_noticesSinceReport = 0;
    double m_noticesPerSecond = 0;
};

} // namespace platform
