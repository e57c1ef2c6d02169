// How argument errors describe the value they found.
#include "desktop/commands/reasons.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json_reader.h"

namespace tarnix::desktop {
namespace {

// A JSON text and the phrase describe_found must give for it.
struct FoundCase {
  const char* json;
  const char* found;
};

// Integers across the full signed and unsigned 64-bit range are written as integers.
// Floating-point values are written with their shortest round-trip digits, always with a decimal
// point and never an exponent: "1e2" becomes "100.0" and "1e-7" becomes "0.0000001".
TEST(DescribeFound, NamesEachJsonKind) {
  const FoundCase cases[] = {
      {"null", "unit value"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"21", "integer `21`"},
      {"-3", "integer `-3`"},
      {"0", "integer `0`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"1.5", "floating point `1.5`"},
      {"-0.25", "floating point `-0.25`"},
      {"2.0", "floating point `2.0`"},
      {"1e2", "floating point `100.0`"},
      {"0.1", "floating point `0.1`"},
      {"1e-7", "floating point `0.0000001`"},
      {"1e23", "floating point `100000000000000000000000.0`"},
      // Beyond the integer range: a floating-point value, shortest digits.
      {"123456789012345678901234567890", "floating point `123456789012345680000000000000.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"\"java21\"", "string \"java21\""},
      {"\"\"", "string \"\""},
      {"[]", "sequence"},
      {"[1,2]", "sequence"},
      {"{}", "map"},
      {"{\"a\":1}", "map"},
  };
  // Each case is parsed afresh, so "2.0" and "-0.0" stay floating-point and are not read as
  // integers.
  for (const auto& c : cases) {
    EXPECT_EQ(describe_found(nlohmann::json::parse(c.json)), c.found) << c.json;
  }
}

TEST(DescribeFound, EscapesQuotesBackslashesAndControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Program Files\\Java", R"(string "C:\\Program Files\\Java")"},
      {"say \"hi\"", R"(string "say \"hi\"")"},
      {"a\nb\rc\td", R"(string "a\nb\rc\td")"},
      {std::string("nul\0x", 5), R"(string "nul\0x")"},
      {"\x1b[0m", R"(string "\u{1b}[0m")"},
      {"\x7f", R"(string "\u{7f}")"},
      {"it's / ok", R"(string "it's / ok")"},
      {"Jürgen ☕", "string \"Jürgen ☕\""},
  };
  // nlohmann::json(text) makes a string value straight from the std::string, so the embedded NUL
  // (size 5) survives.
  for (const auto& [text, found] : cases) {
    EXPECT_EQ(describe_found(nlohmann::json(text)), found) << text;
  }
}

// The configuration reader names what it found exactly as the argument
// readers do.
TEST(DescribeFound, TheConfigurationReaderNamesValuesAlike) {
  const char* cases[] = {"null",
                         "true",
                         "0",
                         "-0",
                         "21",
                         "-3",
                         "18446744073709551615",
                         "-9223372036854775808",
                         "18446744073709551616",
                         "1.5",
                         "-0.0",
                         "1e2",
                         "1e-7",
                         "1e23",
                         "123456789012345678901234567890",
                         R"("C:\\Program Files\\Java")",
                         R"("a\u0000b\n\r\t\"\u001b\u007f\u0085 J\u00fcrgen")",
                         "[]",
                         "{\"a\":1}"};
  for (const char* text : cases) {
    auto own = json::parse(text);
    // ASSERT_TRUE stops the test before a failed parse is dereferenced on the next line.
    ASSERT_TRUE(own) << text;
    EXPECT_EQ(json::describe_kind(*own), describe_found(nlohmann::json::parse(text))) << text;
  }
}

// The three patterns that all refusal texts are built from.
TEST(Reasons, Patterns) {
  EXPECT_EQ(invalid_type(nlohmann::json(1), "struct DiscoveredJdk"),
            "invalid type: integer `1`, expected struct DiscoveredJdk");
  EXPECT_EQ(invalid_length(4, "struct DiscoveredJdk with 5 elements"),
            "invalid length 4, expected struct DiscoveredJdk with 5 elements");
  EXPECT_EQ(missing_field("path"), "missing field `path`");
}

}  // namespace
}  // namespace tarnix::desktop
