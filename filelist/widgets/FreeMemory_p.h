#pragma once

// Internal to the widgets' part: the process-wide switch is
// TFileListView::SetReleaseFreeMemory().

namespace platform {

// Hands the heap's free pages back to the system.
//
// A large listing frees as much memory as it keeps: the last listing's rows,
// the sort's scratch, the attribute memo of the last listing. The C library
// keeps most of it for later allocations and, once it has freed one large
// block, serves the next large ones from the heap too, so after a few
// re-reads a list of 100,000 rows held some 100 bytes a row of free memory
// beside its own. Called at the end of a large listing: it takes about a
// millisecond per 100,000 rows. Does nothing where the C library cannot.
// With glibc the first call also fixes the size from which a block gets a
// mapping of its own (mallopt M_MMAP_THRESHOLD) at glibc's default, which
// glibc would otherwise raise as large blocks are freed.
void releaseFreeMemory();

// Whether releaseFreeMemory() does anything: on by default. A program that
// manages its heap itself (or measures it) turns it off; it holds for the
// whole process, from the next call on.
void setFreeMemoryRelease(bool enabled);
bool freeMemoryRelease();

} // namespace platform
