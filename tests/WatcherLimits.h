#pragma once

#include "filelist/core/DirectoryWatcher_p.h"

// Makes the kernel's limits small for the watchers made while it lives (a
// queue of `queueLimit` notices; watches refused), and undoes it.
struct WatcherLimits
{
    WatcherLimits(int queueLimit, bool refused)
    {
        platform::detail::setWatcherQueueLimit(queueLimit);
        platform::detail::setWatchesRefused(refused);
    }
    ~WatcherLimits()
    {
        platform::detail::setWatcherQueueLimit(0);
        platform::detail::setWatchesRefused(false);
    }
    WatcherLimits(const WatcherLimits &) = delete;
    WatcherLimits &operator=(const WatcherLimits &) = delete;
};
