#pragma once

#include "filelist/core/PlatformExport.h"

#include <functional>

namespace platform {

// The system's default beep. Tests replace it through setBeepHandler() to
// observe beeps without sound; an empty handler restores the real beep.
PLATFORM_EXPORT void beep();
PLATFORM_EXPORT void setBeepHandler(std::function<void()> handler);

} // namespace platform
