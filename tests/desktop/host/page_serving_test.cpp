// Which file and content type answer a request to the page origin.
#include <gtest/gtest.h>

#include "desktop/host/content_type.h"
#include "desktop/host/page_request.h"
#include "page_fixture.h"

namespace tarnix::host {
namespace {

// One row of the resolution table: the request URI, the file key it must resolve to, and the
// content type expected for that file's decompressed content.
struct Case {
  const char* uri;
  const char* key;
  const char* type;
};

TEST(PageServing, RequestsResolveToFilesAndTypes) {
  testing::PageFixture fixture = testing::PageFixture::desk_page();
  PageFiles files = fixture.files();
  // The first eight rows show the fallback to "/index.html": the bare origin, "/index.html/", an
  // extensionless "/index", an app route, a "#" route and a missing asset all get it. A query or
  // fragment is cut at whichever of "?" or "#" comes first. "%2D" decodes to "-" inside a name,
  // but the encoded-slash, lowercased name finds no asset.
  const Case cases[] = {
      {"tarnix://localhost", "/index.html", "text/html"},
      {"tarnix://localhost/", "/index.html", "text/html"},
      {"tarnix://localhost/index.html", "/index.html", "text/html"},
      {"tarnix://localhost/index.html/", "/index.html", "text/html"},
      {"tarnix://localhost/index", "/index.html", "text/html"},
      {"tarnix://localhost/versions", "/index.html", "text/html"},
      {"tarnix://localhost/#/versions", "/index.html", "text/html"},
      {"tarnix://localhost/missing.js", "/index.html", "text/html"},
      {"tarnix://localhost/assets/index-BcENCKuV.js", "/assets/index-BcENCKuV.js", "text/javascript"},
      {"tarnix://localhost/assets/index-BcENCKuV.js?v=2#top", "/assets/index-BcENCKuV.js", "text/javascript"},
      {"tarnix://localhost/assets/index-BcENCKuV.js#x?y", "/assets/index-BcENCKuV.js", "text/javascript"},
      {"tarnix://localhost/assets/index-V_Gf-1b4.css", "/assets/index-V_Gf-1b4.css", "text/css"},
      {"tarnix://localhost/assets/app-logo%2DDSPSmUtE.png", "/assets/app-logo-DSPSmUtE.png", "image/png"},
      {"tarnix://localhost/assets%2Fapp-logo%2ddspsmute.png", "/index.html", "text/html"},
      {"tarnix://localhost/assets/app-logo-DSPSmUtE.png/", "/assets/app-logo-DSPSmUtE.png", "image/png"},
      // Only one trailing "/" is dropped.
      {"tarnix://localhost/assets/index-V_Gf-1b4.css//", "/index.html", "text/html"},
      {"tarnix://localhost/%FF%FE", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // Besides `key`, the result keeps `requested`, the path as asked. The type is judged from that
    // path plus the content, so "/versions", answered by index.html, still gets text/html from the
    // content's signature.
    ResolvedRequest resolved = resolve_page_request(c.uri, files);
    EXPECT_EQ(resolved.key, c.key);
    const PageFile* file = find_page_file(files, resolved.key);
    // An assertion here ends the test at the first case whose key names no file, since the null
    // could not be decompressed.
    ASSERT_NE(file, nullptr);
    std::optional<std::string> content = decompress(*file);
    ASSERT_TRUE(content);
    // The decompressed content is passed, not the stored bytes, because the type check reads the
    // content's leading bytes.
    EXPECT_EQ(content_type_for(resolved.requested, *content), c.type);
  }
}

TEST(PageServing, LookUpOrderPrefersTheExactPathThenHtmlThenIndex) {
  testing::PageFixture fixture;
  fixture.add("/index.html", "<html>root</html>")
      .add("/docs", "plain")
      .add("/docs.html", "<html>docs</html>")
      .add("/guide/index.html", "<html>guide</html>");
  PageFiles files = fixture.files();
  // "/docs" exists as is, so it wins over "/docs.html". "/guide", with or without the slash, has
  // neither a file nor a ".html" twin, so it takes "/guide/index.html".
  EXPECT_EQ(resolve_page_request("tarnix://localhost/docs", files).key, "/docs");
  EXPECT_EQ(resolve_page_request("tarnix://localhost/guide", files).key, "/guide/index.html");
  EXPECT_EQ(resolve_page_request("tarnix://localhost/guide/", files).key, "/guide/index.html");
  EXPECT_EQ(resolve_page_request("tarnix://localhost/nothing", files).key, "/index.html");
  // A file without an extension whose content names no type.
  EXPECT_EQ(content_type_for("docs", "plain"), "application/octet-stream");
}

// Each ill-formed run becomes U+FFFD (EF BF BD), one per maximal subpart. ED A0 80 gives three
// because ED A0 starts no valid sequence; overlong C0 AF gives two. A lone "%", "%zz" or "%4"
// stays literal, and hex digits match in either case.
TEST(PageServing, PercentDecodingReplacesInvalidUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {"/app-logo%2Dx.png", "/app-logo-x.png"},
      {"/caf%C3%A9", "/caf\xC3\xA9"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/a%C3", "/a\xEF\xBF\xBD"},                              // cut-off sequence
      {"/%E2%82", "/\xEF\xBF\xBD"},                             // one replacement for the maximal subpart
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: three
      {"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
      {"/100%", "/100%"},
      {"/%zz%4", "/%zz%4"},
      {"/%e2%82%ac", "/\xE2\x82\xAC"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(percent_decode_lossy(in), out) << in;
  }
}

// A signature counts only at the start of the content, after leading whitespace, so "<html>"
// inside a script is ignored. An extension matches in any case, but only in the last segment
// ("assets.dir/readme" has none).
TEST(PageServing, SignatureWinsOverTheExtensionExceptForPlainText) {
  EXPECT_EQ(content_type_for("versions", "<!DOCTYPE html><html>"), "text/html");
  EXPECT_EQ(content_type_for("x.js", "  \n<html lang=\"en\">"), "text/html");
  EXPECT_EQ(content_type_for("logo.css", std::string("\x89PNG\r\n\x1a\n", 8)), "image/png");
  EXPECT_EQ(content_type_for("app.js", "const html = '<html>';"), "text/javascript");
  EXPECT_EQ(content_type_for("style.CSS", "body{}"), "text/css");
  EXPECT_EQ(content_type_for("a.html", "hello"), "text/html");
  EXPECT_EQ(content_type_for("assets/x.unknown", "hello"), "application/octet-stream");
  EXPECT_EQ(content_type_for("assets.dir/readme", "hello"), "application/octet-stream");
  // "<b" must be a whole tag, not the start of another word.
  EXPECT_EQ(content_type_for("a.css", "<bogus>"), "text/css");
}

TEST(PageServing, DamagedOrMisrecordedFilesDoNotDecompress) {
  testing::PageFixture fixture;
  fixture.add("/index.html", "<html>hello</html>");
  // The copy is the only file the fixture holds; each variant below changes its own copy.
  PageFile file = fixture.files()[0];
  ASSERT_TRUE(decompress(file));
  PageFile shorter = file;
  // Off by one either way, the recorded size disagrees with the decompressed length and yields
  // nothing.
  shorter.size -= 1;
  EXPECT_FALSE(decompress(shorter));
  PageFile longer = file;
  longer.size += 1;
  EXPECT_FALSE(decompress(longer));
  PageFile cut = file;
  // Halving `stored_size` cuts the compressed data short, which also yields nothing.
  cut.stored_size /= 2;
  EXPECT_FALSE(decompress(cut));
}

}  // namespace
}  // namespace tarnix::host
