// The opener's rule: what may be handed to the system's default handler.
#include "desktop/host/opener_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarnix::host {
namespace {

constexpr const char* kAllowed = "";  // the expected refusal of an allowed target
constexpr const char* kRefused = "Not allowed to open ";
constexpr const char* kRuns = "it would run a program";
constexpr const char* kMissing = "no such file or folder";

#ifdef _WIN32
constexpr bool kSlashRooted = false;
#else
constexpr bool kSlashRooted = true;
#endif

// A small machine: which paths are folders and which are files.
const std::map<std::string, bool> kFiles = {
    {"C:\\Java\\jdk-21", true},
    {"C:/Java/jdk-21", true},
    {"c:\\Java/jdk-21\\", true},
    {"C:\\Users\\me\\AppData\\Roaming\\tarnix\\config.json", false},
    {"C:\\jdks\\tool.exe", true},  // a folder named like a program
    {"C:\\jdks\\launcher.BAT\\", true},
    {"C:\\tools\\run.exe", false},
    {"C:\\tools\\RUN.EXE", false},
    {"C:\\tools\\setup.msi", false},
    {"C:\\tools\\Desktop.lnk", false},
    {"C:\\tools\\site.url", false},
    {"C:\\tools\\app.jar", false},
    {"C:\\tools\\profile.ps1", false},
    {"C:\\tools\\keys.reg", false},
    {"C:\\tools\\page.hta", false},
    {"C:\\tools\\old.vbe", false},
    {"C:\\tools\\.bat", false},
    {"C:\\tools\\custom.Xyz", false},  // a type that PATHEXT lists
    {"C:\\tools\\archive.tar.gz", false},
    {"C:\\tools\\README", false},
    {"C:\\tools\\exe", false},
    {"/home/user/jdks/jdk-21", true},
    {"/home/user/.config/tarnix/config.json", false},
    {"/", true},
};

TEST(OpenerScope, PathsAndAddresses) {
  struct Case {
    std::string target;
    std::optional<OpenerTarget> opens;  // none: refused
    const char* refusal = kAllowed;
  };
  const std::optional<OpenerTarget> slash_folder =
      kSlashRooted ? std::optional(OpenerTarget::Folder) : std::optional<OpenerTarget>();
  const std::optional<OpenerTarget> slash_file =
      kSlashRooted ? std::optional(OpenerTarget::File) : std::optional<OpenerTarget>();
  const char* slash_refusal = kSlashRooted ? kAllowed : kRefused;
  const std::vector<Case> cases = {
      // Drive paths, either separator, as the page sends JDK folders, JAVA_HOME and config.json.
      {"C:\\Java\\jdk-21", OpenerTarget::Folder},
      {"C:/Java/jdk-21", OpenerTarget::Folder},
      {"c:\\Java/jdk-21\\", OpenerTarget::Folder},
      {"C:\\Users\\me\\AppData\\Roaming\\tarnix\\config.json", OpenerTarget::File},
      {"C:\\tools\\archive.tar.gz", OpenerTarget::File},
      {"C:\\tools\\README", OpenerTarget::File},
      {"C:\\tools\\exe", OpenerTarget::File},
      {"C:\\missing\\jdk", std::nullopt, kMissing},
      // Paths rooted at '/' where that is the system's separator.
      {"/home/user/jdks/jdk-21", slash_folder, slash_refusal},
      {"/home/user/.config/tarnix/config.json", slash_file, slash_refusal},
      {"/", slash_folder, slash_refusal},
      // Files that would run something.
      {"C:\\tools\\run.exe", std::nullopt, kRuns},
      {"C:\\tools\\RUN.EXE", std::nullopt, kRuns},
      {"C:\\tools\\setup.msi", std::nullopt, kRuns},
      {"C:\\tools\\Desktop.lnk", std::nullopt, kRuns},
      {"C:\\tools\\site.url", std::nullopt, kRuns},
      {"C:\\tools\\app.jar", std::nullopt, kRuns},
      {"C:\\tools\\profile.ps1", std::nullopt, kRuns},
      {"C:\\tools\\keys.reg", std::nullopt, kRuns},
      {"C:\\tools\\page.hta", std::nullopt, kRuns},
      {"C:\\tools\\old.vbe", std::nullopt, kRuns},
      {"C:\\tools\\.bat", std::nullopt, kRuns},
      {"C:\\tools\\custom.Xyz", std::nullopt, kRuns},
      // A folder opens as a folder whatever its name ends with.
      {"C:\\jdks\\tool.exe", OpenerTarget::Folder},
      {"C:\\jdks\\launcher.BAT\\", OpenerTarget::Folder},
      // Forms the system reads as another file, a stream or a share: refused unseen.
      {"C:\\tools\\run.exe.", std::nullopt, kRefused},
      {"C:\\tools\\run.exe ", std::nullopt, kRefused},
      {"C:\\tools\\run.exe. .", std::nullopt, kRefused},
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
      {"\\Java\\jdk-21", std::nullopt, kRefused},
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
    const FolderQuery is_folder = [&](std::string_view path) -> std::optional<bool> {
      asked.emplace_back(path);
      auto it = kFiles.find(std::string(path));
      if (it == kFiles.end()) return std::nullopt;
      return it->second;
    };
    const auto checked = check_open_target(c.target, is_folder, ".COM;.EXE; .xyz ;");
    if (c.opens) {
      ASSERT_TRUE(checked.has_value()) << checked.error();
      EXPECT_EQ(*checked, *c.opens);
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_NE(checked.error().find(c.refusal), std::string::npos) << checked.error();
      EXPECT_NE(checked.error().find(" open " + c.target), std::string::npos) << checked.error();
    }
    // Only a path of an allowed form is looked at, once; an address never.
    const bool looked_at = c.opens ? *c.opens != OpenerTarget::Address
                                   : (std::string(c.refusal) == kRuns || std::string(c.refusal) == kMissing);
    EXPECT_EQ(asked, looked_at ? std::vector<std::string>{c.target} : std::vector<std::string>{});
  }
}

TEST(OpenerScope, RunningTypesIgnoreLetterCaseAndTakeTheLastDot) {
  const std::pair<const char*, bool> cases[] = {
      {"run.exe", true},      {"run.Exe", true},      {"notes.txt.cmd", true}, {"run.exe.txt", false},
      {"script.js", true},    {"script.json", false}, {"a.com", true},         {"a.scr", true},
      {"a.pif", true},        {"a.cpl", true},        {"a.msc", true},         {"a.wsf", true},
      {"a.wsh", true},        {"a.jse", true},        {"a.vbs", true},         {"release", false},
      {"config.json", false}, {"custom.xyz", false},  // only when PATHEXT lists it
  };
  for (const auto& [name, runs] : cases) EXPECT_EQ(runs_when_opened(name, ""), runs) << name;
  EXPECT_TRUE(runs_when_opened("custom.xyz", ".EXE;.XYZ"));
  EXPECT_FALSE(runs_when_opened("custom.xyz", ".EXE;;XYZ"));  // an entry is a type with its dot
}

// The machine's own file system answers the folder question.
TEST(OpenerScope, TheMachineSaysWhatIsAFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() /
                        ("tarnix-opener-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "tool.exe");
  std::ofstream(root / "run.bat") << "echo\n";
  std::ofstream(root / "notes.txt") << "notes\n";
  const std::string base = fs::absolute(root).string();
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  const auto folder = check_open_target(base + sep + "tool.exe");
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_EQ(*folder, OpenerTarget::Folder);
  const auto file = check_open_target(base + sep + "notes.txt");
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(*file, OpenerTarget::File);
  const auto run = check_open_target(base + sep + "run.bat");
  ASSERT_FALSE(run.has_value());
  EXPECT_NE(run.error().find(kRuns), std::string::npos) << run.error();
  EXPECT_FALSE(check_open_target(base + sep + "gone").has_value());
  fs::remove_all(root);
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
  };
  for (const auto& c : cases) {
    const auto request = read_open_request(c.args);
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
