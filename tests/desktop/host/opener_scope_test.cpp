// The opener's rule: what may be handed to the system's default handler.
#include "desktop/host/opener_scope.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnix::host {
namespace {

constexpr const char* kAllowed = "";  // the expected refusal of an allowed target
constexpr const char* kRefused = "Not allowed to open ";
constexpr const char* kNotDocument = "only folders and .json, .txt, .log and .md files are opened";
constexpr const char* kRuns = "it would run a program";
constexpr const char* kLink = "it is a link";
constexpr const char* kDevice = "it is not a file or a folder";
constexpr const char* kMissing = "no such file or folder";

#ifdef _WIN32
constexpr bool kSlashRooted = false;
#else
constexpr bool kSlashRooted = true;
#endif

const PathFacts kFolder{PathKind::Folder};
const PathFacts kFile{PathKind::File};
const PathFacts kProgram{PathKind::File, true};
const PathFacts kLinkFacts{PathKind::Link};  // a link to a file, a device or nothing
PathFacts folder_link(std::string folder) { return {PathKind::FolderLink, false, std::move(folder)}; }
const PathFacts kDeviceFacts{PathKind::Other};

// A small machine: what each path names, as the host's query says it.
const std::map<std::string, PathFacts> kFiles = {
    {"C:\\Java\\jdk-21", kFolder},
    {"C:/Java/jdk-21", kFolder},
    {"c:\\Java/jdk-21", kFolder},
    {"C:\\", kFolder},
    {"C:\\Users\\me\\AppData\\Roaming\\tarnix\\config.json", kFile},
    {"C:\\tools\\CONFIG.JSON", kFile},
    {"C:\\tools\\notes.txt", kFile},
    {"C:\\tools\\desk.log", kFile},
    {"C:\\tools\\README.md", kFile},
    {"C:\\tools\\.txt", kFile},
    {"C:\\jdks\\tool.exe", kFolder},  // folders named like programs
    {"C:\\jdks\\launcher.BAT", kFolder},
    {"C:\\jdks\\notes.txt", kFolder},
    {"C:\\tools\\run.exe", kFile},
    {"C:\\tools\\RUN.EXE", kFile},
    {"C:\\tools\\setup.msi", kFile},
    {"C:\\tools\\Desktop.lnk", kFile},
    {"C:\\tools\\app.jar", kFile},
    {"C:\\tools\\launch.jnlp", kFile},  // types that run code which a list of programs misses
    {"C:\\tools\\app.appref-ms", kFile},
    {"C:\\tools\\panel.settingcontent-ms", kFile},
    {"C:\\tools\\explorer.scf", kFile},
    {"C:\\tools\\help.chm", kFile},
    {"C:\\tools\\host.rdp", kFile},
    {"C:\\tools\\site.website", kFile},
    {"C:\\tools\\run.sh", kFile},  // scripts and launchers of Linux desktops
    {"C:\\tools\\run.py", kFile},
    {"C:\\tools\\app.desktop", kFile},
    {"C:\\tools\\report.pdf.x", kFile},  // programs named like documents
    {"C:\\tools\\notes.exe\u200b", kFile},
    {"C:\\tools\\config.json\u200b", kFile},
    {"C:\\tools\\notes.txt.exe", kFile},
    {"C:\\tools\\archive.tar.gz", kFile},
    {"C:\\tools\\README", kFile},
    {"C:\\tools\\exe", kProgram},
    {"C:\\tools\\script.txt", kProgram},    // a document with an execute permission
    {"C:\\tools\\linked.txt", kLinkFacts},  // a link to a document
    {"C:\\jdks\\dangling", kLinkFacts},
    {"C:\\jdks\\current", folder_link("C:\\jdks\\jdk-21.0.2")},  // a junction or a link to a folder
    {"C:\\jdks\\linked.exe", folder_link("C:\\jdks\\tool.exe")},
    {"C:\\tools\\pipe.txt", kDeviceFacts},
    {"C:\\tools\\nul.txt", kDeviceFacts},
    {"/home/user/jdks/jdk-21", kFolder},
    {"/home/user/.config/tarnix/config.json", kFile},
    {"/", kFolder},
    {"/dev/tty", kDeviceFacts},
    {"/proc/self/exe", kLinkFacts},
    {"/usr/lib/jvm/default-java", folder_link("/usr/lib/jvm/java-21-openjdk-amd64")},
};

TEST(OpenerScope, PathsAndAddresses) {
  struct Case {
    std::string target;
    std::optional<OpenerTarget> opens;  // none: refused
    const char* refusal = kAllowed;
    std::string looked_at = "";  // the path the query was asked about, when not the target itself
    std::string opened = "";     // what the handler gets, when not the target itself
  };
  // A path rooted at a separator is local only where that is the system's separator.
  auto slash = [](std::string target, std::optional<OpenerTarget> opens, const char* refusal = kAllowed,
                  std::string opened = "") {
    return kSlashRooted ? Case{std::move(target), opens, refusal, "", std::move(opened)}
                        : Case{std::move(target), std::nullopt, kRefused};
  };
  const std::vector<Case> cases = {
      // Drive paths, either separator, as the page sends JDK folders, JAVA_HOME and config.json.
      {"C:\\Java\\jdk-21", OpenerTarget::Folder},
      {"C:/Java/jdk-21", OpenerTarget::Folder},
      {"c:\\Java/jdk-21\\", OpenerTarget::Folder, kAllowed, "c:\\Java/jdk-21"},
      {"C:/Java/jdk-21//", OpenerTarget::Folder, kAllowed, "C:/Java/jdk-21"},
      {"C:\\", OpenerTarget::Folder},
      {"C:\\Users\\me\\AppData\\Roaming\\tarnix\\config.json", OpenerTarget::File},
      {"C:\\tools\\CONFIG.JSON", OpenerTarget::File},
      {"C:\\tools\\notes.txt", OpenerTarget::File},
      {"C:\\tools\\desk.log", OpenerTarget::File},
      {"C:\\tools\\README.md", OpenerTarget::File},
      {"C:\\tools\\.txt", OpenerTarget::File},
      {"C:\\missing\\jdk", std::nullopt, kMissing},
      // A folder opens as a folder whatever its name ends with.
      {"C:\\jdks\\tool.exe", OpenerTarget::Folder},
      {"C:\\jdks\\launcher.BAT\\", OpenerTarget::Folder, kAllowed, "C:\\jdks\\launcher.BAT"},
      {"C:\\jdks\\notes.txt", OpenerTarget::Folder},
      // A link whose end is a folder opens as that folder.
      {"C:\\jdks\\current", OpenerTarget::Folder, kAllowed, "", "C:\\jdks\\jdk-21.0.2"},
      {"C:\\jdks\\current\\", OpenerTarget::Folder, kAllowed, "C:\\jdks\\current", "C:\\jdks\\jdk-21.0.2"},
      {"C:\\jdks\\linked.exe", OpenerTarget::Folder, kAllowed, "", "C:\\jdks\\tool.exe"},  // names do not matter
      // Every file that is not a document: programs, types that run code,
      // scripts, launchers, programs named like documents, files of no type.
      {"C:\\tools\\run.exe", std::nullopt, kNotDocument},
      {"C:\\tools\\RUN.EXE", std::nullopt, kNotDocument},
      {"C:\\tools\\setup.msi", std::nullopt, kNotDocument},
      {"C:\\tools\\Desktop.lnk", std::nullopt, kNotDocument},
      {"C:\\tools\\app.jar", std::nullopt, kNotDocument},
      {"C:\\tools\\launch.jnlp", std::nullopt, kNotDocument},
      {"C:\\tools\\app.appref-ms", std::nullopt, kNotDocument},
      {"C:\\tools\\panel.settingcontent-ms", std::nullopt, kNotDocument},
      {"C:\\tools\\explorer.scf", std::nullopt, kNotDocument},
      {"C:\\tools\\help.chm", std::nullopt, kNotDocument},
      {"C:\\tools\\host.rdp", std::nullopt, kNotDocument},
      {"C:\\tools\\site.website", std::nullopt, kNotDocument},
      {"C:\\tools\\run.sh", std::nullopt, kNotDocument},
      {"C:\\tools\\run.py", std::nullopt, kNotDocument},
      {"C:\\tools\\app.desktop", std::nullopt, kNotDocument},
      {"C:\\tools\\report.pdf.x", std::nullopt, kNotDocument},
      {"C:\\tools\\notes.exe\u200b", std::nullopt, kNotDocument},
      {"C:\\tools\\config.json\u200b", std::nullopt, kNotDocument},
      {"C:\\tools\\notes.txt.exe", std::nullopt, kNotDocument},
      {"C:\\tools\\archive.tar.gz", std::nullopt, kNotDocument},
      {"C:\\tools\\README", std::nullopt, kNotDocument},
      {"C:\\tools\\exe", std::nullopt, kNotDocument},
      // A document that may run, any other link (a document never opens
      // through one), a device or a FIFO.
      {"C:\\tools\\script.txt", std::nullopt, kRuns},
      {"C:\\tools\\linked.txt", std::nullopt, kLink},
      // A trailing separator does not have the link followed.
      {"C:\\tools\\linked.txt\\", std::nullopt, kLink, "C:\\tools\\linked.txt"},
      {"C:\\jdks\\dangling", std::nullopt, kLink},
      {"C:\\tools\\pipe.txt", std::nullopt, kDevice},
      {"C:\\tools\\nul.txt", std::nullopt, kDevice},
      // Paths rooted at '/' where that is the system's separator.
      slash("/home/user/jdks/jdk-21", OpenerTarget::Folder),
      slash("/home/user/.config/tarnix/config.json", OpenerTarget::File),
      slash("/", OpenerTarget::Folder),
      slash("/usr/lib/jvm/default-java", OpenerTarget::Folder, kAllowed, "/usr/lib/jvm/java-21-openjdk-amd64"),
      slash("\\Java\\jdk-21", std::nullopt, kMissing),  // the stand-in reads either separator
      slash("/dev/tty", std::nullopt, kDevice),
      slash("/proc/self/exe", std::nullopt, kLink),
      // Forms the system reads as another file, a stream or a share: refused unseen.
      {"C:\\tools\\run.exe.", std::nullopt, kRefused},
      {"C:\\tools\\run.exe ", std::nullopt, kRefused},
      {"C:\\tools\\notes.txt. .", std::nullopt, kRefused},
      {"C:\\dir.\\config.json", std::nullopt, kRefused},
      {"C:\\dir \\config.json", std::nullopt, kRefused},
      {"C:\\Java\\..\\tools\\run", std::nullopt, kRefused},
      {"C:\\tools\\notes.txt:hidden.exe", std::nullopt, kRefused},
      {"C:\\tools\\run.exe::$DATA", std::nullopt, kRefused},
      {"\\\\server\\share\\jdk", std::nullopt, kRefused},
      {"\\\\?\\C:\\Java\\jdk-21", std::nullopt, kRefused},
      {"\\\\.\\C:\\Java\\jdk-21", std::nullopt, kRefused},
      {"//server/share/jdk", std::nullopt, kRefused},
      {"/\\server\\share", std::nullopt, kRefused},
      {"C:relative", std::nullopt, kRefused},
      {"C:", std::nullopt, kRefused},
      {"relative/path", std::nullopt, kRefused},
      {"./jdk", std::nullopt, kRefused},
      {"~/jdk", std::nullopt, kRefused},
      {"", std::nullopt, kRefused},
      {std::string("C:\\Java\\jdk-21\0.exe", 19), std::nullopt, kRefused},
      {"file:///etc", std::nullopt, kRefused},
      {"javascript:alert(1)", std::nullopt, kRefused},
      {"ftp://host/x", std::nullopt, kRefused},
      // Addresses: a word character and at least one more.
      {"https://example.com", OpenerTarget::Address},
      {"http://ex", OpenerTarget::Address},
      {"http://e", std::nullopt, kRefused},
      {"https://", std::nullopt, kRefused},
      {"https://-x", std::nullopt, kRefused},
      {"https:///etc", std::nullopt, kRefused},
      {"https://_x", OpenerTarget::Address},
      {"https://\u00E9x", OpenerTarget::Address},  // a letter outside ASCII is a word character
      {"https://\xC3\xA9", std::nullopt, kRefused},
      {"https://x\xFF", std::nullopt, kRefused},
      {"mailto:someone@example.com", OpenerTarget::Address},
      {"mailto:a", std::nullopt, kRefused},
      {"tel:+123", std::nullopt, kRefused},
      {"tel:0123", OpenerTarget::Address},
      {"tel:0\n", std::nullopt, kRefused},
      {"HTTPS://example.com", std::nullopt, kRefused},
      {std::string("https://example.com\0/x", 23), std::nullopt, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<std::string> asked;
    const PathQuery look_at = [&](std::string_view path) -> std::optional<PathFacts> {
      asked.emplace_back(path);
      auto it = kFiles.find(std::string(path));
      if (it == kFiles.end()) return std::nullopt;
      return it->second;
    };
    const auto checked = check_open_target(c.target, look_at);
    if (c.opens) {
      ASSERT_TRUE(checked.has_value()) << checked.error();
      EXPECT_EQ(checked->kind, *c.opens);
      EXPECT_EQ(checked->target, c.target);
      EXPECT_EQ(checked->opened, c.opened.empty() ? c.target : c.opened);
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_NE(checked.error().find(c.refusal), std::string::npos) << checked.error();
      EXPECT_NE(checked.error().find(" open " + c.target), std::string::npos) << checked.error();
    }
    // Only a path of an allowed form is looked at, once; an address never.
    const bool looked_at = c.opens ? *c.opens != OpenerTarget::Address : std::string(c.refusal) != kRefused;
    const std::string query = c.looked_at.empty() ? c.target : c.looked_at;
    EXPECT_EQ(asked, looked_at ? std::vector<std::string>{query} : std::vector<std::string>{});
  }
}

TEST(OpenerScope, DocumentTypesIgnoreLetterCaseAndTakeTheLastDot) {
  const std::pair<const char*, bool> cases[] = {
      {"config.json", true}, {"Notes.TXT", true},        {"desk.Log", true},       {"README.md", true},
      {".json", true},       {"run.exe.txt", true},      {"notes.txt.cmd", false}, {"script.js", false},
      {"config.jso", false}, {"config.jsonx", false},    {"config.json ", false},  {"json", false},
      {"release", false},    {"notes.txt\u200b", false},
  };
  for (const auto& [name, document] : cases) EXPECT_EQ(is_document_type(name), document) << name;
}

// The `open` command's arguments, as every host's opener reads them; the
// path itself is judged by the rule above.
TEST(OpenerScope, TheOpenCommandTakesAStringPathAndNoProgram) {
  using nlohmann::json;
  const std::string kBadPath = "invalid args `path` for command `open`: expected a string";
  const std::string kProgram = "Opening with a named program is not allowed";
  const struct {
    json args;
    std::string refusal;  // empty: read
  } cases[] = {
      {json::object(), kBadPath},
      {json::array(), kBadPath},
      {{{"path", 7}}, kBadPath},
      {{{"path", "https://example.org"}, {"with", "firefox"}}, kProgram},
      {{{"path", "https://example.org"}, {"with", nullptr}}, ""},
      {{{"path", "https://example.org"}}, ""},
      {{{"path", "relative/folder"}}, "Not allowed to open relative/folder"},
      {{{"path", "C:\\tools\\run.exe"}}, "Not allowed to open C:\\tools\\run.exe: " + std::string(kNotDocument)},
  };
  // The host's query answers for the path.
  const PathQuery look_at = [](std::string_view path) -> std::optional<PathFacts> {
    EXPECT_EQ(path, "C:\\tools\\run.exe");
    return kFile;
  };
  for (const auto& c : cases) {
    const auto request = read_open_request(c.args, look_at);
    if (c.refusal.empty()) {
      ASSERT_TRUE(request.has_value()) << c.args.dump() << ": " << request.error();
      EXPECT_EQ(request->target, "https://example.org");
      EXPECT_EQ(request->kind, OpenerTarget::Address);
    } else {
      ASSERT_FALSE(request.has_value()) << c.args.dump();
      EXPECT_EQ(request.error(), c.refusal) << c.args.dump();
    }
  }
}

}  // namespace
}  // namespace tarnix::host
