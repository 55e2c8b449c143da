/*
 * Turns a "description|mask|..." filter text into list entries that each carry their mask, and
 * gives the current entry's mask on demand.
 */
#include "FilterComboBox.h"

#include <QSignalBlocker>

namespace components {

namespace {
// Qt::UserRole is where QComboBox::addItem() stores its user data, so each mask is found under
// this role.
constexpr int MaskRole = Qt::UserRole;
}

FilterComboBox::FilterComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, &FilterComboBox::Change);
}

void FilterComboBox::SetFilter(const QString &filter)
{
    // Clearing and refilling emit none of the combo box's own change signals.
    const QSignalBlocker blocker(this);
    m_filter = filter;
    clear();
    if (filter.isEmpty())
        return;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts pair up two at a time: "Text|*.txt|All" lists "Text" for "*.txt" and "All" for the
    // empty mask.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        addItem(parts.at(i), i + 1 < parts.size() ? parts.at(i + 1) : QString());
    setCurrentIndex(0);
}

QString FilterComboBox::Mask() const
{
    if (count() == 0)
        return QStringLiteral("*.*");
    if (currentIndex() < 0) {
        // Asking for the mask settles which entry applies: the last one, and
        // the list shows it from now on.
        auto *self = const_cast<FilterComboBox *>(this);
        const QSignalBlocker blocker(self);
        self->setCurrentIndex(count() - 1);
    }
    return itemData(currentIndex(), MaskRole).toString();
}

} // namespace components
