#include "FileSystemKind_p.h"

#include <ctime>

#include <sys/resource.h>
#include <sys/statfs.h>

namespace platform::detail {

bool isRemoteFileSystem(long type)
{
    switch (static_cast<unsigned long>(type)) {
    case 0x65735546: // FUSE (sshfs, rclone, s3fs, gvfs, virtiofs ...)
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFE534D42: // SMB2
    case 0xFF534D42: // CIFS
    case 0x01021997: // 9p
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
    case 0x01161970: // GFS2
    case 0x7461636F: // OCFS2
    case 0x0BD00BD0: // Lustre
    case 0x19830326: // OrangeFS
        return true;
    default:
        return false;
    }
}

bool isOnRemoteFileSystem(int fd)
{
    struct statfs about;
    return ::fstatfs(fd, &about) == 0 && isRemoteFileSystem(long(about.f_type));
}

namespace {

qint64 clockNs(clockid_t clock)
{
    struct timespec now;
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 toNs(const struct timeval &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_usec) * 1'000;
}

CallCost now()
{
    // One system call: the thread's processor time comes with its count of
    // switches (user and system time add up to the scheduler's exact
    // figure, given to the microsecond), and the clock is read without one.
    CallCost cost;
    cost.wallNs = clockNs(CLOCK_MONOTONIC);
    struct rusage usage;
    if (::getrusage(RUSAGE_THREAD, &usage) == 0) {
        cost.cpuNs = toNs(usage.ru_utime) + toNs(usage.ru_stime);
        cost.waits = usage.ru_nvcsw;
    } else {
        cost.cpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID);
    }
    return cost;
}

} // namespace

CallClock::CallClock()
    : m_start(now())
{
}

CallCost CallClock::cost() const
{
    const CallCost end = now();
    return {end.wallNs - m_start.wallNs, end.cpuNs - m_start.cpuNs, end.waits - m_start.waits};
}

bool callsWaited(const CallCost &cost, int calls, qint64 slowNs)
{
    if (calls <= 0)
        return false;
    const qint64 offCpuNs = cost.wallNs - cost.cpuNs;
    return offCpuNs > slowNs * calls && cost.waits * 2 >= calls;
}

} // namespace platform::detail
