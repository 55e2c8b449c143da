#pragma once

// Helpers for tests that drive the program's dialogs while the main window
// runs them with exec().

#include "filelist/core/FileListTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

// Plays the user's part in a dialog that the main window runs with exec():
// `user` runs once the dialog is up and must end it. Should the dialog still
// be open afterwards, it is rejected so the test cannot hang, and the failure
// is reported by `endedByUser`.
class ModalUser
{
public:
    explicit ModalUser(std::function<void(QDialog &)> user)
    {
        QTimer::singleShot(0, &m_context, [this, user] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_opened = true;
            if (!QTest::qWaitForWindowActive(dialog))
                qWarning("the dialog did not become active");
            user(*dialog);
            m_ended = !dialog->isVisible();
            if (!m_ended)
                dialog->done(QDialog::Rejected);
        });
    }
    bool opened() const { return m_opened; }
    bool endedByUser() const { return m_ended; }

private:
    QObject m_context; // cancels the pending call when this goes first
    bool m_opened = false;
    bool m_ended = false;
};

// The display options dialog's attribute and column check boxes, by object
// name, with the set members they stand for.
inline const QList<std::pair<const char *, TFileType>> AttributeBoxes = {
    {"cbArchive", ftArchive}, {"cbReadonly", ftReadonly}, {"cbHidden", ftHidden},
    {"cbSystem", ftSystem},   {"cbAll", ftAll},
};
inline const QList<std::pair<const char *, TFileInfo>> ColumnBoxes = {
    {"cbName", fiName},           {"cbType", fiType},         {"cbSize", fiSize},
    {"cbModified", fiModified},   {"cbCreated", fiCreated},   {"cbLastAccess", fiLastAccess},
    {"cbAttributes", fiAttributes}, {"cbDosName", fiDosName}, {"cbDosExt", fiDosExt},
    {"cbPath", fiPath},           {"cbAllColumns", fiAll},
};

inline bool boxTicked(const QDialog &dialog, const char *name)
{
    const auto *box = dialog.findChild<QCheckBox *>(QLatin1String(name));
    return box && box->isChecked();
}

// The names of the ticked boxes, attributes first, each group in table order.
inline QStringList tickedBoxes(const QDialog &dialog)
{
    QStringList ticked;
    for (const auto &[name, member] : AttributeBoxes)
        if (boxTicked(dialog, name))
            ticked << QLatin1String(name);
    for (const auto &[name, member] : ColumnBoxes)
        if (boxTicked(dialog, name))
            ticked << QLatin1String(name);
    return ticked;
}
