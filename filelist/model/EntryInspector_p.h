#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace platform::detail {

// What DirectoryModel learns of an entry beyond its listing, on a worker.
struct EntryDetails
{
    // The MIME type read from the file's first bytes (asked only where the
    // name says nothing); empty when not asked or not a regular file.
    QString contentMimeType;
    bool described = false; // the fields below are known
    quint32 mode = 0;       // st_mode of the entry (of the target for a link)
    QString owner;
    QString group;
    QString linkTarget; // decoded losslessly; empty unless a link
    int error = 0;      // errno of the entry's look-up
};

// Looks entries up on a worker thread: ownership, permissions, a link's
// target, a file's MIME type by its content. The owner (the GUI thread)
// never waits: requests are queued, one detached worker takes them in order
// and results are announced by a posted event. A worker held by a dead mount is abandoned with the inspector; it
// touches only the shared job when it returns.
class EntryInspector : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Entry, EntryAndContent };
    struct Request
    {
        quint64 ticket = 0;
        QByteArray path;
        Kind kind = Kind::Entry;
    };
    struct Result
    {
        quint64 ticket = 0;
        EntryDetails details;
    };

    explicit EntryInspector(QObject *parent = nullptr);
    ~EntryInspector() override;

    void ask(Request request);
    // Drops the requests not yet taken by the worker.
    void forget();
    // Moves the results so far into `out` (appending); false when none.
    bool take(std::vector<Result> &out);

    // Done on the worker; public for tests.
    static EntryDetails inspect(const Request &request);

signals:
    void resultsReady();

protected:
    void customEvent(QEvent *event) override;

private:
    struct Job;
    std::shared_ptr<Job> m_job;
};

} // namespace platform::detail
