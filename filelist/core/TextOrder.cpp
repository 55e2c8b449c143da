/*
 * Each thread gets its own case-insensitive collator for the system locale.
 */
#include "TextOrder_p.h"

#include <QLocale>

const QCollator &ListCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}
