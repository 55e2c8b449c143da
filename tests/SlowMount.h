#pragma once

// A folder mounted through slowfs (tests/slowfs), the slow pass-through file
// system: every stat, directory read, file read, link and extended attribute
// of the mount waits the given delay first, and hang() holds every such call
// until resume(). Tests use it to put a slow or dead network mount in front
// of the code under test.
//
//   SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
//   SLOWMOUNT_OR_SKIP(mount);
//   mount.hang();       // from now on every call on the mount waits
//   ...
//   mount.resume();
//
// The mount is undone lazily (like "fusermount3 -u -z") when the fixture goes,
// hung or not, and the daemon is ended, which fails every call still held,
// so no thread of the test stays stuck. A test where the daemon is not built
// (no libfuse3-dev) or cannot mount (no /dev/fuse) skips with the reason.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef BROVIA_SLOWFS
#define BROVIA_SLOWFS ""
#endif

class SlowMount
{
public:
    // Mounts `source` on `mountPoint` (an existing empty directory) with
    // `delayMs` before every call; `options` go to the mount as "-o" options
    // (for one, "subtype=sshfs" makes it a network share as the mount table
    // shows it, "unknown_types" gives directory entries no type).
    SlowMount(const QString &source, const QString &mountPoint, int delayMs, const QStringList &options = {})
        : m_mountPoint(withSlash(mountPoint))
    {
        const QString program = QStringLiteral(BROVIA_SLOWFS);
        if (program.isEmpty()) {
            m_unavailable = QStringLiteral("slowfs is not built here (libfuse3-dev was not found)");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_unavailable = QStringLiteral("no usable /dev/fuse here, so nothing can be mounted through slowfs");
            return;
        }
        QStringList arguments{source, m_mountPoint, QStringLiteral("-f"), QStringLiteral("-o"),
                              QStringLiteral("delay=%1").arg(delayMs)};
        for (const QString &option : options)
            arguments << QStringLiteral("-o") << option;
        // The daemon goes with the test, even when the test crashes.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(program, arguments, QIODevice::ReadOnly);
        if (!m_daemon.waitForStarted(30000)) {
            m_unavailable = QStringLiteral("slowfs did not start: %1").arg(m_daemon.errorString());
            return;
        }
        // The daemon says "ready" once the mount is made.
        QByteArray said;
        while (!said.contains("ready\n") && m_daemon.state() == QProcess::Running) {
            m_daemon.waitForReadyRead(30000);
            said += m_daemon.readAllStandardOutput();
        }
        if (!said.contains("ready\n")) {
            m_daemon.waitForFinished(30000);
            m_unavailable = QStringLiteral("slowfs could not mount %1 on %2: %3")
                                .arg(source, m_mountPoint,
                                     QString::fromLocal8Bit(m_daemon.readAllStandardError()).trimmed());
            return;
        }
        m_mounted = true;
    }

    ~SlowMount() { unmount(); }

    SlowMount(const SlowMount &) = delete;
    SlowMount &operator=(const SlowMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the mount could not be made; empty once it is.
    QString unavailable() const { return m_unavailable; }

    // The mount point, ending in "/".
    QString path() const { return m_mountPoint; }
    QByteArray bytes() const { return QFile::encodeName(m_mountPoint); }

    // The delay of every call from now on. Each returns once the daemon has
    // made the change.
    bool setDelay(int delayMs) { return control(QByteArrayLiteral("delay ") + QByteArray::number(delayMs)); }
    // Every call on the mount from now on waits until resume().
    bool hang() { return control("hang"); }
    bool resume() { return control("resume"); }

    // The calls the daemon is holding for a hang right now; -1 when the
    // mount does not answer its control file.
    int heldCalls() const
    {
        const QByteArray text = readControl();
        const int at = text.indexOf("waiting=");
        return at < 0 ? -1 : text.mid(at + 8).split(' ').value(0).trimmed().toInt();
    }
    // The held calls that this process made. The mount is seen by every
    // program of the machine: one that looks at every mount point (df, a
    // desktop's volume monitor, another test walking the temporary folder)
    // is held too, and is no call of the test's. -1 as above.
    int heldCallsOfThisProcess() const
    {
        const QByteArray text = readControl();
        const int at = text.indexOf(" from=");
        if (at < 0)
            return -1;
        const QByteArray own = QByteArray::number(qint64(::getpid()));
        int count = 0;
        for (const QByteArray &process : text.mid(at + 6).trimmed().split(','))
            count += process == own ? 1 : 0;
        return count;
    }

    // Undoes the mount lazily, the way "fusermount3 -u -z" does (it is used
    // where it is installed), and ends the daemon: calls still held fail. True
    // when the mount is gone from the mount table.
    bool unmount()
    {
        if (!m_mounted)
            return true;
        m_mounted = false;
        const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        bool detached = false;
        if (!fusermount.isEmpty()) {
            QProcess command;
            command.start(fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
            detached = command.waitForFinished(30000) && command.exitStatus() == QProcess::NormalExit
                && command.exitCode() == 0;
            if (!detached && command.state() != QProcess::NotRunning)
                command.kill();
        }
        if (!detached)
            detached = ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH) == 0;
        m_daemon.kill();
        m_daemon.waitForFinished(30000);
        return detached && !isMountPoint(m_mountPoint);
    }

    // Whether `path` (with or without a final "/") is a mount point now, by
    // the mount table alone: nothing on the mount is asked.
    static bool isMountPoint(const QString &path)
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        QString wanted = path;
        while (wanted.size() > 1 && wanted.endsWith(QLatin1Char('/')))
            wanted.chop(1);
        // The table writes space, tab, newline and backslash as octal escapes.
        QByteArray escaped;
        for (const char c : QFile::encodeName(wanted)) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
                escaped += '\\' + QByteArray::number(int(uchar(c)), 8).rightJustified(3, '0');
            else
                escaped += c;
        }
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4 && fields[4] == escaped)
                return true;
        }
        return false;
    }

private:
    static QString withSlash(const QString &path)
    {
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    }

    QByteArray controlPath() const { return bytes() + ".slowfs-control"; }

    // Written without O_CREAT: creating would take the root's lock, which a
    // held directory read of the root keeps.
    bool control(const QByteArray &command) const
    {
        if (!m_mounted)
            return false;
        const int fd = ::open(controlPath().constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const QByteArray line = command + '\n';
        const bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size();
        ::close(fd);
        return ok;
    }

    QByteArray readControl() const
    {
        if (!m_mounted)
            return {};
        const int fd = ::open(controlPath().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        char buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        return count > 0 ? QByteArray(buffer, int(count)) : QByteArray();
    }

    QString m_mountPoint;
    QString m_unavailable;
    QProcess m_daemon;
    bool m_mounted = false;
};

// Skips the current test function where the mount could not be made.
#define SLOWMOUNT_OR_SKIP(mount)                                                                                \
    do {                                                                                                       \
        if (!(mount).isMounted())                                                                              \
            QSKIP(qPrintable((mount).unavailable()));                                                          \
    } while (false)
