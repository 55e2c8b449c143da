#pragma once

#include "FileListExport.h"
#include "FileListTypes.h"

// Does an entry with the attribute word `Attributes` pass the filter `Types`?
// Each of the read-only, hidden, system, archive and temporary bits that the
// entry has needs its member in `Types`; ftAll lets everything pass.
FILELIST_EXPORT bool MatchAttributes(quint32 Attributes, TFileTypes Types);
