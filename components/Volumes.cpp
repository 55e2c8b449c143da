#include "Volumes.h"

#include "filelist/core/PathCodec.h"

#include <QFile>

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

// The table writes a space, tab, newline and backslash of a path as "\" and
// three octal digits.
QByteArray unescape(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            bytes += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return bytes;
}

} // namespace

QList<Volumes::Mount> Volumes::parseMountInfo(QByteArrayView text)
{
    // "36 35 98:0 /root /mnt/point rw,noatime shared:1 - ext3 /dev/root rw"
    // The optional fields before "-" come in any number.
    QList<Mount> mounts;
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"), 6);
        if (fields.size() < 10 || separator < 0 || separator + 2 >= fields.size())
            continue;
        Mount mount;
        mount.root = unescape(fields[3]);
        mount.mountPoint = unescape(fields[4]);
        mount.type = fields[separator + 1];
        mount.source = unescape(fields[separator + 2]);
        if (mount.mountPoint.startsWith('/'))
            mounts.append(mount);
    }
    return mounts;
}

bool Volumes::isUserVolume(const QString &rootPath, const QByteArray &device,
                           const QByteArray &fileSystemType)
{
    if (rootPath.isEmpty() || rootPath == QLatin1String("/") || !rootPath.startsWith(QLatin1Char('/')))
        return false;
    // Snap packages are read-only squashfs images on loop devices: one mount
    // per package revision, none of them a place the user keeps files.
    if (fileSystemType == "squashfs" || rootPath.startsWith(QLatin1String("/snap/")))
        return false;
    // Containers bind single files of the host there (/etc/hosts,
    // /etc/resolv.conf): told apart by place, as the table does not say a
    // file from a folder and asking the mount could block.
    if (rootPath.startsWith(QLatin1String("/etc/")))
        return false;
    if (isPseudoFileSystem(fileSystemType))
        return false;
    return device.startsWith("/dev/") || isNetworkFileSystem(fileSystemType);
}

QStringList Volumes::userVolumes(QByteArrayView mountInfo)
{
    QStringList volumes;
    for (const Mount &mount : parseMountInfo(mountInfo)) {
        const QString path = decodePath(mount.mountPoint);
        if (isUserVolume(path, mount.source, mount.type))
            volumes.append(withFinalSlash(path));
    }
    std::sort(volumes.begin(), volumes.end());
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    volumes.prepend(QStringLiteral("/"));
    return volumes;
}

QStringList Volumes::paths()
{
    // A file of the kernel's: reading it asks no mount. Its size is not
    // known ahead (it reads as empty to a size check), so it is read to the end.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {QStringLiteral("/")};
    return userVolumes(table.readAll());
}

} // namespace components
