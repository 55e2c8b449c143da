/*
 * Reads one directory with opendir and readdir, sorting raw entry names into sure directories and
 * unsure links or untyped entries; the unsure ones are then checked one by one with a stat on the
 * joined path.
 */
#include "SubdirectoryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SubdirectoryNames readSubdirectoryNames(const QByteArray &directory)
{
    SubdirectoryNames names;
    DIR *dir = ::opendir(directory.constData());
    // An unreadable directory gives opened false and two empty lists.
    if (!dir)
        return names;
    names.opened = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        switch (entry->d_type) {
        case DT_DIR:
            names.sure.append(QByteArray(name));
            break;
        case DT_LNK:
        case DT_UNKNOWN:
            names.unsure.append(QByteArray(name));
            break;
        default:
            break; // files, devices, FIFOs, sockets
        }
    }
    ::closedir(dir);
    return names;
}

bool isDirectoryEntry(const QByteArray &directory, const QByteArray &name)
{
    // Worked: "/a/" with "b" and "/a" with "b" both give "/a/b".
    const QByteArray path = directory.endsWith('/') ? directory + name : directory + '/' + name;
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace platform
