// What the opener facility may hand to the system's default handler: an
// address of four kinds, or a local folder or file that opening cannot turn
// into running a program. Shared by every host.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/expected.h"

namespace tarnix::host {

enum class OpenerTarget { Address, Folder, File };

// Whether a local path is a folder, as the file system answers; none when it
// does not exist.
using FolderQuery = std::function<std::optional<bool>(std::string_view path)>;

// The opener's whole rule. `target` is allowed when it is
//  - an address beginning with "mailto:", "tel:", "http://" or "https://",
//    followed by a word character (a letter or digit of any script, or '_')
//    and at least one more character; or
//  - an absolute local path: a drive path ("C:\..." or "C:/...", either
//    separator anywhere) or, where the system's separator is '/', a path
//    that starts with one. Never a share or device path ("\\server\...",
//    "\\?\...", "//server/..."), an alternate data stream (a ':' after the
//    drive), or a path with a component that ends in a dot or a space (the
//    system drops those, so another file would open). The file system is
//    asked only for such a path: it must exist, and when it is not a folder,
//    its type must not be one that runs (a program, script or shortcut, or a
//    type listed in `pathext`, the PATHEXT variable's value). A folder opens
//    as a folder whatever its name ends with.
// Text with a NUL character is refused: the system would see another path.
// The refusal is the error text that the page receives.
Expected<OpenerTarget, std::string> check_open_target(std::string_view target, const FolderQuery& is_folder,
                                                      std::string_view pathext);

// The same rule over this machine: the file system through the platform, and
// the process's own PATHEXT.
Expected<OpenerTarget, std::string> check_open_target(std::string_view target);

// What the opener's `open` command was asked, read from its arguments: a
// string `path` that the rule above allows, and no named program (`with`
// absent or null). Every host's opener reads its requests with it.
struct OpenRequest {
  std::string target;
  OpenerTarget kind;
};
Expected<OpenRequest, std::string> read_open_request(const nlohmann::json& args);

// Whether a file of this name runs when it is opened: its type (the text
// from its last '.', compared without letter case) is a program, script or
// shortcut type, or one listed in `pathext` (';'-separated, as PATHEXT).
bool runs_when_opened(std::string_view file_name, std::string_view pathext);

}  // namespace tarnix::host
