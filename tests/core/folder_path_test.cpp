// JDK folders as the configuration stores and compares them.
#include "core/java/folder_path.h"

#include <gtest/gtest.h>

#include "core/platform/platform.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using testing::FakePlatform;

// storable_folder joins a relative path onto the fake's current folder, resolves `.` and `..`,
// turns `/` into `\` and drops trailing separators. A path starting with a single `\` takes the
// current folder's drive, C:, and letter case is kept as given.
TEST(FolderPath, StoredFormIsTheFullPathWithoutTrailingSeparators) {
  FakePlatform fake;
  platform::ScopedPlatform scoped(fake);
  fake.cwd = "C:\\jdks\\jdk17";
  struct Case {
    const char* path;
    const char* stored;
  } cases[] = {
      {".", "C:\\jdks\\jdk17"},
      {"..\\jdk21\\", "C:\\jdks\\jdk21"},
      {"..", "C:\\jdks"},
      {"D:/Java/jdk-21//", "D:\\Java\\jdk-21"},
      {"\\Java\\jdk", "C:\\Java\\jdk"},
      {"C:\\Program Files\\Java\\JDK-21", "C:\\Program Files\\Java\\JDK-21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto stored = storable_folder(c.path);
    ASSERT_TRUE(stored) << error_message(stored.error());
    EXPECT_EQ(*stored, c.stored);
  }
}

TEST(FolderPath, RefusedFolders) {
  FakePlatform fake;
  platform::ScopedPlatform scoped(fake);
  // The current folder holds ';', so a relative path picks it up once joined. The check runs on
  // the full path, not on the text given.
  fake.cwd = "C:\\odd;name";
  EXPECT_EQ(error_message(storable_folder("C:\\a;b\\jdk").error()),
            "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\a;b\\jdk");
  // A ';' that only the current folder brings in is refused as well.
  EXPECT_EQ(error_message(storable_folder("jdk").error()),
            "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name\\jdk");
  // The quoted path has already lost its trailing separator, so the '%' check is made after the
  // full path is formed.
  EXPECT_EQ(error_message(storable_folder("C:\\jdks\\p%PATH%x\\").error()),
            "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: "
            "C:\\jdks\\p%PATH%x");
  // A control character is refused before the system reads the path, which
  // would end it at a NUL and store the folder that the rest names.
  const std::string nul = std::string("C:\\jdks\\jdk17") + '\0' + "\\..\\..\\notajdk";
  // The message writes the NUL as \x00, so the refusal stays printable and still shows the whole
  // path that was given.
  EXPECT_EQ(error_message(storable_folder(nul).error()),
            "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: "
            "C:\\jdks\\jdk17\\x00\\..\\..\\notajdk");
  // An empty path is not taken as the current folder. Forming its full path fails, and that
  // failure is passed on inside the message.
  EXPECT_EQ(error_message(storable_folder("").error()),
            "Invalid JDK path: Cannot form the full path of:  (Unknown error. (os error 123))");

  // check_switchable_folder checks a stored value without forming a full path. It must already be
  // absolute: a drive with a separator, or a server share. Drive-relative C:jdk and root-relative
  // \jdk are refused. As the cases show, a control character is reported before ';', and ';'
  // before '%'.
  struct Case {
    std::string stored;
    std::optional<std::string> refusal;
  } cases[] = {
      {"C:\\jdks\\jdk17", std::nullopt},
      {"\\\\server\\share\\jdk", std::nullopt},
      {".", "Invalid JDK path: Path is not absolute: ."},
      {"..\\jdk17", "Invalid JDK path: Path is not absolute: ..\\jdk17"},
      {"jdk17", "Invalid JDK path: Path is not absolute: jdk17"},
      {"\\jdk17", "Invalid JDK path: Path is not absolute: \\jdk17"},
      {"C:jdk17", "Invalid JDK path: Path is not absolute: C:jdk17"},
      {"", "Invalid JDK path: Path is not absolute: "},
      {"C:\\a;b", "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\a;b"},
      {"C:\\100%",
       "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: C:\\100%"},
      {"C:\\a;b%c%", "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\a;b%c%"},
      {std::string("C:\\jdks\\jdk17") + '\0' + "x",
       "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: C:\\jdks\\jdk17\\x00x"},
      {"C:\\a;\x1b[2J\xC2\x9B",
       "Invalid JDK path: Folder contains the control character U+001B, which Path cannot hold: "
       "C:\\a;\\x1b[2J\\x9b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto checked = check_switchable_folder(c.stored);
    // Success maps to nullopt, so one comparison covers both accepted and refused values.
    EXPECT_EQ(checked ? std::nullopt : std::optional(error_message(checked.error())), c.refusal);
  }
}

TEST(FolderPath, KeyIgnoresCaseAndSeparatorKindButNotTrailingSeparators) {
  // Separator kind and letter case are ignored, so two spellings of one folder give the same key.
  EXPECT_EQ(folder_key("C:\\Program Files\\Zulu/JDK-21"), folder_key("c:/program files/zulu\\jdk-21"));
  // Case folding reaches past ASCII: the two-byte upper-case letter is lowered, as the drive
  // letter is.
  EXPECT_EQ(folder_key("D:\\\xC3\x84rger"), "d:\\\xC3\xA4rger");
  // A trailing separator stays in the key, so two spellings of a folder agree only when both have
  // one or both lack it.
  EXPECT_NE(folder_key("C:\\jdk\\"), folder_key("C:\\jdk"));
}

}  // namespace
}  // namespace tarnix
