#include "ListItem.h"

#include "ListItemModel.h"

namespace platform {

void ListItem::setCaption(const QString &caption)
{
    m_caption = caption;
    if (m_owner)
        m_owner->itemChanged(this, 0);
}

void ListItem::setImageIndex(int index)
{
    m_imageIndex = index;
    if (m_owner)
        m_owner->itemChanged(this, 0);
}

void ListItem::appendSubItem(const QString &text)
{
    m_subItems.append(text);
    // Sub-item k-1 is shown in column k.
    if (m_owner)
        m_owner->itemChanged(this, int(m_subItems.size()));
}

} // namespace platform
