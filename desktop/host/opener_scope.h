// What the opener facility may hand to the system's default handler.
#pragma once

#include <string_view>

namespace tarnix::host {

// An absolute local path (a folder or a file), or an address beginning with
// "mailto:", "tel:", "http://" or "https://" followed by a word character
// (letter, digit or underscore) and at least one more character. Text with a
// NUL character is refused: the system would see a different path.
bool opener_scope_allows(std::string_view target);

// True when the target is an address rather than a local path.
bool opener_target_is_address(std::string_view target);

}  // namespace tarnix::host
