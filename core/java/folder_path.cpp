/*
 * Checks and normalizes JDK folder paths before they are stored or written into JAVA_HOME and
 * Path, and derives bin folders and comparison keys from them. storable_folder handles a newly
 * chosen folder: control characters are refused first, then the platform forms the full path,
 * trailing separators are dropped and the result is checked against Path's special characters.
 * check_switchable_folder is the lighter check for stored folders, needing only an absolute path
 * and the same special-character rule.
 */
#include "core/java/folder_path.h"

#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/controls.h"
#include "core/text/split.h"

namespace tarnix {

Result<void> refuse_control_characters(std::string_view path) {
  if (auto c = text::first_control(path)) {
    return unexpected(CoreError::invalid_jdk_path("Folder contains the control character " + text::code_point_name(*c) +
                                                  ", which Path cannot hold: " + text::visible_controls(path)));
  }
  return {};
}

Result<void> refuse_path_specials(std::string_view path) {
  if (auto ok = refuse_control_characters(path); !ok) return ok;
  if (path.find(';') != std::string_view::npos) {
    return unexpected(
        CoreError::invalid_jdk_path("Folder contains ';', which separates Path entries: " + std::string(path)));
  }
  if (path.find('%') != std::string_view::npos) {
    return unexpected(CoreError::invalid_jdk_path(
        "Folder contains '%', which Windows expands in Path as a variable reference: " + std::string(path)));
  }
  return {};
}

Result<std::string> storable_folder(std::string_view path) {
  // Before the system sees the path: it would read a NUL as the path's end.
  if (auto ok = refuse_control_characters(path); !ok) return pass_error(ok);
  auto full = platform::current().full_path(path);
  if (!full) {
    return unexpected(CoreError::invalid_jdk_path("Cannot form the full path of: " + std::string(path) + " (" +
                                                  full.error().description + ")"));
  }
  std::string folder(text::trim_trailing_separators(*full));
  // Checked again on the full path because ';' or '%' can come from the part the platform added,
  // for instance a current folder joined to a relative name.
  if (auto ok = refuse_path_specials(folder); !ok) return pass_error(ok);
  return folder;
}

Result<void> check_switchable_folder(std::string_view path) {
  if (!platform::current().is_absolute(path)) {
    return unexpected(CoreError::invalid_jdk_path("Path is not absolute: " + std::string(path)));
  }
  return refuse_path_specials(path);
}

std::string bin_folder_of(std::string_view jdk) { return std::string(text::trim_trailing_separators(jdk)) + "\\bin"; }

std::string folder_key(std::string_view path) {
  // For example "C:/Java/JDK17" and "c:\java\jdk17" both become "c:\java\jdk17".
  std::string key = text::to_lower(path);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

}  // namespace tarnix
