#include "DirectoryModel.h"

#include "filelist/core/DirectoryLister.h"
#include "filelist/core/PathCodec.h"
#include "ShellInfo.h"
#include "SystemImageList.h"

#include <QMimeDatabase>

namespace {

QDateTime toDateTime(const platform::FileTime &time)
{
    if (time.isZero())
        return {};
    return QDateTime::fromMSecsSinceEpoch(time.seconds * 1000 + time.nanoseconds / 1'000'000, Qt::UTC);
}

QString withFinalSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

DirectoryModel::DirectoryModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_lister(new platform::DirectoryLister(this))
{
    connect(m_lister, &platform::DirectoryLister::batchesReady, this, &DirectoryModel::takeBatches);
}

DirectoryModel::~DirectoryModel() = default;

QString DirectoryModel::directory() const
{
    return m_directories.size() == 1 ? m_directories.constFirst() : QString();
}

void DirectoryModel::setDirectory(const QString &path)
{
    setDirectories(path.isEmpty() ? QStringList() : QStringList{path});
}

void DirectoryModel::setDirectories(const QStringList &paths)
{
    QStringList directories;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            directories.append(withFinalSlash(path));
    }
    const bool changed = directories != m_directories;
    m_directories = directories;
    if (changed)
        emit directoriesChanged();
    refresh();
}

void DirectoryModel::setShowDotEntries(bool show)
{
    if (show == m_showDotEntries)
        return;
    m_showDotEntries = show;
    emit showDotEntriesChanged();
    refresh();
}

void DirectoryModel::refresh()
{
    m_lister->cancel();
    if (!m_entries.empty()) {
        beginResetModel();
        m_entries.clear();
        endResetModel();
        emit countChanged();
    }
    if (m_directories.isEmpty()) {
        setLoading(false);
        emit finished();
        return;
    }
    QList<QByteArray> paths;
    for (const QString &directory : std::as_const(m_directories))
        paths.append(platform::encodePath(directory));
    platform::DirectoryLister::Options options;
    options.shortNames = false;
    setLoading(true);
    m_lister->start(paths, options);
}

void DirectoryModel::takeBatches()
{
    platform::ListedBatch batch;
    while (m_lister->takeBatch(batch)) {
        std::vector<Entry> rows;
        rows.reserve(batch.entries.size());
        for (platform::ListedEntry &listed : batch.entries) {
            if (!m_showDotEntries && (listed.data.name == "." || listed.data.name == ".."))
                continue;
            rows.push_back(Entry{std::move(listed.data), std::move(listed.decodedName), batch.directory});
        }
        if (rows.empty())
            continue;
        const int first = count();
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        std::move(rows.begin(), rows.end(), std::back_inserter(m_entries));
        endInsertRows();
        emit countChanged();
    }
    if (m_lister->isFinished() && m_loading) {
        setLoading(false);
        emit finished();
    }
}

void DirectoryModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QByteArray DirectoryModel::path(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const Entry &entry = m_entries[size_t(row)];
    return platform::encodePath(m_directories.at(entry.directory)) + entry.data.name;
}

int DirectoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DirectoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries[size_t(index.row())];
    const platform::FindData &data = entry.data;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return platform::displayText(entry.name);
    case Qt::DecorationRole: {
        const int icon = data.isDirectory() ? platform::FolderShellInfo().iconIndex
                                            : platform::fileNameShellInfo(entry.name).iconIndex;
        return platform::SystemImageList::instance().icon(icon);
    }
    case PathRole:
        return path(index.row());
    case FilePathRole:
        return m_directories.at(entry.directory) + entry.name;
    case SizeRole:
        return qint64(data.size);
    case ModifiedRole:
        return toDateTime(data.lastWriteTime);
    case CreatedRole:
        return toDateTime(data.creationTime);
    case AccessedRole:
        return toDateTime(data.lastAccessTime);
    case AttributesRole:
        return uint(data.attributes);
    case IsDirectoryRole:
        return data.isDirectory();
    case IconNameRole: {
        if (data.isDirectory())
            return QStringLiteral("folder");
        static const QMimeDatabase mimeTypes;
        return mimeTypes.mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension).iconName();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DirectoryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({
        {PathRole, "path"},
        {FilePathRole, "filePath"},
        {NameRole, "name"},
        {SizeRole, "size"},
        {ModifiedRole, "modified"},
        {CreatedRole, "created"},
        {AccessedRole, "accessed"},
        {AttributesRole, "attributes"},
        {IsDirectoryRole, "isDirectory"},
        {IconNameRole, "iconName"},
    });
    return names;
}
