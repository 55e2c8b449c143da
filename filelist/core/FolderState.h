#pragma once

#include <QtGlobal>

namespace platform {

// Where the reading of one listed folder stands, as a list shows it to the
// user (a status line, a model's status).
enum class FolderState {
    Reading,      // entries are being read; `count` tells how many so far
    Listed,       // read to its end; `count` entries
    NotAnswering, // a call on the folder has had no answer for a while (a dead share)
    Gone,         // the folder was removed (or moved away) after it was listed
    NotReadable,  // it could not be opened; `error` says why
};

struct FolderStatus
{
    FolderState state = FolderState::Reading;
    qsizetype count = 0; // entries read so far (Reading) or listed
    int error = 0;       // errno for NotReadable (ENOENT, EACCES, ENOTDIR, ...)

    friend bool operator==(const FolderStatus &, const FolderStatus &) = default;
};

} // namespace platform
