#pragma once

// Test hooks of DirectoryWatcher: they make the kernel's limits small for the
// watchers made afterwards, without touching the system's own settings.

namespace platform::detail {

// The number of notices a watcher made from now on lets pile up unread
// before it takes its queue as overflowed, as the kernel does past
// /proc/sys/fs/inotify/max_queued_events. 0 gives the kernel's own limit.
void setWatcherQueueLimit(int notices);

// Watches added from now on are refused with ENOSPC, as when the user's
// max_user_watches is used up (false: as the kernel decides).
void setWatchesRefused(bool refused);

} // namespace platform::detail
