#include "WorkerCall.h"

#include <mutex>
#include <thread>

// Shared by this object and its workers: a worker posts its result only while
// `receiver` is set, under the mutex, so nothing is posted to an object that
// is gone (posted events die with their receiver).
struct WorkerCall::Mailbox
{
    std::mutex mutex;
    QObject *receiver = nullptr;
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
}

void WorkerCall::start(std::function<std::function<void()>()> work)
{
    std::thread([mailbox = m_mailbox, work = std::move(work)] {
        std::function<void()> deliver = work();
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        if (mailbox->receiver)
            QMetaObject::invokeMethod(mailbox->receiver, std::move(deliver), Qt::QueuedConnection);
    }).detach();
}
