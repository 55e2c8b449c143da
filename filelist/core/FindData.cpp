#include "FindData.h"
#include "FindData_p.h"
#include "DosAttributeMemo_p.h"
#include "ShortName.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

// getxattrat() (Linux 6.13) reads an extended attribute of a name relative to
// a directory descriptor, with no path to build. The C library has no wrapper
// yet; the number is the same on every architecture with the shared table.
#if !defined(SYS_getxattrat) && !defined(__ILP32__)                                   \
    && (defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) || defined(__powerpc64__) \
        || defined(__s390x__) || defined(__loongarch64))
#define SYS_getxattrat 464
#endif

namespace platform {

namespace detail {

namespace {

constexpr char DosAttributeName[] = "user.DOSATTRIB";

// The bits that a stored DOS attribute word supplies; the directory bit always
// comes from the file's type.
constexpr quint32 DosAttributeBits = FileAttributeReadOnly | FileAttributeHidden | FileAttributeSystem
    | FileAttributeArchive | FileAttributeTemporary;

constexpr unsigned StatxMask = STATX_BASIC_STATS | STATX_BTIME;

FileTime toFileTime(const struct statx_timestamp &t)
{
    return FileTime{t.tv_sec, t.tv_nsec, true};
}

#ifdef SYS_getxattrat
struct XattrArgs
{
    alignas(8) quint64 value;
    quint32 size;
    quint32 flags;
};

std::atomic<bool> g_haveGetxattrat{true};
#endif

// Reads the attribute `DosAttributeName` of `name` relative to `dirFd`,
// following a final symbolic link, into `buffer`. Returns the value's length,
// or -1 with errno set.
ssize_t readDosAttributeAt(int dirFd, const char *name, char *buffer, size_t size)
{
#ifdef SYS_getxattrat
    if (g_haveGetxattrat.load(std::memory_order_relaxed)) {
        XattrArgs args{quint64(quintptr(buffer)), quint32(size), 0};
        const long result = ::syscall(SYS_getxattrat, dirFd, name, 0, DosAttributeName, &args, sizeof args);
        // ENOSYS on older kernels; EPERM where a system-call filter refuses
        // calls it does not know. Either way the older route still works.
        if (result >= 0 || (errno != ENOSYS && errno != EPERM))
            return result;
        g_haveGetxattrat.store(false, std::memory_order_relaxed);
    }
#endif
    if (dirFd == AT_FDCWD)
        return ::getxattr(name, DosAttributeName, buffer, size);
    // Older kernels: reach the entry through the directory's descriptor, which
    // stays right however long the directory's own path is.
    char path[64 + NAME_MAX];
    if (std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s", dirFd, name) >= int(sizeof path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return ::getxattr(path, DosAttributeName, buffer, size);
}

bool readDosAttributes(int dirFd, const char *name, quint32 &word)
{
    char buffer[256];
    ssize_t length = readDosAttributeAt(dirFd, name, buffer, sizeof buffer);
    if (length >= 0)
        return parseDosAttributes(buffer, length, word);
    if (errno != ERANGE)
        return false;
    // A longer value than usual: ask its size and read it whole.
    const ssize_t needed = readDosAttributeAt(dirFd, name, nullptr, 0);
    if (needed <= 0)
        return false;
    QByteArray value(needed, Qt::Uninitialized);
    length = readDosAttributeAt(dirFd, name, value.data(), size_t(value.size()));
    return length >= 0 && parseDosAttributes(value.constData(), length, word);
}

// The DOS attribute word of the entry described by `st`: remembered from the
// last listing where its file has not changed since, otherwise read.
bool dosAttributesOf(int dirFd, const char *name, const struct statx &st, DosAttributeMemo *memo, quint32 &word)
{
    bool found = false;
    if (memo && memo->find(st, found, word))
        return found;
    found = readDosAttributes(dirFd, name, word);
    if (memo)
        memo->remember(st, found, found ? word : 0);
    return found;
}

// The attribute word that the mode and the name give, where no DOS attribute
// word is stored.
quint32 attributesFromMode(mode_t mode, QByteArrayView name)
{
    quint32 attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FileAttributeDirectory;
    else
        attributes |= FileAttributeArchive;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= FileAttributeReadOnly;
    if (name.startsWith('.') && !isDotOrDotDot(name))
        attributes |= FileAttributeHidden;
    if (!S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode))
        attributes |= FileAttributeSystem;
    return attributes;
}

FileKind kindOfMode(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return FileKind::Directory;
    case S_IFLNK:
        return FileKind::SymbolicLink;
    case S_IFIFO:
        return FileKind::Fifo;
    case S_IFSOCK:
        return FileKind::Socket;
    case S_IFBLK:
        return FileKind::BlockDevice;
    case S_IFCHR:
        return FileKind::CharacterDevice;
    default:
        return FileKind::Regular;
    }
}

} // namespace

bool parseDosAttributes(const char *value, qsizetype length, quint32 &word)
{
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return false;
    quint32 result = 0;
    qsizetype digits = 0;
    for (qsizetype i = 2; i < length; ++i, ++digits) {
        const char c = value[i];
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            break;
        if (digits == 8)
            return false; // more than a 32-bit word: not a value we understand
        result = (result << 4) | quint32(nibble);
    }
    if (digits == 0)
        return false;
    word = result;
    return true;
}

bool describeEntryAt(int dirFd, const char *name, QByteArrayView entryName, DosAttributeLookup lookup,
                     FindData &out, DosAttributeMemo *memo)
{
    struct statx st;
    // A link is described by its target; a link whose target is missing (or
    // cannot be reached) by the link itself. The entry is looked at first as
    // it is, so a link is known as one: an entry that is no link costs one
    // call, as before.
    if (::statx(dirFd, name, AT_STATX_DONT_SYNC | AT_SYMLINK_NOFOLLOW, StatxMask, &st) != 0)
        return false;
    const bool isLink = S_ISLNK(st.stx_mode);
    const quint64 fileId = st.stx_ino;
    if (isLink) {
        struct statx target;
        if (::statx(dirFd, name, AT_STATX_DONT_SYNC, StatxMask, &target) == 0)
            st = target;
    }
    const mode_t mode = st.stx_mode;

    quint32 attributes;
    quint32 dosWord = 0;
    // Only regular files and directories can carry user attributes, and a
    // dangling link is described by itself; reading an attribute never opens
    // the file.
    if (lookup == DosAttributeLookup::Read && (S_ISREG(mode) || S_ISDIR(mode))
        && dosAttributesOf(dirFd, name, st, memo, dosWord)) {
        attributes = (dosWord & DosAttributeBits) | (S_ISDIR(mode) ? quint32(FileAttributeDirectory) : 0u);
    } else {
        attributes = attributesFromMode(mode, entryName);
    }

    out.attributes = attributes;
    out.kind = kindOfMode(mode);
    out.isLink = isLink;
    out.lastWriteTime = toFileTime(st.stx_mtime);
    out.lastAccessTime = toFileTime(st.stx_atime);
    // Some file systems report a birth time of exactly 0 for entries whose
    // birth they do not know: that is no time, not 1 January 1970.
    const bool hasBirth = (st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0);
    out.creationTime = hasBirth ? toFileTime(st.stx_btime) : FileTime{};
    // A directory has no size of its own to show, as on the file systems the
    // attribute word comes from.
    out.size = S_ISDIR(mode) ? 0 : st.stx_size;
    out.fileId = fileId;
    return true;
}

bool describeAt(int dirFd, const char *name, QByteArrayView entryName, DosAttributeLookup lookup,
                FindData &out, DosAttributeMemo *memo)
{
    if (!describeEntryAt(dirFd, name, entryName, lookup, out, memo))
        return false;
    // Reuses the record's buffer when it is the only owner of it.
    out.name.resize(entryName.size());
    std::memcpy(out.name.data(), entryName.data(), size_t(entryName.size()));
    out.shortName.clear(); // the caller makes it where it is wanted
    return true;
}

int openDirectory(const QByteArray &path, DirectoryAccess access)
{
    const int Flags = (access == DirectoryAccess::List ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
    const int fd = ::open(path.constData(), Flags);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;

    // Too long for one call: walk down, each step relative to the last. Only
    // search permission is needed on the way, hence O_PATH there.
    QList<QByteArray> components = path.split('/');
    components.removeAll(QByteArray());
    if (components.isEmpty()) // nothing but slashes: the root
        return ::open("/", Flags);
    int current = AT_FDCWD;
    if (path.startsWith('/')) {
        current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (current < 0)
            return -1;
    }
    for (qsizetype i = 0; i < components.size(); ++i) {
        const bool last = i == components.size() - 1;
        const int next = ::openat(current, components.at(i).constData(),
                                  last ? Flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int savedErrno = errno;
        if (current != AT_FDCWD)
            ::close(current);
        if (next < 0) {
            errno = savedErrno;
            return -1;
        }
        current = next;
    }
    return current;
}

bool isRootDirectory(int dirFd, const struct statx &self)
{
    struct statx parent;
    if (::statx(dirFd, "..", AT_STATX_DONT_SYNC, STATX_INO, &parent) != 0)
        return false;
    return self.stx_ino == parent.stx_ino && self.stx_dev_major == parent.stx_dev_major
        && self.stx_dev_minor == parent.stx_dev_minor;
}

bool supportsDosAttributes(int dirFd)
{
    return ::fgetxattr(dirFd, DosAttributeName, nullptr, 0) >= 0 || errno != ENOTSUP;
}

} // namespace detail

bool describePath(const QByteArray &path, FindData &out)
{
    using namespace detail;
    // The record's name is the last component, as a listing of its directory
    // would give it.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    const QByteArray name = (end == 1 && path.startsWith('/')) ? QByteArray("/") : path.mid(slash + 1, end - slash - 1);
    // A NUL would end the path early and describe another file.
    if (path.isEmpty() || name.isEmpty() || path.contains('\0'))
        return false;

    if (describeAt(AT_FDCWD, path.constData(), name, DosAttributeLookup::Read, out)) {
        out.shortName = makeShortName(name);
        return true;
    }
    if (errno != ENAMETOOLONG || slash < 0)
        return false;

    // A path too long for one call: describe the name relative to its
    // directory, opened step by step.
    const int dirFd = openDirectory(slash == 0 ? QByteArray("/") : path.left(slash), DirectoryAccess::Lookup);
    if (dirFd < 0)
        return false;
    // A trailing "/" insists on a directory, as it would in the whole path.
    const QByteArray relative = path.mid(slash + 1);
    const bool found = describeAt(dirFd, relative.constData(), name, DosAttributeLookup::Read, out);
    ::close(dirFd);
    if (found)
        out.shortName = makeShortName(name);
    return found;
}

} // namespace platform
