#include "StartFolder.h"

#include "BroviaFrm.h"
#include "WorkerCall.h"

#include "filelist/core/PathCodec.h"

#include <QAbstractItemView>
#include <QCoreApplication>

#include <cstdio>

StartFolder::StartFolder(TBrovia *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_worker(new WorkerCall(this))
{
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
    QStringList own;
    for (const QString &argument : arguments)
        own << WorkerCall::detached(argument);
    // A check stuck in the kernel ends with the process; its result is then
    // dropped with this object.
    m_worker->run<StartArguments>([own] { return checkStartArguments(own); },
                                  [this](const StartArguments &result) { apply(result); });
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
