// What the opener facility may hand to the system's default handler: an
// address of four kinds, or a local folder or document that opening cannot
// turn into running a program. Shared by every host; each host says what a
// path names on its system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/expected.h"

namespace tarnix::host {

enum class OpenerTarget { Address, Folder, File };

// What a local path names, its last component taken as it is: a link there
// is a link, and only its end tells whether it leads to a folder.
enum class PathKind {
  Folder,
  File,        // a regular file
  FolderLink,  // a link whose end, every link on the way followed, is a folder
  Link,        // any other link: to a file, a device or nothing; on Windows any other reparse point
  Other,       // a device, a FIFO, a socket
};

struct PathFacts {
  PathKind kind = PathKind::Other;
  bool executable = false;  // a file that may run as a program (Linux: any execute permission)
  std::string folder{};     // a FolderLink's end: the folder's full path, with no link in it
};

// What the system says a local path names, without following a link in its
// last component (but for a link, where it leads); none when it does not
// exist or cannot be looked at. Each host gives its own.
using PathQuery = std::function<std::optional<PathFacts>(std::string_view path)>;

// What the opener hands to the system's default handler.
struct OpenRequest {
  std::string target;  // as it was asked for; the replies name it
  OpenerTarget kind;
  std::string opened;  // what the handler gets: the target, or for a link to a folder the folder
};

// The opener's whole rule. `target` is allowed when it is
//  - an address beginning with "mailto:", "tel:", "http://" or "https://",
//    followed by a word character (a letter or digit of any script, or '_')
//    and at least one more character; or
//  - an absolute local path: a drive path ("C:\..." or "C:/...", either
//    separator anywhere) or, where the system's separator is '/', a path
//    that starts with one. Never a share or device path ("\\server\...",
//    "\\?\...", "//server/..."), an alternate data stream (a ':' after the
//    drive), or a path with a component that ends in a dot or a space (the
//    system drops those, so another file would open). `look_at` is asked only
//    for such a path (without its trailing separators), once: it must name
//    an existing folder, which opens as a folder whatever its name ends with,
//    a link whose end is a folder, which opens as that folder, or a regular
//    file of a document type (see is_document_type) that is not executable.
//    Any other link (a document is never opened through one), a device and
//    any other file are refused.
// Text with a NUL character is refused: the system would see another path.
// The refusal is the error text that the page receives.
Expected<OpenRequest, std::string> check_open_target(std::string_view target, const PathQuery& look_at);

// What the opener's `open` command was asked, read from its arguments: a
// string `path` that the rule above allows, and no named program (`with`
// absent or null). Every host's opener reads its requests with it.
Expected<OpenRequest, std::string> read_open_request(const nlohmann::json& args, const PathQuery& look_at);

// Whether a file of this name is a document whose viewers run nothing: its
// type (the text from its last '.', compared without letter case) is one of
// ".json", ".txt", ".log" and ".md".
bool is_document_type(std::string_view file_name);

}  // namespace tarnix::host
