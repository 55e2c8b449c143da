#pragma once

#include "filelist/core/PlatformExport.h"
#include "SubItemRange.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace platform {

class ListItemModel;

// One row of a list view: its caption, the index of its icon in the shared
// SystemImageList and its sub-items (sub-item k-1 is the text of column k).
// A row takes 88 bytes, and its sub-items 4 bytes each in its model (room
// for four at the first append, twice as much when outgrown); the model
// holds each text that rows share once, and a text of one row's own in a
// 24-byte slot beside its characters. subItem() reads in place: the
// reference stays valid until the rows are cleared. subItems() makes a copy
// of the list.
// Rows are owned by their ListItemModel; a pointer to one stays valid until
// the row is deleted (ListItemModel::clear), also across sorts.
class PLATFORM_EXPORT ListItem
{
public:
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);

    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    int subItemCount() const { return m_subItems.count; }
    // Sub-item `index`; a null string unless 0 <= index < subItemCount().
    const QString &subItem(int index) const;
    // A copy of every sub-item, in order.
    QStringList subItems() const;
    // Forgets every sub-item, keeping their room for the next appends.
    void clearSubItems();
    // Up to 65,535 sub-items a row; more are ignored.
    void appendSubItem(const QString &text);
    // Room for `count` sub-items at once: a row that knows how many texts it
    // will get saves the growth steps (memory and time).
    void reserveSubItems(int count);

    // Numbers the owner keeps with the row to order it by, such as a size or
    // a time, so that the order does not depend on how their texts are
    // written. Not shown; 0 until set. `slot` is 0 .. SortValueCount-1.
    static constexpr int SortValueCount = 4;
    qint64 sortValue(int slot) const { return m_sortValues[size_t(slot)]; }
    void setSortValue(int slot, qint64 value) { m_sortValues[size_t(slot)] = value; }

    // The row's current position in its model; -1 for a row made by
    // ListItemModel::create() that is not in the list yet.
    int index() const;

    // The entry the row stands for: its full path, exact bytes (a Linux file
    // name need not be UTF-8), or empty for a row that stands for no entry.
    QByteArray path() const;
    // The same as decodePath() gives it: lossless (encodePath() of it is
    // path()); Qt's file classes take it where the name is UTF-8.
    QString filePath() const;
    // Records the entry: `directory` ends in "/", `name` is decoded as
    // decodePath() gives it. The rows of one directory share its text; a
    // name costs nothing beyond the caption while the caption shows it as
    // it is.
    void setPath(const QString &directory, const QString &name);

    // A value of the host's own, kept with the row until it is deleted.
    QVariant userData() const;
    void setUserData(const QVariant &value);

private:
    friend class ListItemModel;
    explicit ListItem(ListItemModel *owner) : m_owner(owner) {}

    ListItemModel *m_owner;
    QString m_caption;
    std::array<qint64, SortValueCount> m_sortValues{};
    int m_imageIndex = -1;
    int m_row = 0;
    // The directory of the row's entry, as a number in the model's list of
    // directories (0: no entry), and in its top bit whether the entry's name
    // is kept apart because the caption does not show it as it is.
    static constexpr quint32 NameApartBit = 0x8000'0000;
    quint32 m_directory = 0;
    // The texts themselves are held by the model, shared between rows.
    SubItemRange m_subItems;
};

} // namespace platform
