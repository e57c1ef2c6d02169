/*
 * Converts the raw process arguments into Arg values of UTF-8 text plus a validity flag, keeping
 * one entry per argument in the same order.
 */
#include "cli/arguments.h"

#include "core/text/utf.h"

namespace tarnix::cli {
std::vector<Arg> arguments_from_utf16(const std::vector<std::u16string>& args) {
  std::vector<Arg> out;
  out.reserve(args.size());
  for (const auto& a : args) out.push_back({text::utf16_to_utf8(a), text::is_valid_utf16(a)});
  return out;
}

std::vector<Arg> arguments_from_bytes(const std::vector<std::string>& args) {
  std::vector<Arg> out;
  out.reserve(args.size());
  for (const auto& a : args) {
    const bool valid = text::is_valid_utf8(a);
    // Invalid bytes go through `utf8_lossy`, so the stored text is always UTF-8 while the flag
    // records that the input was not.
    out.push_back({valid ? a : text::utf8_lossy(a), valid});
  }
  return out;
}

}  // namespace tarnix::cli
