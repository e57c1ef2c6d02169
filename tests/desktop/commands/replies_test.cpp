// The JSON written for each reply shape.
#include "desktop/commands/replies.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarnix::desktop {
namespace {

// Shorthand so each expectation reads as the exact JSON text of one reply.
std::string write(const ReplyJson& j) { return write_reply(j); }

// Members come out in field order, not sorted, with no white space. An empty optional is written
// as null, not left out.
TEST(Replies, ConfiguredJdk) {
  ConfiguredJdk full{"java21", "C:\\Program Files\\Java\\jdk-21", "21.0.2", "Oracle Corporation", true, true};
  ConfiguredJdk bare{"old", "D:\\gone", std::nullopt, std::nullopt, false, false};
  EXPECT_EQ(write(to_reply(std::vector<ConfiguredJdk>{full, bare})),
            R"([{"alias":"java21","path":"C:\\Program Files\\Java\\jdk-21","detected_version":"21.0.2",)"
            R"("vendor":"Oracle Corporation","is_current":true,"is_valid":true},)"
            R"({"alias":"old","path":"D:\\gone","detected_version":null,"vendor":null,"is_current":false,)"
            R"("is_valid":false}])");
  // An empty list is written as [], not null.
  EXPECT_EQ(write(to_reply(std::vector<ConfiguredJdk>{})), "[]");
}

// The scan's list is wrapped in an object under "found", even when it is empty.
TEST(Replies, ScanResult) {
  ScanResult scan{{DiscoveredJdk{"C:\\Java\\jdk-17", "17.0.9", "Eclipse Adoptium", "java17", false},
                   DiscoveredJdk{"C:\\Java\\x", std::nullopt, std::nullopt, "java", true}}};
  EXPECT_EQ(write(to_reply(scan)),
            R"({"found":[{"path":"C:\\Java\\jdk-17","detected_version":"17.0.9","vendor":"Eclipse Adoptium",)"
            R"("suggested_alias":"java17","already_configured":false},)"
            R"({"path":"C:\\Java\\x","detected_version":null,"vendor":null,"suggested_alias":"java",)"
            R"("already_configured":true}]})");
  EXPECT_EQ(write(to_reply(ScanResult{})), R"({"found":[]})");
}

// CheckStatus is written as the name of its enumerator ("Ok", "Warning", "Error").
TEST(Replies, DoctorReport) {
  DoctorReport report{{DoctorCheck{"JAVA_HOME", CheckStatus::Ok, "Set", std::nullopt},
                       DoctorCheck{"Path", CheckStatus::Warning, "Two", std::string("Remove one")},
                       DoctorCheck{"javac", CheckStatus::Error, "Missing", std::nullopt}}};
  EXPECT_EQ(write(to_reply(report)),
            R"({"checks":[{"name":"JAVA_HOME","status":"Ok","message":"Set","suggestion":null},)"
            R"({"name":"Path","status":"Warning","message":"Two","suggestion":"Remove one"},)"
            R"({"name":"javac","status":"Error","message":"Missing","suggestion":null}]})");
  EXPECT_EQ(write(to_reply(DoctorReport{})), R"({"checks":[]})");
}

TEST(Replies, EnvStatus) {
  EnvStatus full{"C:\\Java\\jdk-21", true, "java21", "C:\\Java\\jdk-21\\bin\\java.exe", "java 21", true};
  EXPECT_EQ(write(to_reply(full)),
            R"({"java_home":"C:\\Java\\jdk-21","java_home_valid":true,"current_alias":"java21",)"
            R"("java_in_path":"C:\\Java\\jdk-21\\bin\\java.exe","java_version_output":"java 21",)"
            R"("is_elevated":true})");
  // A default EnvStatus writes every optional text as null and every flag as false.
  EXPECT_EQ(write(to_reply(EnvStatus{})),
            R"({"java_home":null,"java_home_valid":false,"current_alias":null,"java_in_path":null,)"
            R"("java_version_output":null,"is_elevated":false})");
}

TEST(Replies, VerifyResult) {
  VerifyResult r{"java21", "openjdk version \"21\"\nOpenJDK Runtime", std::nullopt, false};
  EXPECT_EQ(write(to_reply(r)), R"({"alias":"java21","java_version_output":"openjdk version \"21\"\nOpenJDK Runtime",)"
                                R"("javac_version_output":null,"path_valid":false})");
}

// ImportCandidate and ProbedMetadata are written as two-element arrays, not objects, and an empty
// ProbedMetadata gives [null,null].
TEST(Replies, PairsTextsAndLists) {
  EXPECT_EQ(write(to_reply(ImportCandidate{"java17", "C:\\jdk\\"})), R"(["java17","C:\\jdk\\"])");
  EXPECT_EQ(write(to_reply(ProbedMetadata{})), "[null,null]");
  EXPECT_EQ(write(to_reply(ProbedMetadata{"17", "Oracle"})), R"(["17","Oracle"])");
  // An empty optional text is written as the bare value null.
  EXPECT_EQ(write(to_reply(std::optional<std::string>{})), "null");
  EXPECT_EQ(write(to_reply(std::vector<std::string>{"java21", "java21-2"})), R"(["java21","java21-2"])");
  EXPECT_EQ(write(to_reply(std::vector<std::string>{})), "[]");
}

TEST(Replies, StringEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Program Files\\Java", R"("C:\\Program Files\\Java")"},
      {"a\"b", R"("a\"b")"},
      {"a/b", R"("a/b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x1b", R"("\u001b")"},
      {"\x7f", "\"\x7f\""},
      {"D:\\Jürgen\\日本\\☕", "\"D:\\\\Jürgen\\\\日本\\\\☕\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  for (const auto& [text, json] : cases) {
    EXPECT_EQ(write(ReplyJson(text)), json) << text;
  }
}

// Each invalid sequence is replaced by U+FFFD (bytes EF BF BD) instead of failing the write. This
// covers a lone 0xFF byte and a lead byte 0xC3 cut off at the end.
TEST(Replies, InvalidUtf8IsReplacedNotFatal) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(write(ReplyJson("C:\\\xff"
                            "x")),
            "\"C:\\\\" + replacement + "x\"");
  EXPECT_EQ(write(ReplyJson("end\xC3")), "\"end" + replacement + "\"");
  // The replacement also applies inside struct fields, here to a stray continuation byte 0x80 in
  // the alias.
  ConfiguredJdk row{"a\x80", "p", std::nullopt, std::nullopt, false, false};
  EXPECT_EQ(write(to_reply(row)), R"({"alias":"a)" + replacement +
                                      R"(","path":"p","detected_version":null,"vendor":null,)"
                                      R"("is_current":false,"is_valid":false})");
}

}  // namespace
}  // namespace tarnix::desktop
