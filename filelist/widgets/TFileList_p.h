#pragma once

// Settings of TFileList's re-read that only the tests change. Not part of
// the library's interface.

#include <QtGlobal>

namespace platform::detail {

// How long a re-read runs before the views first hear of its rows (150 ms
// unless changed). A test sets it far out to see the rows shown exactly once,
// at the end, however slow the machine is.
void setFirstRowsShownAfter(qint64 ms);

} // namespace platform::detail
