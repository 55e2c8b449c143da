#pragma once

#include "StartArguments.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

class TBrovia;
class WorkerCall;

// The folder (or file) given on the command line, brought into the main
// window without holding it: the argument is checked on a worker, since a
// folder on a mount that stopped answering holds whoever looks at it, and
// the window shows and answers meanwhile. When the check comes back the
// tree walks to the folder (the list follows), a file's row is selected
// once its folder is listed, and a name that cannot be listed is told in the
// window's status bar and on the standard error.
class StartFolder : public QObject
{
    Q_OBJECT
public:
    explicit StartFolder(TBrovia *window, QObject *parent = nullptr);

    // Starts with `arguments` (the positional arguments of the command
    // line). With an argument, the keyboard focus goes to the list at once,
    // so that what the user types selects rows there.
    void start(const QStringList &arguments);

    // Whether the check has come back and been acted on.
    bool isChecked() const { return m_checked; }

signals:
    // The check came back and was acted on (the tree's walk to the folder
    // may still be under way).
    void checked();

private:
    void apply(const StartArguments &result);
    // Selects the row of m_selectedFile once its folder's rows are there.
    void selectWhenListed();

    QPointer<TBrovia> m_window;
    WorkerCall *m_worker;
    bool m_checked = false;
    QString m_folder;
    QString m_selectedFile;
    QList<QMetaObject::Connection> m_rowWatch;
};
