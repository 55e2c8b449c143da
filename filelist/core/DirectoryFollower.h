#pragma once

#include "DirectoryLister.h"
#include "FolderState.h"
#include "PlatformExport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <deque>
#include <memory>
#include <vector>

class QTimer;

namespace platform {

class DirectoryWatcher;

// What changed in one followed directory, described on a worker.
struct FollowedChanges
{
    int directory = -1;                 // index into the followed directories
    std::vector<ListedEntry> described; // entries made or changed, described anew
    QList<QByteArray> gone;             // names no longer in the folder
    // `described` is the folder's whole content (after a queue overflow, a
    // folder made again, or a first check): every other entry goes.
    bool complete = false;
};

// Keeps listed directories in step with the disk, for a list that shows
// them: it hands over, in order, what changed in each.
//
// Local directories are followed through inotify (DirectoryWatcher): the
// names it reports are described again on a worker (DirectoryLister). When
// the kernel's queue overflows, every directory is read again whole and
// handed over as `complete` changes. A directory removed goes (an empty
// complete change, state Gone); made again under its path, it is read again
// whole.
//
// Where notices cannot be had (no watch left, a file system without them)
// and on network and FUSE file systems, whose servers change files without
// telling the kernel, a worker checks the directory instead, every
// CheckIntervalMs or more when a check takes long: it keeps a compact print
// of each entry (name, and a hash of size, times, attributes) and reports
// the differences. The first check reports the directory whole.
//
// Changes are meant to be applied after the owner's own listing of the
// directories (started once ready() came) has ended, in the order
// takeChanges() gives them: each is at least as new as what it replaces.
class PLATFORM_EXPORT DirectoryFollower : public QObject
{
    Q_OBJECT
public:
    // The shortest time between two checks of a directory without notices;
    // a check that takes long spaces them out further.
    static constexpr int CheckIntervalMs = 2000;

    explicit DirectoryFollower(QObject *parent = nullptr);
    ~DirectoryFollower() override;

    // Follows `directories` (exact bytes, each ending in "/") instead of
    // what was followed. ready() tells when a listing may start.
    void follow(const QList<QByteArray> &directories, DirectoryLister::Options options);
    void follow(const QList<QByteArray> &directories) { follow(directories, DirectoryLister::Options()); }
    void stop();
    const QList<QByteArray> &directories() const { return m_directories; }
    // True once the watches (or checks) of the last follow() are in place.
    bool isReady() const;

    // Reads every followed directory again whole and hands each over as a
    // complete change (a checked one at its next check, soon): for an owner
    // whose rows may have missed changes, as after following was off.
    void readAgain();

    // Moves the oldest changes into `out`; false when there are none.
    bool takeChanges(FollowedChanges &out);
    bool hasChanges() const { return !m_changes.empty(); }
    // What the follower knows of directory number `directory`: Listed while
    // it follows it (count 0: the owner counts its rows), Reading while it
    // reads it again whole (with the count so far), NotAnswering while a
    // check has had no answer for a while, Gone once removed, NotReadable
    // when a check or a reading again could not open it.
    FolderStatus status(int directory) const;
    // The directory is checked now and then instead of followed by notices.
    bool isChecked(int directory) const;

signals:
    // Watches (or checks) in place: a listing may start.
    void ready();
    // Changes are ready to be taken. Not repeated until takeChanges() was
    // called after it.
    void changesReady();
    void folderStateChanged(int directory);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Followed;
    struct Check;
    void watchesReady();
    void namesChanged(int directory);
    void overflowed();
    void directoryGone(int directory);
    void directoryBack(int directory);
    void startChecks(int directory);
    void describeNext();
    void takeDescribed();
    void checkDue();
    void takeCheckResults();
    void push(FollowedChanges &&changes);
    void joinLast(FollowedChanges &&changes);
    void setStatus(int directory, const FolderStatus &status);

    QList<QByteArray> m_directories;
    DirectoryLister::Options m_options;
    std::vector<std::unique_ptr<Followed>> m_followed;
    DirectoryWatcher *m_watcher;
    DirectoryLister *m_describer;
    QTimer *m_checkTimer;
    // What the describer is doing: names of a directory, or a whole one.
    int m_describing = -1;
    bool m_describingWhole = false;
    QList<QByteArray> m_describedNames; // the names being described, when given
    QList<QByteArray> m_missingNames;   // of those, the ones not there any more
    std::vector<ListedEntry> m_describedEntries;
    std::deque<FollowedChanges> m_changes;
    // The names of the last queued changes, by their place in them, while
    // m_lastIndexed (see joinLast()).
    QHash<QByteArray, qsizetype> m_lastDescribed;
    QHash<QByteArray, qsizetype> m_lastGone;
    bool m_lastIndexed = false;
    bool m_announced = false;
};

} // namespace platform
