/*
 * The row keeps its caption, icon index, sort values and a compact sub-item range; the texts,
 * directory names, names kept apart and user data live in the owning model, keyed by the row's
 * pointer or range. Each visible change ends in the owner's itemChanged() with the affected
 * column, and each path change keeps the model's entry index in step.
 */
#include "ListItem.h"

#include "ListItemModel.h"
#include "filelist/core/PathCodec.h"
#include "SubItemTexts_p.h"

namespace platform {

void ListItem::setCaption(const QString &caption)
{
    // Runs before m_caption changes, since keepNameApart() compares the new caption with the old
    // one to decide whether the entry's name must be stored apart.
    if (m_directory != 0)
        m_owner->keepNameApart(this, caption);
    m_caption = caption;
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

void ListItem::clearSubItems()
{
    const int count = m_subItems.count;
    // Only the count drops; the range's room in the model stays for later appends, and each former
    // column 1..count is announced.
    m_subItems.count = 0;
    for (int column = 1; column <= count; ++column)
        m_owner->itemChanged(this, column);
}

void ListItem::reserveSubItems(int count)
{
    m_owner->m_subItemTexts->reserve(m_subItems, count);
}

QString ListItem::filePath() const
{
    if (m_directory == 0)
        return {};
    // Directory numbers start at 1 (0 means no entry), so number n, with the top bit masked off,
    // sits at index n-1.
    const QString &directory = m_owner->m_pathDirectories.at(qsizetype(m_directory & ~NameApartBit) - 1);
    return directory + ((m_directory & NameApartBit) ? m_owner->m_namesApart.value(this) : m_caption);
}

QByteArray ListItem::path() const
{
    return encodePath(filePath());
}

int ListItem::index() const
{
    return m_owner->rowOf(this);
}

void ListItem::setPath(const QString &directory, const QString &name)
{
    const bool indexed = m_owner->m_entriesIndexed && m_directory != 0;
    // The old key must be removed before the directory or name changes, or entryKeyOf() could no
    // longer find it.
    if (indexed)
        m_owner->unindexEntry(this);
    m_owner->m_namesApart.remove(this);
    const quint32 number = m_owner->pathDirectoryNumber(directory);
    m_directory = number;
    // Caption "a.txt" with name "a.txt" stores nothing extra; name "b" is kept in m_namesApart
    // with the bit set.
    if (name != m_caption) {
        m_owner->m_namesApart.insert(this, name);
        m_directory |= NameApartBit;
    }
    if (m_owner->m_entriesIndexed)
        m_owner->indexEntry(this);
}

QVariant ListItem::userData() const
{
    return m_owner->m_userData.value(this);
}

void ListItem::setUserData(const QVariant &value)
{
    // An invalid value drops the entry, so userData() returns an invalid QVariant again.
    if (value.isValid())
        m_owner->m_userData.insert(this, value);
    else
        m_owner->m_userData.remove(this);
}

} // namespace platform
