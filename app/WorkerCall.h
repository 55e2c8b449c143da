#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>

// Runs calls that may wait on the file system on threads of their own and
// hands each result to the thread this object lives in (the GUI thread). A
// call held by a mount that no longer answers is never joined: its thread
// ends with the process, and its result is dropped when this object has gone
// meanwhile.
//
// The results pass through a mailbox under a mutex; a posted event only says
// that there is mail. What a call gets to work on must be its own: a QString
// or QByteArray copy shares its characters with the original, so hand it
// detached() copies.
class WorkerCall : public QObject
{
    Q_OBJECT
public:
    explicit WorkerCall(QObject *parent = nullptr);
    ~WorkerCall() override;

    // Runs `work` on a thread of its own; `done` then runs here, on this
    // object's thread, with its result, unless this object is gone by then.
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(const Result &)> done)
    {
        const quint64 call = ++m_lastCall;
        m_waiting.emplace(call, [done = std::move(done)](const std::any &result) {
            done(std::any_cast<const Result &>(result));
        });
        start(call, [work = std::move(work)] { return std::any(work()); });
    }

    // A copy that shares nothing with `text`, for a call's own use.
    static QString detached(const QString &text) { return QString(text.constData(), text.size()); }
    static QByteArray detached(const QByteArray &bytes) { return QByteArray(bytes.constData(), bytes.size()); }

protected:
    void customEvent(QEvent *event) override;

private:
    struct Mailbox;
    void start(quint64 call, std::function<std::any()> work);

    std::shared_ptr<Mailbox> m_mailbox;
    quint64 m_lastCall = 0;
    std::map<quint64, std::function<void(const std::any &)>> m_waiting; // by call
};
