#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Runs calls that may wait on the file system on threads of their own and
// hands each result to the thread this object lives in (the GUI thread). A
// call held by a mount that no longer answers is never joined: its thread
// ends with the process, and its result is dropped when this object has gone
// meanwhile.
class WorkerCall : public QObject
{
    Q_OBJECT
public:
    explicit WorkerCall(QObject *parent = nullptr);
    ~WorkerCall() override;

    // Runs `work` on a thread of its own; `done` then runs here with its
    // result, unless this object is gone by then. `work` must own what it
    // touches (copies, no pointers into the GUI's objects).
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(const Result &)> done)
    {
        start([work = std::move(work), done = std::move(done)]() -> std::function<void()> {
            return [done, result = work()] { done(result); };
        });
    }

private:
    struct Mailbox;
    void start(std::function<std::function<void()>()> work);

    std::shared_ptr<Mailbox> m_mailbox;
};
