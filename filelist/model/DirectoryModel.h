#pragma once

#include "filelist/core/FileListExport.h"
#include "filelist/core/FindData.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

namespace platform {
class DirectoryLister;
}

// The entries of one or more directories as an item model, for Qt's views
// (QListView, QTreeView, QTableView) and QML views, without the file list
// widget. One row per entry ("." and ".." left out unless ShowDotEntries),
// in the order the file system gives them, directory after directory. The
// directories are read on worker threads: rows arrive in batches while the
// model runs on, and `finished` tells when the last one is in. Nothing is
// filtered or sorted; put a QSortFilterProxyModel on top for that.
//
//     DirectoryModel model;
//     QListView view;
//     view.setModel(&model);
//     model.setDirectory(QDir::homePath());
//
// In QML the roles are read by name: path, filePath, name, size, modified,
// created, accessed, attributes, isDirectory, iconName.
class FILELIST_EXPORT DirectoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString directory READ directory WRITE setDirectory NOTIFY directoriesChanged)
    Q_PROPERTY(QStringList directories READ directories WRITE setDirectories NOTIFY directoriesChanged)
    Q_PROPERTY(bool showDotEntries READ showDotEntries WRITE setShowDotEntries NOTIFY showDotEntriesChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        // The entry's full path, exact bytes (QByteArray).
        PathRole = Qt::UserRole + 1,
        // The same, decoded losslessly (QString; see filelist/core/PathCodec.h).
        FilePathRole,
        // The name as shown (QString; also Qt::DisplayRole).
        NameRole,
        // Byte count (qint64), 0 for folders.
        SizeRole,
        // Times (QDateTime, UTC; invalid where the file system keeps none).
        ModifiedRole,
        CreatedRole,
        AccessedRole,
        // The attribute word (uint; platform::FileAttribute bits).
        AttributesRole,
        IsDirectoryRole,
        // The icon's name in the desktop's icon theme (QString), for views
        // that draw icons themselves; Qt::DecorationRole gives the QIcon.
        IconNameRole,
    };
    Q_ENUM(Role)

    explicit DirectoryModel(QObject *parent = nullptr);
    ~DirectoryModel() override;

    // The directory listed; empty when none or several are.
    QString directory() const;
    // Lists `path` (a directory; its entries' paths are path + "/" + name).
    void setDirectory(const QString &path);
    QStringList directories() const { return m_directories; }
    void setDirectories(const QStringList &paths);
    bool showDotEntries() const { return m_showDotEntries; }
    void setShowDotEntries(bool show);

    bool isLoading() const { return m_loading; }
    int count() const { return int(m_entries.size()); }
    // The entry of row `row`.
    const platform::FindData &findData(int row) const { return m_entries[size_t(row)].data; }
    QByteArray path(int row) const;

    // Lists the directories again.
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void directoriesChanged();
    void showDotEntriesChanged();
    void loadingChanged();
    void countChanged();
    // The last entry of the listing is in the model.
    void finished();

private:
    struct Entry
    {
        platform::FindData data;
        QString name; // decoded
        int directory;
    };
    void takeBatches();
    void setLoading(bool loading);

    QStringList m_directories;
    std::vector<Entry> m_entries;
    platform::DirectoryLister *m_lister;
    bool m_showDotEntries = false;
    bool m_loading = false;
};
