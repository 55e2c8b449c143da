/*
 * ListItem keeps its caption and image index itself, but its sub-item texts live in the owner
 * model's shared m_subItemTexts store, which it reaches through its m_subItems handle. Each change
 * reports the affected column to the owner's itemChanged, so views repaint just that cell.
 */
#include "ListItem.h"

#include "ListItemModel.h"
#include "SubItemTexts_p.h"

namespace platform {

void ListItem::setCaption(const QString &caption)
{
    m_caption = caption;
    // Caption and icon are both drawn in column 0, so both setters report that column.
    m_owner->itemChanged(this, 0);
}

void ListItem::setImageIndex(int index)
{
    m_imageIndex = index;
    m_owner->itemChanged(this, 0);
}

const QString &ListItem::subItem(int index) const
{
    return m_owner->m_subItemTexts->at(m_subItems, index);
}

QStringList ListItem::subItems() const
{
    QStringList texts;
    texts.reserve(m_subItems.count);
    for (int i = 0; i < m_subItems.count; ++i)
        texts.append(subItem(i));
    return texts;
}

void ListItem::appendSubItem(const QString &text)
{
    m_owner->m_subItemTexts->append(m_subItems, text);
    // Sub-item k-1 is shown in column k.
    m_owner->itemChanged(this, m_subItems.count);
}

void ListItem::reserveSubItems(int count)
{
    m_owner->m_subItemTexts->reserve(m_subItems, count);
}

} // namespace platform
