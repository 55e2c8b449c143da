#pragma once

#include <QLineEdit>

class QCompleter;
class QStringListModel;
class WorkerCall;

// The line in which the user types the path of a folder to list (Ctrl+L).
// Folder names complete as they are typed: the sub-directories of the folder
// named so far are read on a worker, never on the GUI thread, so a folder on
// a mount that does not answer completes nothing and holds nothing up.
class LocationEntry : public QLineEdit
{
    Q_OBJECT
public:
    explicit LocationEntry(QWidget *parent = nullptr);

    // Shows the entry holding `path`, all of it selected for typing over,
    // with the keyboard focus. `base` is the folder relative paths start
    // from (the listed one).
    void begin(const QString &path, const QString &base);

    // The absolute path that `text` names, before any ".." is resolved: "~"
    // stands for the home directory, a relative path starts from `base`.
    static QString targetPath(const QString &text, const QString &base);

signals:
    // Enter: the typed text made absolute (targetPath()).
    void accepted(const QString &path);
    // Escape.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void completeFolderNames(const QString &text);

    QString m_base;
    QStringListModel *m_names;
    QCompleter *m_completer;
    WorkerCall *m_worker;
    QString m_completedFolder; // the typed folder whose names the completer holds
    quint64 m_ticket = 0;      // of the last read asked for; older ones are dropped
};
