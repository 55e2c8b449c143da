#include "DirectoryEnumerator.h"

#include "DosAttributeMemo_p.h"
#include "FindData_p.h"
#include "ShortName.h"

#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The root directory is the one that is its own parent. Decided by identity,
// not by the text of the path, so that "//" or a link to "/" count too.
bool isRootDirectory(int dirFd, const struct statx &self)
{
    struct statx parent;
    if (::statx(dirFd, "..", AT_STATX_DONT_SYNC, STATX_INO, &parent) != 0)
        return false;
    return self.stx_ino == parent.stx_ino && self.stx_dev_major == parent.stx_dev_major
        && self.stx_dev_minor == parent.stx_dev_minor;
}

} // namespace

struct DirectoryEnumerator::Private
{
    DIR *dir = nullptr;
    int fd = -1;
    bool skipDotEntries = false;
    bool shortNames = true;
    detail::DosAttributeLookup dosLookup = detail::DosAttributeLookup::Skip;
    std::optional<detail::DosAttributeMemo> dosMemo;
};

DirectoryEnumerator::DirectoryEnumerator(const QByteArray &directoryPath)
    : d(new Private)
{
    // A NUL would end the path early and list another directory.
    if (directoryPath.isEmpty() || directoryPath.contains('\0'))
        return;
    const int fd = detail::openDirectory(directoryPath);
    if (fd < 0)
        return;
    d->dir = ::fdopendir(fd);
    if (!d->dir) {
        ::close(fd);
        return;
    }
    d->fd = fd;
    struct statx self;
    const bool known = ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &self) == 0;
    // As a drive root, "/" lists neither "." nor "..".
    d->skipDotEntries = known && isRootDirectory(fd, self);
    // One probe per directory, so that entries on a file system without user
    // attributes cost no more than their statx().
    if (detail::supportsDosAttributes(fd)) {
        d->dosLookup = detail::DosAttributeLookup::Read;
        if (known)
            d->dosMemo.emplace(self);
    }
}

DirectoryEnumerator::~DirectoryEnumerator()
{
    if (d->dir)
        ::closedir(d->dir); // closes the descriptor too
    delete d; // hands what the listing learnt of DOS attributes back
}

bool DirectoryEnumerator::isOpen() const
{
    return d->dir != nullptr;
}

bool DirectoryEnumerator::next(FindData &out)
{
    if (!d->dir)
        return false;
    while (const dirent *entry = ::readdir(d->dir)) {
        const char *name = entry->d_name;
        const QByteArrayView entryName(name, qsizetype(std::strlen(name)));
        if (d->skipDotEntries && detail::isDotOrDotDot(entryName))
            continue;
        // An entry that vanished since it was read is skipped.
        if (detail::describeAt(d->fd, name, entryName, d->dosLookup, out, d->dosMemo ? &*d->dosMemo : nullptr)) {
            if (d->shortNames)
                out.shortName = makeShortName(entryName);
            return true;
        }
    }
    return false;
}

void DirectoryEnumerator::setShortNames(bool wanted)
{
    d->shortNames = wanted;
}

} // namespace platform
