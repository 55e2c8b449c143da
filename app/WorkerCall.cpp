#include "WorkerCall.h"

#include <QCoreApplication>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Shared by this object and its workers. A worker leaves its result here and
// posts the wake-up only while `receiver` is set, all under the mutex, so
// nothing is posted to an object that is gone and every result reaches the
// GUI thread through the mutex.
struct WorkerCall::Mailbox
{
    std::mutex mutex;
    QObject *receiver = nullptr;
    std::vector<std::pair<quint64, std::any>> results;
};

WorkerCall::WorkerCall(QObject *parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = this;
}

WorkerCall::~WorkerCall()
{
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
    m_mailbox->results.clear();
}

void WorkerCall::start(quint64 call, std::function<std::any()> work)
{
    try {
        std::thread([mailbox = m_mailbox, call, work = std::move(work)] {
            std::any result = work();
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (!mailbox->receiver)
                return;
            mailbox->results.emplace_back(call, std::move(result));
            // The event is only a wake-up: customEvent() never reads it.
            QCoreApplication::postEvent(mailbox->receiver, new QEvent(QEvent::User));
        }).detach();
    } catch (const std::system_error &) {
        m_waiting.erase(call); // no thread: the call never answers
    }
}

void WorkerCall::customEvent(QEvent *)
{
    std::vector<std::pair<quint64, std::any>> results;
    {
        const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        results.swap(m_mailbox->results);
    }
    for (const auto &[call, result] : results) {
        const auto waiting = m_waiting.find(call);
        if (waiting == m_waiting.end())
            continue;
        const std::function<void(const std::any &)> done = std::move(waiting->second);
        m_waiting.erase(waiting);
        done(result); // may start new calls
    }
}
