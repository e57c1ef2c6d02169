/*
 * Holds the parts of Platform that are pure text: joining, absolute-path tests, error descriptions
 * and registry string encoding. It also holds the process-wide choice of platform.
 * resolve_full_path cuts a path into a root and its parts with split_absolute and add_parts, picks
 * the root by Windows or POSIX rules, and rejoins the parts with one separator.
 */
#include "core/platform/platform.h"

#include <vector>

#include "core/text/utf.h"

namespace tarnix::platform {
namespace {
Platform* g_current = nullptr;

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:" at the start.
bool has_drive(std::string_view p) { return p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':'; }

// Setting bit 0x20 folds ASCII capitals to lower case; callers pass only letters that has_drive
// has checked.
bool same_drive_letter(char a, char b) { return (a | 0x20) == (b | 0x20); }

// A path cut into its root (kept as written, with uniform separators) and
// the parts below it.
struct Split {
  std::string root;
  std::vector<std::string_view> parts;
};

// Empty parts (doubled separators) and "." are dropped, and ".." removes the last part but never
// goes above the root: "a/./b//../c" gives [a, c]. The parts are views into `rest`, which must
// outlive them.
void add_parts(std::string_view rest, std::vector<std::string_view>& parts) {
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = i;
    while (j < rest.size() && !is_sep(rest[j])) ++j;
    const std::string_view part = rest.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
}

// Splits an absolute path. `\\server\share` is a root of its own that ".."
// cannot leave.
Split split_absolute(std::string_view p, char sep) {
  Split s;
  // The first two components after two leading separators form the root: "//srv/share/x/../y" with
  // '\\' gives root "\\\\srv\\share" and parts [y].
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    std::vector<std::string_view> head;
    std::size_t i = 2;
    for (int n = 0; n < 2 && i <= p.size(); ++n) {
      std::size_t j = i;
      while (j < p.size() && !is_sep(p[j])) ++j;
      head.push_back(p.substr(i, j - i));
      i = j + 1;
    }
    s.root = std::string(2, sep);
    for (std::size_t k = 0; k < head.size(); ++k) {
      if (k > 0) s.root += sep;
      s.root += head[k];
    }
    if (i < p.size()) add_parts(p.substr(i), s.parts);
    return s;
  }
  if (has_drive(p)) {
    // The drive root is "X:" plus the separator, so "C:/a" gives root "C:\\" and parts [a].
    s.root = std::string(p.substr(0, 2)) + sep;
    add_parts(p.substr(2), s.parts);
    return s;
  }
  s.root = std::string(1, sep);
  add_parts(p, s.parts);
  return s;
}

}  // namespace

std::string Platform::join(std::string_view base, std::string_view component) const {
  std::string out;
  out.reserve(base.size() + 1 + component.size());
  out.append(base);
  // A separator is added only between a non-empty base and a component; an empty base gives the
  // component alone.
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out.push_back(separator());
  out.append(component);
  return out;
}

std::string os_error_description(std::string_view message, std::uint32_t code) {
  std::string out(message);
  out += " (os error ";
  out += std::to_string(code);
  out += ')';
  return out;
}

std::string reg_string_data(std::u16string_view units) {
  // The buffer is zero-filled with one extra unit, whose two zero bytes are the NUL terminator;
  // each unit is stored low byte first. Example: u"A" becomes bytes 41 00 00 00.
  std::string bytes((units.size() + 1) * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

std::u16string reg_string_units(std::string_view data) {
  std::u16string units = text::utf16le_units(data);
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return units;
}

bool Platform::is_absolute(std::string_view path) const {
  if (path.size() >= 3 && has_drive(path) && is_sep(path[2])) return true;
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) return true;
  return separator() == '/' && !path.empty() && is_sep(path[0]);
}

std::string resolve_full_path(std::string_view current_folder, std::string_view path, char separator) {
  const bool windows = separator == '\\';
  Split s;
  if ((path.size() >= 3 && has_drive(path) && is_sep(path[2])) ||
      (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) || (!windows && !path.empty() && is_sep(path[0]))) {
    s = split_absolute(path, separator);
  } else if (windows && !path.empty() && is_sep(path[0])) {
    // On the current folder's drive.
    s = split_absolute(current_folder, separator);
    s.parts.clear();
    add_parts(path, s.parts);
  } else if (windows && has_drive(path) &&
             !(has_drive(current_folder) && same_drive_letter(path[0], current_folder[0]))) {
    // Relative to another drive: from its root.
    s = split_absolute(std::string(path.substr(0, 2)) + separator, separator);
    add_parts(path.substr(2), s.parts);
  } else {
    s = split_absolute(current_folder, separator);
    add_parts(windows && has_drive(path) ? path.substr(2) : path, s.parts);
  }
  std::string out = s.root;
  for (std::size_t i = 0; i < s.parts.size(); ++i) {
    // A separator goes before the first part only when the root does not end in one, as with a
    // share root; between parts it always goes. With no parts the root stands alone, such as
    // "C:\\".
    if (i > 0 || (!out.empty() && out.back() != separator)) out += separator;
    out += s.parts[i];
  }
  return out;
}

// Without an installed platform, the native one is used.
Platform& current() { return g_current ? *g_current : native(); }

void set_current(Platform* p) { g_current = p; }

}  // namespace tarnix::platform
