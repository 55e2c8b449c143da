#pragma once

// What the calling thread's time was spent on, for the benchmarks that split
// an event-loop gap into the GUI thread's own work and the scheduler's.

#include <cstdio>

#include <time.h>
#include <unistd.h>

// The calling thread's processor time so far, in ms.
inline double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time the calling thread has waited on a run queue so far (ready to
// run, another thread on its processor), in ms, from the kernel's schedstat
// read through `fd` (/proc/thread-self/schedstat, opened by that thread);
// -1 where the kernel does not keep it.
inline double runQueueWaitMs(int fd)
{
    char text[128];
    const ssize_t length = fd >= 0 ? ::pread(fd, text, sizeof text - 1, 0) : -1;
    if (length <= 0)
        return -1;
    text[length] = 0;
    unsigned long long onProcessor = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &onProcessor, &waiting) != 2)
        return -1;
    return double(waiting) / 1e6;
}
