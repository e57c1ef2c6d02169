// Which page file answers a request of the web view to the local origin.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/host/page_files.h"

namespace tarnix::host {

// Percent escapes decoded; byte sequences that are not valid UTF-8 become
// U+FFFD (one per maximal invalid subpart). A "%" not followed by two hex
// digits stays as it is.
std::string percent_decode_lossy(std::string_view text);

struct ResolvedRequest {
  std::string requested;  // the decoded path without its leading "/"
  std::string key;        // the table key that answers it
};

// Cuts the address at "?" or "#", drops the origin and one trailing "/",
// decodes, then looks up: the path, the path + ".html", the path +
// "/index.html", and last "index.html".
ResolvedRequest resolve_page_request(std::string_view uri, PageFiles files);

// The whole answer to a request of the web view to the local origin.
struct PageAnswer {
  bool ok = false;      // false: the stored file is damaged (`error` says which)
  std::string content;  // the decompressed file
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type, Access-Control-Allow-Origin
  std::string error;
};

// Resolves the address, decompresses the file and gives its content type and
// headers (no content-security policy).
PageAnswer answer_page_request(std::string_view uri, PageFiles files);

}  // namespace tarnix::host
