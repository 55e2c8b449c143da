// Re-reads of a directory that another thread keeps changing: files appear,
// grow, shrink, are replaced, renamed and removed, folders come and go, while
// the file list reads the directory fifty times, some of those re-reads
// started from inside OnFileAdd. Every listing must hold each name at most
// once, and every row must describe something the writer really had under
// that name while that listing ran: the same kind (file or folder) and, for a
// file, one of the sizes it had then.

#include "TestDir.h"

#include "filelist/FileList.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One state of one name: a file of some size or a folder, and the span of
// the writer's clock in which it may have been seen. The clock ticks before
// and after every change, so a state that a listing saw was born before the
// listing ended and died after it began.
struct State
{
    QByteArray name;
    bool folder = false;
    quint64 size = 0;
    quint64 born = 0;
    quint64 died = std::numeric_limits<quint64>::max();
};

// Changes `directory` from a thread of its own until stopped. Files get their
// content in `staging` (on the same file system) and are renamed into place,
// so a file never shows a size it was not given on purpose.
class Writer
{
public:
    Writer(const QByteArray &directory, const QByteArray &staging)
        : m_directory(directory)
        , m_staging(staging)
    {
        for (int i = 0; i < FileNames; i += 2)
            writeFile(fileName(i), Sizes[i % std::size(Sizes)]);
        for (int i = 0; i < FolderNames; i += 2)
            makeFolder(folderName(i));
    }

