#include "cli/arguments.h"

#include "core/text.h"

namespace tarnix::cli {
namespace {

bool valid_utf16(const std::u16string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<Arg> arguments_from_utf16(const std::vector<std::u16string>& args) {
  std::vector<Arg> out;
  out.reserve(args.size());
  for (const auto& a : args) out.push_back({text::utf16_to_utf8(a), valid_utf16(a)});
  return out;
}

std::vector<Arg> arguments_from_bytes(const std::vector<std::string>& args) {
  std::vector<Arg> out;
  out.reserve(args.size());
  for (const auto& a : args) {
    const bool valid = text::is_valid_utf8(a);
    out.push_back({valid ? a : text::utf8_lossy(a), valid});
  }
  return out;
}

}  // namespace tarnix::cli
