#pragma once

// What kind of file system a directory lives on, and whether calls made on
// it waited for something (a network, a user-space daemon, a disk) rather
// than for the processor. The listing core takes many calls at once on a
// file system whose calls wait; a folder on one that gives no notices of
// changes made elsewhere is checked again now and then. Not part of the
// library's interface.

#include <QtGlobal>

namespace platform::detail {

// True for the `f_type` of statfs() of file systems whose calls go to
// another machine or to a daemon in user space: FUSE (sshfs, rclone, gvfs
// ...), NFS, SMB/CIFS, 9p, Ceph, AFS and the like. Their calls take
// milliseconds, and the kernel hears only of the changes made through this
// machine.
bool isRemoteFileSystem(long type);

// The same for the file system of the open file or directory `fd`; false
// where fstatfs() fails.
bool isOnRemoteFileSystem(int fd);

// The cost of a run of calls made by one thread: its time on the clock, its
// time on the processor and how often it went to sleep waiting for
// something (voluntary context switches).
struct CallCost
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    long waits = 0;
};

// Measures the calls the current thread makes from construction to cost().
class CallClock
{
public:
    CallClock();
    CallCost cost() const;

private:
    CallCost m_start;
};

// Whether `calls` calls that cost `cost` waited on their file system for
// longer than `slowNs` each: the time off the processor, not the time on the
// clock, and with the thread asleep for most of the calls. A thread that was
// only preempted on a busy machine was runnable throughout (no voluntary
// switch) and does not count, nor does a lock taken briefly.
bool callsWaited(const CallCost &cost, int calls, qint64 slowNs);

// Tells a slow file system from the runs of calls a listing has ended, one
// after another: two runs in a row that waited (callsWaited). One alone may
// have waited for another thread rather than for the file system: for the
// lock of a table that thread fills on first use, or for the memory map
// while a thread maps its heap.
class SlowCallsVerdict
{
public:
    // Counts a run that ended; true once the file system is found slow.
    bool runEnded(bool waited)
    {
        m_slow = m_slow || (waited && m_lastWaited);
        m_lastWaited = waited;
        return m_slow;
    }

private:
    bool m_lastWaited = false;
    bool m_slow = false;
};

} // namespace platform::detail