    void start() { m_thread = std::thread([this] { run(); }); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~Writer() { stop(); }

    quint64 clock() const { return m_clock.load(); }
    quint64 changes() const { return m_changes.load(); }
    // Returns once the writer has made one more change than now, so that the
    // caller's next step runs on a changed directory; false if the writer
    // made none for ten seconds.
    bool awaitChange() const
    {
        const quint64 seen = m_changes.load();
        QDeadlineTimer patience(10'000);
        while (m_changes.load() == seen) {
            if (patience.hasExpired())
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    // Every state any name had; read only after stop().
    const QList<State> &history() const { return m_history; }

private:
    static constexpr int FileNames = 24;
    static constexpr int FolderNames = 6;
    static constexpr quint64 Sizes[] = {0, 1, 100, 4096, 70000, 1 << 20};

    static QByteArray fileName(int i) { return "file-" + QByteArray::number(i); }
    static QByteArray folderName(int i) { return "folder-" + QByteArray::number(i); }
    QByteArray pathOf(const QByteArray &name) const { return m_directory + name; }

    // Runs one change between two ticks of the clock and records what it did:
    // the states it ended and the one it began, if any.
    template <typename Change>
    void record(const QList<QByteArray> &ending, const QByteArray &beginning, bool folder, quint64 size, Change change)
    {
        const quint64 before = ++m_clock;
        const bool done = change();
        const quint64 after = ++m_clock;
        if (!done)
            return;
        ++m_changes;
        for (const QByteArray &name : ending) {
            const auto live = m_live.constFind(name);
            if (live != m_live.cend()) {
                m_history[*live].died = after;
                m_live.erase(live);
            }
        }
        if (!beginning.isEmpty()) {
            m_live.insert(beginning, int(m_history.size()));
            m_history.append(State{beginning, folder, size, before});
        }
    }

    void writeFile(const QByteArray &name, quint64 size)
    {
        const QByteArray staged = m_staging + "next";
        const int fd = ::open(staged.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        const bool sized = ::ftruncate(fd, off_t(size)) == 0;
        ::close(fd);
        if (!sized)
            return;
        record({name}, name, false, size, [&] { return ::rename(staged.constData(), pathOf(name).constData()) == 0; });
    }

    void makeFolder(const QByteArray &name)
    {
        record({}, name, true, 0, [&] { return ::mkdir(pathOf(name).constData(), 0755) == 0; });
    }

    void run()
    {
        std::mt19937 random(12);
        while (!m_stop.load()) {
            const int file = int(random() % FileNames);
            const QByteArray name = fileName(file);
            const quint64 size = Sizes[random() % std::size(Sizes)];
            switch (random() % 6) {
            case 0: // a new file, or a new one in place of the old
                writeFile(name, size);
                break;
            case 1: // the same file, another size
                if (m_live.contains(name)) {
                    record({name}, name, false, size, [&] { return ::truncate(pathOf(name).constData(), off_t(size)) == 0; });
                }
                break;
            case 2: // gone
                record({name}, {}, false, 0, [&] { return ::unlink(pathOf(name).constData()) == 0; });
                break;
            case 3: { // renamed, over whatever had the other name
                const QByteArray other = fileName(int(random() % FileNames));
                const auto live = m_live.constFind(name);
                if (other == name || live == m_live.cend())
                    break;
                const quint64 kept = m_history.at(*live).size;
                record({name, other}, other, false, kept, [&] {
                    return ::rename(pathOf(name).constData(), pathOf(other).constData()) == 0;
                });
                break;
            }
            case 4:
                makeFolder(folderName(int(random() % FolderNames)));
                break;
            case 5: {
                const QByteArray folder = folderName(int(random() % FolderNames));
                record({folder}, {}, true, 0, [&] { return ::rmdir(pathOf(folder).constData()) == 0; });
                break;
            }
            }
            std::this_thread::yield();
        }
    }

    const QByteArray m_directory;
    const QByteArray m_staging;
    std::atomic<quint64> m_clock{0};
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_changes{0};
    QList<State> m_history;
    QHash<QByteArray, int> m_live; // name to its state in m_history
    std::thread m_thread;
};

struct Row
{
    QByteArray name;
    bool folder;
    QString sizeText;
};

struct Listing
{
    quint64 start;
    quint64 end;
    QList<Row> rows;
    bool startedFromHandler;
};

} // namespace

class TestChurn : public QObject
{
    Q_OBJECT
private slots:
    void listingsOfAChangingDirectory();
};

void TestChurn::listingsOfAChangingDirectory()
{
    TestDir base;
    QVERIFY(base.createDir("listed"));
    QVERIFY(base.createDir("staging"));
    Writer writer(base.bytes() + "listed/", base.bytes() + "staging/");

    TFileList list;
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetMask(QStringLiteral("*"));
    list.SetDisplayParentDir(false);
    int rowsAdded = 0;
    bool reReadFromHandler = false;
    bool writerStalled = false;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) {
        // The directory changes between any two rows.
        writerStalled = writerStalled || !writer.awaitChange();
        // A handler that starts a re-read on the third row, once.
        if (++rowsAdded == 3 && reReadFromHandler) {
            reReadFromHandler = false;
            list.UpdateFileList();
        }
    };

    QList<Listing> listings;
    writer.start();
    for (int i = 0; i < 50; ++i) {
        Listing listing;
        listing.startedFromHandler = i % 5 == 4;
        reReadFromHandler = listing.startedFromHandler;
        rowsAdded = 0;
        listing.start = writer.clock();
        list.SetDirectory(base.path() + "listed");
        listing.end = writer.clock();
        for (int r = 0; r < list.Items()->count(); ++r) {
            const TListItem *item = list.Items()->at(r);
            const QString size = item->subItems().value(0);
            listing.rows.append(Row{item->caption().toUtf8(), size.isEmpty(), size});
        }
        listings.append(listing);
    }
    writer.stop();
    QVERIFY(!writerStalled);

    QHash<QByteArray, QList<const State *>> statesByName;
    for (const State &state : writer.history())
        statesByName[state.name].append(&state);

    int rowsChecked = 0;
    for (qsizetype i = 0; i < listings.size(); ++i) {
        const Listing &listing = listings.at(i);
        QSet<QByteArray> names;
        for (const Row &row : listing.rows) {
            const QByteArray where = "listing " + QByteArray::number(i) + ", row " + row.name + " " + row.sizeText.toUtf8();
            QVERIFY2(!names.contains(row.name), ("twice: " + where).constData());
            names.insert(row.name);
            bool described = false;
            for (const State *state : statesByName.value(row.name)) {
                const bool meanwhile = state->born <= listing.end && state->died >= listing.start;
                const bool sameKind = state->folder == row.folder;
                const bool sameSize = state->folder || row.sizeText.trimmed() == QString::number(state->size);
                if (meanwhile && sameKind && sameSize) {
                    described = true;
                    break;
                }
            }
            QVERIFY2(described, ("never there as shown: " + where).constData());
            ++rowsChecked;
        }
    }
    QVERIFY(rowsChecked > 50);
}

QTEST_MAIN(TestChurn)
#include "tst_churn.moc"
