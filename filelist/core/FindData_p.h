#pragma once

// Shared by describePath() and DirectoryEnumerator: how one directory entry is
// described, and how a directory of any path length is opened. Not part of the
// platform layer's interface.

#include "FindData.h"

#include <QByteArray>

struct statx;

namespace platform::detail {

// Whether to look for the DOS attribute word kept in the extended attribute
// "user.DOSATTRIB". Skipped where the file system has no user attributes.
enum class DosAttributeLookup { Skip, Read };

class DosAttributeMemo;

// Reads the attribute word from a value of "user.DOSATTRIB": "0x" (or "0X")
// and one to eight hex digits, ended by the value's end or by anything that
// is not a hex digit (Samba follows the text with a NUL and a binary record).
// False, leaving `word` untouched, for any other value.
bool parseDosAttributes(const char *value, qsizetype length, quint32 &word);

// The entries every directory but the root lists for itself and its parent.
inline bool isDotOrDotDot(QByteArrayView name)
{
    return name == "." || name == "..";
}

// Describes the entry `name` (exact bytes, no "/") of the directory open as
// `dirFd` (or AT_FDCWD, `name` then being any path) into `out`, with `entryName`
// as the record's name. Returns false, leaving `out` untouched, when the entry
// cannot be found (for instance because it vanished since it was listed).
// `memo`, where given, supplies DOS attribute words known from the last
// listing of the directory and learns the ones read now.
bool describeAt(int dirFd, const char *name, QByteArrayView entryName, DosAttributeLookup lookup,
                FindData &out, DosAttributeMemo *memo = nullptr);
// The same without the names: `out.name` and `out.shortName` are left as
// they are, for a caller that keeps the names elsewhere (DirectoryLister
// shares one block of names between the records of a batch).
bool describeEntryAt(int dirFd, const char *name, QByteArrayView entryName, DosAttributeLookup lookup,
                     FindData &out, DosAttributeMemo *memo = nullptr);

// What an opened directory is for: reading its entries, or only naming
// entries relative to it (which needs no read permission).
enum class DirectoryAccess { List, Lookup };

// Opens the directory `path` (O_DIRECTORY | O_CLOEXEC, and O_RDONLY to list
// it or O_PATH to look names up in it); a path too long for one open() is
// walked down one component at a time. -1 on failure, with errno set.
int openDirectory(const QByteArray &path, DirectoryAccess access = DirectoryAccess::List);

// True when the open directory `dirFd`, described by `self` (STATX_INO), is
// the root: the one directory that is its own parent. Decided by identity,
// not by the text of its path, so that "//" or a link to "/" count too.
bool isRootDirectory(int dirFd, const struct statx &self);

// True when the file system of the open directory `dirFd` can hold user
// extended attributes, so that looking for "user.DOSATTRIB" may find one.
bool supportsDosAttributes(int dirFd);

} // namespace platform::detail
