// UTF-8 and the system's UTF-16 text, for the Win32 host.
#pragma once

#include <string>
#include <string_view>

#include "core/text/utf.h"

namespace tarnix::host::win32 {

inline std::wstring wide(std::string_view text) {
  std::u16string units = text::utf8_to_utf16_lossy(text);
  return std::wstring(units.begin(), units.end());
}

inline std::string narrow(std::wstring_view text) {
  return text::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace tarnix::host::win32
