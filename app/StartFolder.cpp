#include "StartFolder.h"

#include "BroviaFrm.h"

#include "filelist/core/PathCodec.h"

#include <QAbstractItemView>
#include <QCoreApplication>

#include <cstdio>
#include <mutex>
#include <thread>

// Shared by the object and the worker: the worker hands its result over only
// while the object still exists (the destructor clears `receiver` under the
// lock), so a check held by a dead mount past the window's end touches
// nothing when it returns.
struct StartFolder::Mailbox
{
    std::mutex mutex;
    StartFolder *receiver = nullptr;
};

StartFolder::StartFolder(TBrovia *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = this;
}

StartFolder::~StartFolder()
{
    const std::lock_guard locker(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
}

void StartFolder::start(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        m_checked = true;
        emit checked();
        return;
    }
    // The user may type a name at once: the list takes it, not the tree.
    if (m_window)
        m_window->FileList1->CurrentView()->setFocus(Qt::OtherFocusReason);
    // Never joined: a check stuck in the kernel ends with the process.
    std::thread([mailbox = m_mailbox, arguments] {
        const StartArguments result = checkStartArguments(arguments);
        const std::lock_guard locker(mailbox->mutex);
        if (mailbox->receiver) {
            QMetaObject::invokeMethod(
                mailbox->receiver, [receiver = mailbox->receiver, result] { receiver->apply(result); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void StartFolder::apply(const StartArguments &result)
{
    m_checked = true;
    QStringList messages = result.messages;
    if (m_window && !result.directory.isEmpty()) {
        if (m_window->OpenDirectory(result.directory)) {
            m_folder = result.directory;
            m_selectedFile = result.selectedFile;
            if (!m_selectedFile.isEmpty())
                selectWhenListed();
        } else {
            messages << QCoreApplication::translate("StartArguments",
                                                    "brovia: \"%1\" could not be found in the folder tree")
                            .arg(platform::displayText(result.directory));
        }
    }
    for (const QString &message : std::as_const(messages))
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (m_window && !messages.isEmpty())
        m_window->ShowStartMessage(messages);
    emit checked();
}

void StartFolder::selectWhenListed()
{
    TFileList *list = m_window->FileList1;
    const auto look = [this, list] {
        if (list->Directory() != m_folder) {
            // Another folder was listed first: the user went elsewhere.
            if (!list->Directory().isEmpty() && list->Items()->count() > 0) {
                for (const QMetaObject::Connection &connection : std::as_const(m_rowWatch))
                    disconnect(connection);
                m_rowWatch.clear();
            }
            return;
        }
        const QByteArray wanted = platform::encodePath(m_selectedFile);
        for (int row = 0; row < list->Items()->count(); ++row) {
            TListItem *item = list->Items()->at(row);
            if (item->path() != wanted)
                continue;
            for (const QMetaObject::Connection &connection : std::as_const(m_rowWatch))
                disconnect(connection);
            m_rowWatch.clear();
            list->SetSelected(item);
            list->CurrentView()->scrollTo(list->Items()->index(row, 0));
            // The selection follows the row when the listing's end sorts the
            // rows; the view's position does not: shown again there.
            // The row is looked for anew: a re-read meanwhile makes new rows.
            m_rowWatch << connect(list, &TFileList::listingFinished, this, [this, list, wanted] {
                for (const QMetaObject::Connection &connection : std::as_const(m_rowWatch))
                    disconnect(connection);
                m_rowWatch.clear();
                if (list->Directory() != m_folder)
                    return;
                for (int row = 0; row < list->Items()->count(); ++row) {
                    if (list->Items()->at(row)->path() == wanted && list->IsItemSelected(list->Items()->at(row))) {
                        list->CurrentView()->scrollTo(list->Items()->index(row, 0));
                        return;
                    }
                }
            });
            return;
        }
    };
    // Rows come in runs while the folder is read and are sorted at its end.
    m_rowWatch << connect(list->Items(), &QAbstractItemModel::rowsInserted, this, look)
               << connect(list->Items(), &QAbstractItemModel::layoutChanged, this, look);
    look();
}
