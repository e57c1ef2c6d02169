/*
 * Picks a served file's content type. The leading bytes are matched against known signatures
 * first, then sniffed for an HTML opening tag, and only when neither names a type does the
 * requested path's extension decide, with octet-stream as the fallback. Signatures match by exact
 * prefix, and letter case is folded only for HTML tags and extensions.
 */
#include "desktop/host/content_type.h"

#include <array>
#include <utility>

#include "core/text/case.h"
#include "core/text/split.h"

namespace tarnix::host {
namespace {

bool starts_with_bytes(std::string_view content, std::string_view prefix) {
  // substr clamps to the content's length, so content shorter than the prefix compares unequal
  // instead of throwing.
  return content.substr(0, prefix.size()) == prefix;
}

// An HTML document: after leading white space, one of the usual opening tags
// followed by a blank or ">" (letter case ignored).
bool looks_like_html(std::string_view content) {
  std::size_t i = 0;
  while (i < content.size() &&
         (content[i] == ' ' || content[i] == '\t' || content[i] == '\n' || content[i] == '\r' || content[i] == '\f')) {
    ++i;
  }
  // Sixteen bytes cover the longest tag plus the character after it: "  <HTML lang=en>" skips two
  // blanks, lowers to "<html lang=en>", matches "<html" and is followed by a blank.
  std::string head = text::ascii_lower(content.substr(i, 16));
  static constexpr std::array<std::string_view, 17> kTags = {
      "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table", "<a",
      "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<!--"};
  for (std::string_view tag : kTags) {
    // The head must be strictly longer, so one more character follows the tag: "<p>" matches "<p"
    // then ">", while "<pre>" matches no tag because "r" follows.
    if (head.size() > tag.size() && head.compare(0, tag.size(), tag) == 0) {
      char next = head[tag.size()];
      if (next == ' ' || next == '>') return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> type_from_signature(std::string_view content) {
  static const std::array<std::pair<std::string_view, std::string_view>, 9> kMagic = {{
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"%PDF-", "application/pdf"},
      {std::string_view("\0asm", 4), "application/wasm"},
  }};
  for (const auto& [magic, type] : kMagic) {
    if (starts_with_bytes(content, magic)) return std::string(type);
  }
  // Twelve bytes are needed because the second marker sits at offset 8, after "RIFF" and four
  // other bytes.
  if (content.size() >= 12 && starts_with_bytes(content, "RIFF") && content.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  if (looks_like_html(content)) return "text/html";
  return std::nullopt;
}

std::string type_from_extension(std::string_view path) {
  const std::string_view name = text::last_path_part(path);
  // rfind takes only the final extension, so "a.min.js" gives "js"; a name ending in a dot gives
  // an empty extension that matches nothing.
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext = text::ascii_lower(name.substr(dot + 1));
  // clang-format off
  static const std::array<std::pair<std::string_view, std::string_view>, 18> kTypes = {{
      {"html", "text/html"},       {"htm", "text/html"},          {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"css", "text/css"},           {"json", "application/json"},
      {"map", "application/json"}, {"png", "image/png"},          {"svg", "image/svg+xml"},
      {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},        {"gif", "image/gif"},
      {"webp", "image/webp"},      {"ico", "image/x-icon"},       {"woff", "font/woff"},
      {"woff2", "font/woff2"},     {"txt", "text/plain"},         {"wasm", "application/wasm"},
  }};
  // clang-format on
  for (const auto& [known, type] : kTypes) {
    if (ext == known) return std::string(type);
  }
  return "application/octet-stream";
}

std::string content_type_for(std::string_view requested_path, std::string_view content) {
  if (auto signed_type = type_from_signature(content)) return *signed_type;
  return type_from_extension(requested_path);
}

}  // namespace tarnix::host
