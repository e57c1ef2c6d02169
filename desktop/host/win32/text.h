// UTF-8 and the system's UTF-16 text, for the Win32 host: the platform's
// conversions under the host's names.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/win32/win32_platform.h"

namespace tarnix::host::win32 {

inline std::wstring wide(std::string_view text) { return platform::to_wide(text); }

inline std::string narrow(std::wstring_view text) { return platform::from_wide(text); }

}  // namespace tarnix::host::win32
