#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace components {

// The drive list: the places a user would expect to see at the top of a
// path selector. "/" is the only root; after it come the mounted volumes
// (disks, removable media, network shares), never the pseudo file systems the
// kernel and the package managers mount.
class Volumes
{
public:
    // "/" first, then the user's volumes sorted by path. Every path ends in
    // "/". Reads the mount table on every call (a few microseconds), so a
    // medium plugged in meanwhile shows up.
    static QStringList paths();

    // Whether a mount (root path, device, file-system type as the mount table
    // gives them) is one a user would expect in the drive list. Says nothing
    // of whether the root path exists; paths() checks that.
    static bool isUserVolume(const QString &rootPath, const QByteArray &device,
                             const QByteArray &fileSystemType);
};

} // namespace components
