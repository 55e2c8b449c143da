#pragma once

#include <QByteArray>
#include <QList>

namespace platform::detail {

// An icon theme's cache (the icon-theme.cache file GTK's update tool writes),
// read from its bytes: which of the theme's folders it describes, and
// whether it lists an icon. Every offset is checked against the data, so a
// damaged or hostile file gives answers, never a read past its end: a cache
// that cannot be read is not valid, and a damaged part met in a look-up
// counts as "listed", the answer that promises nothing.
class IconCache
{
public:
    explicit IconCache(const QByteArray &data);

    // A cache of the one version there is, with its folder list in place.
    bool isValid() const { return m_valid; }
    // The folders, relative to the theme's ("16x16/apps").
    const QList<QByteArray> &directories() const { return m_directories; }
    // Whether the cache lists the icon `name` (without suffix).
    bool lists(const QByteArray &name) const;

    // GTK's hash of an icon name, over signed chars.
    static quint32 hash(const QByteArray &name);

private:
    quint32 read32(quint32 offset) const;
    // The string at `offset`, or an empty array when it runs past the end.
    QByteArray string(quint32 offset) const;

    QByteArray m_data;
    QList<QByteArray> m_directories;
    bool m_valid = false;
};

} // namespace platform::detail
