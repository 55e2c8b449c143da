#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QHash>
#include <QSet>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform {

// Tells which entries of some directories were created, deleted, renamed or
// changed, through the kernel's inotify, in runs a moment apart.
//
// Setting up a watch looks the directory's path up, which can wait on a
// slow or dead mount: it happens on a worker thread that is abandoned, not
// waited for, when the watcher stops. Reading the changes never touches a
// file system. Where a file system sends no notices (most network mounts)
// nothing is reported.
class PLATFORM_EXPORT DirectoryWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DirectoryWatcher(QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // Watches `directories` (exact bytes) instead of what was watched.
    void watch(const QList<QByteArray> &directories);
    void stop();
    const QList<QByteArray> &directories() const { return m_directories; }
    // True once the watches of the last watch() are in place (or failed):
    // from then on no change goes unseen.
    bool isReady() const { return m_ready; }

signals:
    // The watches are in place.
    void ready();
    // Entries named `names` of directory number `directory` (in the list
    // given to watch()) changed in some way, or came, or went.
    void entriesChanged(int directory, const QList<QByteArray> &names);
    // Too much changed to tell (the kernel's queue overflowed, or a
    // directory itself went away): read everything again.
    void everythingChanged();

protected:
    void customEvent(QEvent *event) override;

private:
    void readNotices();
    void report();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_reportTimer;
    QList<QByteArray> m_directories;
    QHash<int, QSet<QByteArray>> m_changed; // by directory number
    bool m_everything = false;
    bool m_ready = true;
};

} // namespace platform
