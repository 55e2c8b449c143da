#pragma once

#include "FindData.h"
#include "FolderState.h"
#include "PlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTimer;

namespace platform {

// One entry of a listing, described: its find data and its name decoded as
// decodePath() gives it.
struct ListedEntry
{
    FindData data;
    QString decodedName;
    // What Options::nameType gave for the entry, on the worker; -1 without
    // one.
    int nameType = -1;
};

// A run of described entries of one directory, in the directory's own order.
struct ListedBatch
{
    int directory = -1; // index into the directories given to start()
    std::vector<ListedEntry> entries;
    // The directory's last batch: after it come the entries of the next one.
    // A directory that cannot be opened gives one such batch, empty.
    bool directoryEnd = false;
    // With directoryEnd: why the directory could not be opened (errno), or 0.
    int error = 0;
    // Of the names given to startEntries(): those of this batch that were
    // not described, as their entries are no longer there.
    QList<QByteArray> missing;
};

// Lists directories on worker threads and hands the described entries to the
// thread that owns it (the GUI thread), batch by batch, in the order of the
// directories and, within each, in the order the file system gives them.
// "." and ".." come like any other entry, except in the root directory "/";
// an entry that vanishes before it is described is left out.
//
// Opening, reading and describing (statx, the link target's stat, the DOS
// attribute) all happen on workers, so the owner never waits on a disk. A
// local directory is described by one or two workers in runs of entries; on
// a file system whose calls take milliseconds (a network mount) up to
// MaxWorkers workers describe one entry each at a time, so that many calls are
// in flight at once.
//
// cancel() (and start(), and the destructor) abandons the running listing at
// once: its workers stop taking work, nothing waits for them, and a worker
// stuck in a call that never returns is left behind; it touches only the
// abandoned listing's own state afterwards, never the lister.
class PLATFORM_EXPORT DirectoryLister : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxWorkers = 32;

    struct Options
    {
        bool shortNames = true; // records carry their 8.3 name
        // Called on the workers for every entry described, with its decoded
        // name: what the owner would otherwise work out from the name on
        // its own thread for every row (the model's type of a name), kept
        // in ListedEntry::nameType. Must be safe to call from any thread.
        int (*nameType)(QStringView decodedName, const FindData &data) = nullptr;
    };

    explicit DirectoryLister(QObject *parent = nullptr);
    ~DirectoryLister() override;

    // Abandons any running listing and lists `directories` (exact bytes).
    void start(const QList<QByteArray> &directories, Options options);
    void start(const QList<QByteArray> &directories) { start(directories, Options()); }
    // Abandons any running listing and describes only the entries `names`
    // of `directory`, in that order, as a listing would; names that are not
    // there (any more) are left out.
    void startEntries(const QByteArray &directory, const QList<QByteArray> &names, Options options);
    // Abandons the running listing; no signal of it comes afterwards.
    void cancel();

    // Moves the next described batch into `out`; false when none is ready
    // yet (or the listing ended). Never waits.
    bool takeBatch(ListedBatch &out);
    // True when takeBatch() would give a batch now.
    bool hasBatch() const;
    // True once every batch of the listing has been taken (also for an
    // abandoned one, and before the first start()).
    bool isFinished() const;

    // Where directory number `directory` of the running (or last) listing
    // stands, as far as the batches taken tell: Reading with the entries
    // taken so far, Listed once its last batch is taken, NotReadable with
    // the errno of its open, NotAnswering while a call on it has had no
    // answer for NotAnsweringMs. An index out of range gives the default.
    FolderStatus status(int directory) const;
    static constexpr int NotAnsweringMs = 1500;

    // The state one listing shares with its workers (opaque).
    struct Job;

signals:
    // Batches are ready to be taken. Not repeated until takeBatch() was
    // called after it.
    void batchesReady();
    // The last batch of the listing was taken.
    void finished();
    // status(directory) changed (its state, or its count while Reading).
    void folderStateChanged(int directory);

protected:
    void customEvent(QEvent *event) override;

private:
    void launch(std::shared_ptr<Job> job);
    void setStatus(int directory, const FolderStatus &status);
    void checkAnswering();
    std::shared_ptr<Job> m_job;
    // The records' vector the last batch taken left over, handed back to
    // the readers with the next batch taken rather than under a lock of its own.
    std::vector<ListedEntry> m_spareRecords;
    bool m_finished = true;
    std::vector<FolderStatus> m_status;
    QTimer *m_answerTimer = nullptr;
};

} // namespace platform
