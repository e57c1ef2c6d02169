/*
 * Turns an address the web view asks for into a page file key and then into a full answer. path_of
 * strips the query, fragment and origin. resolve_page_request decodes what is left and tries four
 * candidate keys in order. answer_page_request looks the chosen key up again, decompresses it, and
 * builds the type and headers or an error.
 */
#include "desktop/host/page_request.h"

#include <array>

#include "core/text/hex.h"
#include "core/text/utf.h"
#include "desktop/host/content_type.h"
#include "desktop/host/origin.h"

namespace tarnix::host {
namespace {

std::string_view path_of(std::string_view uri) {
  std::size_t cut = uri.find_first_of("?#");
  if (cut != std::string_view::npos) uri = uri.substr(0, cut);
  std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return uri;
  std::size_t path_start = uri.find('/', scheme_end + 3);
  return path_start == std::string_view::npos ? std::string_view{} : uri.substr(path_start);
}

}  // namespace

std::string percent_decode_lossy(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // Both hex digits must exist, so a trailing "%4" stays literal. "%2F" gives 2*16+15 = 47,
    // which is "/".
    if (encoded[i] == '%' && i + 2 < encoded.size() && text::hex_value(encoded[i + 1]) >= 0 &&
        text::hex_value(encoded[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(text::hex_value(encoded[i + 1]) * 16 + text::hex_value(encoded[i + 2])));
      i += 2;
    } else {
      bytes.push_back(encoded[i]);
    }
  }
  return text::utf8_lossy(bytes);
}

ResolvedRequest resolve_page_request(std::string_view uri, PageFiles files) {
  std::string_view raw = path_of(uri);
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode_lossy(raw);
  // A lone "/" became empty above and so maps to "index.html". Otherwise the first character, the
  // leading "/", is dropped.
  path = path.empty() ? std::string("index.html") : path.substr(1);

  // For "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html", and the
  // first one found wins.
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "index.html"};
  for (const std::string& candidate : candidates) {
    std::string key = "/" + candidate;
    if (find_page_file(files, key) != nullptr) return {path, key};
  }
  // Even when no candidate exists the key is "/index.html", which answer_page_request then reports
  // as damaged.
  return {path, "/index.html"};
}

PageAnswer answer_page_request(std::string_view uri, PageFiles files) {
  ResolvedRequest resolved = resolve_page_request(uri, files);
  const PageFile* file = find_page_file(files, resolved.key);
  std::optional<std::string> content = file ? decompress(*file) : std::nullopt;
  PageAnswer answer;
  if (!content) {
    answer.error = "The page file " + resolved.key + " is damaged";
    return answer;
  }
  answer.ok = true;
  answer.content_type = content_type_for(resolved.requested, *content);
  answer.content = std::move(*content);
  answer.headers = {{"Content-Type", answer.content_type}, {"Access-Control-Allow-Origin", std::string(kPageOrigin)}};
  return answer;
}

}  // namespace tarnix::host
