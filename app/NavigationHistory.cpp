/*
 * Keeps two path stacks whose last entries are the nearest. Every addition goes through push,
 * which skips empty paths and repeats of the last entry, and drops the oldest entry past Limit.
 */
#include "NavigationHistory.h"

void NavigationHistory::push(QStringList &list, const QString &path)
{
    if (path.isEmpty() || (!list.isEmpty() && list.last() == path))
        return;
    list.append(path);
    // With Limit 100, the 101st distinct push removes the first entry.
    if (list.size() > Limit)
        list.removeFirst();
}

void NavigationHistory::moved(const QString &from)
{
    push(m_back, from);
    m_forward.clear();
}

void NavigationHistory::wentBack(const QString &from)
{
    if (!m_back.isEmpty())
        m_back.removeLast();
    push(m_forward, from);
}

void NavigationHistory::wentForward(const QString &from)
{
    if (!m_forward.isEmpty())
        m_forward.removeLast();
    push(m_back, from);
}

void NavigationHistory::dropBack()
{
    if (!m_back.isEmpty())
        m_back.removeLast();
}

void NavigationHistory::dropForward()
{
    if (!m_forward.isEmpty())
        m_forward.removeLast();
}
