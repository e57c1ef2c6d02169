// The content type of a served page file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix::host {

// The type that the content's signature names, if any (plain text names none).
std::optional<std::string> type_from_signature(std::string_view content);

// The type that the path's extension gives; "application/octet-stream" for a
// path without an extension or with one this host does not know.
std::string type_from_extension(std::string_view path);

// The signature's type where it names one, else the extension's.
std::string content_type_for(std::string_view requested_path, std::string_view content);

}  // namespace tarnix::host
