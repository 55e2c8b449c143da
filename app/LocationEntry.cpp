#include "LocationEntry.h"

#include "WorkerCall.h"

#include "filelist/core/PathCodec.h"
#include "filelist/core/SubdirectoryNames.h"

#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QStringListModel>

namespace {

// Links and entries of no known type are asked one by one whether they lead
// to a folder: bounded, so a huge folder of links completes in good time.
constexpr qsizetype MaxUnsureNames = 2000;

} // namespace

LocationEntry::LocationEntry(QWidget *parent)
    : QLineEdit(parent)
    , m_names(new QStringListModel(this))
    , m_completer(new QCompleter(m_names, this))
    , m_worker(new WorkerCall(this))
{
    // File names are case-sensitive: so is their completion.
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(m_completer);
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textEdited, this, &LocationEntry::completeFolderNames);
}

void LocationEntry::begin(const QString &path, const QString &base)
{
    m_base = base;
    setText(path);
    show();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
    completeFolderNames(path);
}

QString LocationEntry::targetPath(const QString &text, const QString &base)
{
    if (text == QLatin1String("~"))
        return QDir::homePath() + QLatin1Char('/');
    if (text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    if (text.startsWith(QLatin1Char('/')))
        return text;
    return platform::withFinalSlash(base.isEmpty() ? QDir::currentPath() : base) + text;
}

void LocationEntry::keyPressEvent(QKeyEvent *event)
{
    // The completer's list, when open, takes Enter and Escape itself.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!text().isEmpty())
            emit accepted(targetPath(text(), m_base));
        return;
    case Qt::Key_Escape:
        emit cancelled();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void LocationEntry::completeFolderNames(const QString &text)
{
    // The folder typed so far: everything up to the last "/".
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString typedFolder = slash < 0 ? QString() : text.left(slash + 1);
    if (typedFolder == m_completedFolder)
        return;
    m_completedFolder = typedFolder;
    m_names->setStringList({});
    const quint64 ticket = ++m_ticket;
    const QByteArray folder = platform::encodePath(targetPath(typedFolder, m_base));
    m_worker->run<QStringList>(
        [folder = WorkerCall::detached(folder), typedFolder = WorkerCall::detached(typedFolder)] {
            const platform::SubdirectoryNames read = platform::readSubdirectoryNames(folder);
            QByteArrayList names = read.sure;
            for (qsizetype i = 0; i < read.unsure.size() && i < MaxUnsureNames; ++i)
                if (platform::isDirectoryEntry(folder, read.unsure.at(i)))
                    names.append(read.unsure.at(i));
            QStringList completions;
            completions.reserve(names.size());
            for (const QByteArray &name : std::as_const(names))
                completions.append(typedFolder + platform::decodePath(name) + QLatin1Char('/'));
            completions.sort();
            return completions;
        },
        [this, ticket](const QStringList &completions) {
            if (ticket != m_ticket)
                return; // the user typed on into another folder
            m_names->setStringList(completions);
            // Shown for what is typed, not for the path begin() put in.
            const QString typed = this->text();
            if (hasFocus() && !hasSelectedText() && typed.startsWith(m_completedFolder)) {
                m_completer->setCompletionPrefix(typed);
                m_completer->complete();
            }
        });
}
