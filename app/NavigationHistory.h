#pragma once

#include <QString>
#include <QStringList>

// The folders a window has shown, for Back and Forward: the ones left behind
// and, after going back, the ones to go forward to again. Each entry is a
// directory path as the file list holds it (ending in "/").
class NavigationHistory
{
public:
    // The user moved away from `from` by other means than Back or Forward:
    // `from` goes on the back list and the forward list is emptied.
    void moved(const QString &from);
    // Back (Forward) reached its target, leaving `from`: the target leaves
    // its list and `from` goes on the other one.
    void wentBack(const QString &from);
    void wentForward(const QString &from);
    // The target of Back (Forward) cannot be shown: it is dropped, so the
    // next step goes past it.
    void dropBack();
    void dropForward();

    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }
    // Where Back (Forward) goes; empty when it cannot.
    QString backTarget() const { return m_back.isEmpty() ? QString() : m_back.last(); }
    QString forwardTarget() const { return m_forward.isEmpty() ? QString() : m_forward.last(); }

    // The most folders each list keeps; the oldest go first.
    static constexpr qsizetype Limit = 100;

private:
    static void push(QStringList &list, const QString &path);

    QStringList m_back;    // the last entry is the nearest
    QStringList m_forward; // the last entry is the nearest
};
