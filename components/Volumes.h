#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace components {

// The drive list: the places a user would expect to see at the top of a
// path selector. "/" is the only root; after it come the mounted volumes
// (disks, removable media, network shares), never the pseudo file systems the
// kernel and the package managers mount.
//
// Everything comes from the kernel's mount table (/proc/self/mountinfo), a
// file of the kernel's own: nothing on any mount is asked, so a slow or dead
// network share never holds the caller (QStorageInfo::mountedVolumes() would
// statfs every mount point).
class Volumes
{
public:
    // One line of the mount table: the fields the drive list needs, octal
    // escapes ("\040" for a space) decoded to the exact bytes.
    struct Mount
    {
        QByteArray mountPoint; // where it is mounted
        QByteArray root;       // the folder of the file system mounted there ("/" but for bind mounts)
        QByteArray type;       // "ext4", "nfs4", "fuse.sshfs"...
        QByteArray source;     // "/dev/sda1", "server:/export"...
    };

    // The mounts of a mount table's text, in its order; malformed lines are
    // left out.
    static QList<Mount> parseMountInfo(QByteArrayView text);

    // "/" first, then the user's volumes of a mount table's text sorted by
    // path, each once. Every path ends in "/".
    static QStringList userVolumes(QByteArrayView mountInfo);

    // userVolumes() of this process's mount table. Reads the table on every
    // call (a few microseconds, no file system asked), so a medium plugged in
    // meanwhile shows up.
    static QStringList paths();

    // Whether a mount (root path, device, file-system type as the mount table
    // gives them) is one a user would expect in the drive list.
    static bool isUserVolume(const QString &rootPath, const QByteArray &device,
                             const QByteArray &fileSystemType);
};

} // namespace components
