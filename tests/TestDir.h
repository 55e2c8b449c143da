#pragma once

// A temporary directory for tests, with helpers that make awkward real files.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

class TestDir
{
public:
    TestDir() { QVERIFY(m_dir.isValid()); }
    // Removes the tree by its exact bytes first: names that are not UTF-8 and
    // locked directories would defeat QTemporaryDir's own clean-up.
    ~TestDir() { removeTree(bytes()); }

    // The directory's path ending in "/".
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QByteArray bytes() const { return QFile::encodeName(path()); }

    // Creates the file `name` (exact bytes, relative) holding `data`.
    bool createFile(const QByteArray &name, const QByteArray &data = {}) const
    {
        const QByteArray full = bytes() + name;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
        ::close(fd);
        return ok;
    }
    bool createDir(const QByteArray &name) const { return ::mkdir((bytes() + name).constData(), 0755) == 0; }
    bool createFifo(const QByteArray &name) const { return ::mkfifo((bytes() + name).constData(), 0644) == 0; }
    // A UNIX socket bound to `name`; the socket file stays once it is closed.
    bool createSocket(const QByteArray &name) const
    {
        const QByteArray path = bytes() + name;
        sockaddr_un address{};
        if (size_t(path.size()) >= sizeof address.sun_path)
            return false;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }
    bool createSymlink(const QByteArray &target, const QByteArray &name) const
    {
        return ::symlink(target.constData(), (bytes() + name).constData()) == 0;
    }
    bool setMode(const QByteArray &name, mode_t mode) const { return ::chmod((bytes() + name).constData(), mode) == 0; }
    // Sets the access and modification times (seconds since the epoch).
    bool setTimes(const QByteArray &name, qint64 atime, qint64 mtime) const
    {
        struct timeval tv[2] = {{time_t(atime), 0}, {time_t(mtime), 0}};
        return ::utimes((bytes() + name).constData(), tv) == 0;
    }
    // Sets user.DOSATTRIB; false where the file system has no user attributes.
    bool setDosAttributes(const QByteArray &name, const QByteArray &value) const
    {
        return ::setxattr((bytes() + name).constData(), "user.DOSATTRIB", value.constData(), size_t(value.size()), 0) == 0;
    }

private:
    static void removeTree(const QByteArray &dirPath)
    {
        ::chmod(dirPath.constData(), 0755);
        DIR *dir = ::opendir(dirPath.constData());
        if (!dir)
            return;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray full = dirPath + (dirPath.endsWith('/') ? "" : "/") + name;
            struct stat st;
            if (::lstat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(full);
            else
                ::unlink(full.constData());
        }
        ::closedir(dir);
        ::rmdir(dirPath.constData());
    }

    QTemporaryDir m_dir;
};

// Creates `depth` nested directories named `component` under `base`, and the
// file "deep.txt" in the innermost; returns the innermost directory's path.
// The chain is made relative to open descriptors, as its path is too long for
// one call. `cleanup` removes it again.
inline QByteArray makeDeepDirectory(const QByteArray &base, const QByteArray &component, int depth,
                             std::function<void()> &cleanup)
{
    QList<int> fds{::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    QByteArray path = base;
    for (int i = 0; i < depth && fds.last() >= 0; ++i) {
        if (::mkdirat(fds.last(), component.constData(), 0755) != 0)
            break;
        fds.append(::openat(fds.last(), component.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        path += '/' + component;
    }
    const int fileFd = ::openat(fds.last(), "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fileFd >= 0) {
        (void)::write(fileFd, "deep", 4);
        ::close(fileFd);
    }
    cleanup = [fds, component] {
        ::unlinkat(fds.last(), "deep.txt", 0);
        for (qsizetype i = fds.size() - 1; i > 0; --i)
            ::unlinkat(fds.at(i - 1), component.constData(), AT_REMOVEDIR);
        for (const int fd : fds)
            ::close(fd);
    };
    return fds.size() == depth + 1 && fds.last() >= 0 ? path : QByteArray();
}

// While it lives, the calling thread meets the permission checks of the file
// system even as root. Root passes them through two capabilities, which this
// takes out of the thread's effective set and puts back at the end (they stay
// permitted, so they can come back). Capabilities belong to a thread: other
// threads keep theirs, and a thread started meanwhile starts without them.
// Does nothing for another user, who meets the checks anyway.
class PermissionChecksForRoot
{
public:
    PermissionChecksForRoot()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionChecksForRoot()
    {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionChecksForRoot(const PermissionChecksForRoot &) = delete;
    PermissionChecksForRoot &operator=(const PermissionChecksForRoot &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

// Whether the entry `path` can be described, as a listing describes it.
inline bool canDescribe(const QByteArray &path)
{
    struct statx st;
    return ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0;
}
