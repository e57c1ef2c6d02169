#include "core/platform/file_replacement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using testing::FakePlatform;

const char* kDir = "C:\\data";
const char* kFile = "C:\\data\\file.json";

// A file is replaced by a new file of its own that is moved over it: what
// the file was (through a link, its permissions) is kept, nothing else stays
// beside it, and a read-only file is refused with nothing written.
TEST(FileReplacement, ReplacesWhatThePathIs) {
  FakePlatform fake;
  const std::string target = "D:\\sync\\settings.json";
  fake.add_file(target, "old");
  fake.set_permissions(target, 0x2);
  fake.add_dir(kDir);
  fake.links[FakePlatform::norm(kFile)] = target;
  ASSERT_TRUE(platform::replace_file(fake, kFile, "new"));
  EXPECT_EQ(fake.links.count(FakePlatform::norm(kFile)), 1u);
  EXPECT_EQ(fake.file_content(target), "new");
  EXPECT_EQ(fake.permissions(target), 0x2u);
  EXPECT_EQ(fake.names_in("D:\\sync"), std::vector<std::string>{"settings.json"});
  EXPECT_TRUE(fake.names_in(kDir).empty());

  fake.read_only.insert(FakePlatform::norm(target));
  fake.log.clear();
  auto refused = platform::replace_file(fake, kFile, "newer");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, platform::kErrorAccessDenied);
  EXPECT_EQ(fake.file_content(target), "new");
  EXPECT_TRUE(fake.log.empty()) << fake.log.front();
}

// A replacement that is given up before its move removes its temporary file
// and leaves the file as it was.
TEST(FileReplacement, AReplacementNotCommittedLeavesTheFile) {
  FakePlatform fake;
  fake.add_file(kFile, "old");
  {
    auto replacement = platform::FileReplacement::prepare(fake, kFile, "new");
    ASSERT_TRUE(replacement);
    EXPECT_EQ(fake.names_in(kDir).size(), 2u);
  }
  EXPECT_EQ(fake.file_content(kFile), "old");
  EXPECT_EQ(fake.names_in(kDir), std::vector<std::string>{"file.json"});
}

// On Windows, a move onto a file that another program holds open fails for
// a moment (a sharing violation, or access denied): the move is tried again,
// with waits that double up to a tenth of a second, twenty times in all.
// Other failures are not tried again.
TEST(FileReplacement, AMoveThatMeetsAnOpenFileIsTriedAgain) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    FakePlatform::Busy busy;
    bool replaced;
    std::size_t waits;
  } cases[] = {
      {"sharing violation, three times", {3, platform::kErrorSharingViolation}, true, 3},
      {"access denied, nineteen times", {19, platform::kErrorAccessDenied}, true, 19},
      {"sharing violation, twenty times", {20, platform::kErrorSharingViolation}, false, 19},
      {"another failure", {1, platform::kErrorPathNotFound}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.add_file(kFile, "old");
    fake.busy[FakePlatform::norm(kFile)] = c.busy;
    EXPECT_EQ(platform::replace_file(fake, kFile, "new").has_value(), c.replaced);
    ASSERT_EQ(fake.sleeps.size(), c.waits);
    EXPECT_EQ(fake.file_content(kFile), c.replaced ? "new" : "old");
    EXPECT_EQ(fake.names_in(kDir), std::vector<std::string>{"file.json"});
    if (c.waits == 19) {
      const std::vector<milliseconds> first = {milliseconds(2),  milliseconds(4),  milliseconds(8),  milliseconds(16),
                                               milliseconds(32), milliseconds(64), milliseconds(100)};
      EXPECT_EQ(std::vector<milliseconds>(fake.sleeps.begin(), fake.sleeps.begin() + 7), first);
      EXPECT_EQ(fake.sleeps.back(), milliseconds(100));
    }
  }
}

// Replacements killed between writing their temporary file and moving it
// leave file.json.<hex>.tmp behind; a later replacement removes those that
// are old enough that no running one can still be writing them.
TEST(FileReplacement, RemovesTemporaryFilesThatKilledReplacementsLeft) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  FakePlatform fake;
  const std::string dir = kDir;
  const auto start = fake.clock;
  const std::string old_tmp = dir + "\\file.json.0123456789ab.tmp";
  fake.add_file(old_tmp, "{");
  const std::vector<std::string> kept = {
      dir + "\\file.json.0123456789ag.tmp",  // not a name a replacement makes
      dir + "\\file.json.0123456789a.tmp",
      dir + "\\file.json.0123456789abc.tmp",
      dir + "\\other.json.0123456789ab.tmp",
      dir + "\\file.json.0123456789ab.bak",
      dir + "\\file.json.bak",
  };
  for (const auto& f : kept) fake.add_file(f, "x");
  fake.add_dir(dir + "\\file.json.aaaaaaaaaaaa.tmp");
  fake.clock = start + minutes(10) + seconds(1);
  const std::string fresh_tmp = dir + "\\file.json.fedcba987654.tmp";
  fake.add_file(fresh_tmp, "{");  // another program may still be writing this one
  fake.clock = start + minutes(15);

  ASSERT_TRUE(platform::replace_file(fake, kFile, "a"));
  EXPECT_FALSE(fake.exists(old_tmp));
  EXPECT_TRUE(fake.exists(fresh_tmp));
  for (const auto& f : kept) EXPECT_TRUE(fake.exists(f)) << f;
  EXPECT_TRUE(fake.exists(dir + "\\file.json.aaaaaaaaaaaa.tmp"));

  // Once it is five minutes old, the next replacement removes it too.
  fake.clock = start + minutes(15) + seconds(1);
  ASSERT_TRUE(platform::replace_file(fake, kFile, "b"));
  EXPECT_FALSE(fake.exists(fresh_tmp));
  for (const auto& f : kept) EXPECT_TRUE(fake.exists(f)) << f;
}

}  // namespace
}  // namespace tarnix
