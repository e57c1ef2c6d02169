// The page files built into this program.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop/host/content_type.h"
#include "desktop/host/page_files.h"
#include "desktop/host/page_request.h"

namespace tarnix::host {
namespace {

// Looks the key up in the embedded table and decompresses it. It gives an empty string when no
// file has that key or decompressing fails, so callers check for emptiness rather than for an
// error.
std::string content_of(std::string_view key) {
  const PageFile* file = find_page_file(embedded_page_files(), key);
  if (!file) return {};
  return decompress(*file).value_or("");
}

TEST(EmbeddedPage, EveryFileDecompressesToItsRecordedSize) {
  PageFiles files = embedded_page_files();
  ASSERT_FALSE(files.empty());
  std::set<std::string> kinds;
  for (const PageFile& file : files) {
    SCOPED_TRACE(std::string(file.key));
    // Every key must start with '/' and use only forward slashes.
    ASSERT_EQ(file.key.front(), '/');
    EXPECT_EQ(file.key.find('\\'), std::string_view::npos);
    std::optional<std::string> content = decompress(file);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), file.size);
    // Stored bytes may exceed the real size by less than 16. For example, a 100-byte file may take
    // up to 115 bytes compressed.
    EXPECT_LT(file.stored_size, file.size + 16);
    // The type comes from the key without its leading '/' and from the content. Collecting the
    // types in a set lets the checks below require at least one HTML file, one script, one
    // stylesheet and one PNG.
    std::string type = content_type_for(file.key.substr(1), *content);
    kinds.insert(type);
  }
  EXPECT_TRUE(kinds.count("text/html"));
  EXPECT_TRUE(kinds.count("text/javascript"));
  EXPECT_TRUE(kinds.count("text/css"));
  EXPECT_TRUE(kinds.count("image/png"));
}

// The values of the document's src="..." and href="..." attributes.
std::vector<std::string> referenced_targets(const std::string& document) {
  std::vector<std::string> targets;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  for (std::size_t i = 0; i < document.size(); ++i) {
    std::size_t j = i;
    // compare clamps its count to the end of the document, so a shorter tail never matches. Any
    // occurrence matches, including one inside a longer name such as data-src.
    if (document.compare(i, 3, "src") == 0)
      j += 3;
    else if (document.compare(i, 4, "href") == 0)
      j += 4;
    else
      continue;
    while (j < document.size() && space(document[j])) ++j;
    if (j == document.size() || document[j] != '=') continue;
    ++j;
    while (j < document.size() && space(document[j])) ++j;
    // Only double-quoted values are taken. Single-quoted and unquoted values are skipped, and the
    // scan resumes at i + 1.
    if (j == document.size() || document[j] != '"') continue;
    std::size_t end = document.find('"', j + 1);
    // An unclosed quote ends the scan, since no later value can be delimited.
    if (end == std::string::npos) break;
    targets.push_back(document.substr(j + 1, end - j - 1));
    // This skips past the value so that text inside it is not read as an attribute. For src="a.js"
    // at 0: j reaches 4, end is 9, the value is "a.js", and scanning resumes at 10.
    i = end;
  }
  return targets;
}

TEST(EmbeddedPage, EveryLocalReferenceOfTheDocumentIsAKey) {
  std::string document = content_of("/index.html");
  ASSERT_FALSE(document.empty());
  int local = 0;
  for (const std::string& target : referenced_targets(document)) {
    // Full addresses and data: URLs are not files of the page.
    if (target.find("://") != std::string::npos || target.rfind("data:", 0) == 0) continue;
    SCOPED_TRACE(target);
    // "./assets/x.js" becomes "/assets/x.js". A bare "assets/x.js" gets its '/' on the next line.
    std::string key = target.rfind("./", 0) == 0 ? target.substr(1) : target;
    if (key.front() != '/') key = "/" + key;
    EXPECT_NE(find_page_file(embedded_page_files(), key), nullptr);
    // Served as itself, not as the document that stands in for unknown paths.
    EXPECT_EQ(resolve_page_request("tarnix://localhost" + key, embedded_page_files()).key, key);
    ++local;
  }
  EXPECT_GE(local, 2);  // the script and the stylesheet
}

TEST(EmbeddedPage, TheScriptNamesTheLogoItShips) {
  for (const PageFile& file : embedded_page_files()) {
    if (!file.key.ends_with(".png")) continue;
    // The part after the last '/', e.g. "app-logo-DSPSmUtE.png" from
    // "/assets/app-logo-DSPSmUtE.png".
    std::string name(file.key.substr(file.key.rfind('/') + 1));
    bool named = false;
    for (const PageFile& other : embedded_page_files()) {
      // A mention in any script counts. Each script is decompressed again for every PNG.
      if (other.key.ends_with(".js") && content_of(other.key).find(name) != std::string::npos) named = true;
    }
    EXPECT_TRUE(named) << name;
  }
}

}  // namespace
}  // namespace tarnix::host
