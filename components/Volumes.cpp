#include "Volumes.h"

#include "platform/FindData.h"
#include "platform/PathCodec.h"

#include <QStorageInfo>

#include <algorithm>

namespace components {

// The components stand on the platform layer: its names read as their own.
using namespace platform;

namespace {

// Shares that live on another machine: listed although their "device" is not
// a block device under /dev/.
bool isNetworkFileSystem(const QByteArray &type)
{
    static const QByteArray types[] = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Kernel and container file systems that can still name a /dev/ device (a
// bind mount of one, or a device file system itself).
bool isPseudoFileSystem(const QByteArray &type)
{
    static const QByteArray types[] = {
        "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs",
        "devpts", "devtmpfs", "efivarfs", "fusectl", "hugetlbfs", "mqueue", "nsfs",
        "overlay", "proc", "pstore", "ramfs", "securityfs", "sysfs", "tmpfs", "tracefs",
    };
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool isExistingDirectory(const QString &path)
{
    FindData data;
    return describePath(encodePath(path), data) && data.isDirectory();
}

} // namespace

bool Volumes::isUserVolume(const QString &rootPath, const QByteArray &device,
                           const QByteArray &fileSystemType)
{
    if (rootPath.isEmpty() || rootPath == QLatin1String("/") || !rootPath.startsWith(QLatin1Char('/')))
        return false;
    // Snap packages are read-only squashfs images on loop devices: one mount
    // per package revision, none of them a place the user keeps files.
    if (fileSystemType == "squashfs" || rootPath.startsWith(QLatin1String("/snap/")))
        return false;
    if (isPseudoFileSystem(fileSystemType))
        return false;
    return device.startsWith("/dev/") || isNetworkFileSystem(fileSystemType);
}

QStringList Volumes::paths()
{
    QStringList volumes;
    const QList<QStorageInfo> mounts = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &mount : mounts) {
        if (!isUserVolume(mount.rootPath(), mount.device(), mount.fileSystemType()))
            continue;
        if (!mount.isValid() || !mount.isReady())
            continue;
        const QString path = withFinalSlash(mount.rootPath());
        // A bind mount of a single file (as containers do for /etc/hosts)
        // is no volume.
        if (!isExistingDirectory(path))
            continue;
        volumes.append(path);
    }
    std::sort(volumes.begin(), volumes.end());
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    volumes.prepend(QStringLiteral("/"));
    return volumes;
}

} // namespace components
