#pragma once

// The time on the steady clock in milliseconds, for the listing core's
// timeouts and intervals on any thread (QElapsedTimer needs an object per
// measurement; these are compared across threads as plain numbers).

#include <QtGlobal>

#include <chrono>

namespace platform::detail {

inline qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace platform::detail
