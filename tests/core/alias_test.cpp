/*
 * Tests how an alias is suggested for a JDK, how a taken alias gets a numeric suffix, and how an
 * alias is quoted when a hint shows it as a command-line argument. A suggestion comes from the
 * detected version when one is given, and from the folder path otherwise. unique_alias compares
 * names with their letter case, and hint_argument follows the Windows command-line quoting rules.
 */
#include "core/java/alias.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnix {
namespace {

// The major number gives the alias, but a leading "1." takes the number after it: "1.8.0_392" and
// "1.8" give java8, and "1" alone also gives java8. "1." with nothing after it, or an empty
// version, falls back to plain "java". A suffix such as "-ea" is kept. The path argument is the
// same in every row and is never consulted here.
TEST(SuggestAlias, FromVersion) {
  struct Case {
    const char* version;
    const char* alias;
  } cases[] = {
      {"21.0.2", "java21"},   {"17", "java17"}, {"1.8.0_392", "java8"}, {"1", "java8"},        {"1.", "java"},
      {"22-ea", "java22-ea"}, {"", "java"},     {"1.8", "java8"},       {"11.0.22", "java11"}, {"9", "java9"},
  };
  for (const auto& c : cases) EXPECT_EQ(suggest_alias("C:\\jdk-21.0.1", std::string(c.version)), c.alias) << c.version;
}

// Only some numbers in a path lead to an alias: 21, 17, 11 and 8 do in these rows, while 10 and 9
// give plain "java". The search ignores letter case ("JDK-17.0.1") and accepts a space, hyphen or
// underscore before the number.
TEST(SuggestAlias, FromPathWhenNoVersion) {
  struct Case {
    const char* path;
    const char* alias;
  } cases[] = {
      {"C:\\Program Files\\Java\\jdk-21.0.2+13", "java21"},
      {"C:\\Program Files\\Java\\jdk1.8.0_392", "java"},
      {"C:\\Program Files\\Zulu\\zulu17", "java"},
      {"C:\\Program Files\\Java\\JDK 11", "java11"},
      {"C:\\a-17.1\\b-21.0", "java21"},  // the table's order wins, not the path's
      {"C:\\JDK-17.0.1", "java17"},
      {"C:\\jdk-10", "java"},
      {"C:\\jdk9", "java"},
      {"C:\\x\\ms-17\\jdk", "java17"},  // hyphen, number, backslash
      {"C:\\x_11.2", "java11"},
      {"C:\\jdk8", "java8"},
  };
  for (const auto& c : cases) EXPECT_EQ(suggest_alias(c.path, std::nullopt), c.alias) << c.path;
}

TEST(SuggestAlias, VersionWinsOverPath) { EXPECT_EQ(suggest_alias("C:\\jdk-21", std::string("17")), "java17"); }

TEST(UniqueAlias, AppendsTheFirstFreeNumber) {
  // Suffixes start at -2 and take the first number not in the list. The base alias is returned as
  // it is whenever it is free, even if suffixed names exist. Comparison keeps letter case, so
  // "Java21" does not block "java21".
  EXPECT_EQ(unique_alias("java", {"java"}), "java-2");
  EXPECT_EQ(unique_alias("java", {"java", "java-2", "java-3"}), "java-4");
  EXPECT_EQ(unique_alias("java", {"java-2"}), "java");
  EXPECT_EQ(unique_alias("java21", {"Java21"}), "java21");
}

// An alias in a hint: plain ones as they are, others in double quotes by the
// Windows command-line rules, and one that looks like an option after "--".
TEST(HintArgument, QuotedWhereAShellWouldSplitOrReadIt) {
  struct Case {
    std::string alias;
    std::string typed;
  };
  // Inside quotes, backslashes are doubled only where a quote or the closing quote follows. "a\b"
  // keeps its single backslash; "a\"b" becomes three backslashes plus the quote; "ends\" gets its
  // backslash doubled before the closing quote. An alias starting with "-" is preceded by "--" and
  // is still quoted if it contains a space.
  for (const auto& c : std::vector<Case>{
           {"java21", "java21"},
           {"temurin-17.0.2+8", "temurin-17.0.2+8"},
           {"my jdk", "\"my jdk\""},
           {"a&b", "\"a&b\""},
           {"a|b>c", "\"a|b>c\""},
           {"x;calc", "\"x;calc\""},
           {"a,b", "\"a,b\""},
           {"O'Brien", "\"O'Brien\""},
           {"J\u00e4va", "\"J\u00e4va\""},
           {"--help", "-- --help"},
           {"-x y", "-- \"-x y\""},
           {"say \"hi\"", "\"say \\\"hi\\\"\""},
           {"a\\b", "\"a\\b\""},
           {"a\\\"b", "\"a\\\\\\\"b\""},
           {"ends\\", "\"ends\\\\\""},
       }) {
    EXPECT_EQ(hint_argument(c.alias), c.typed) << c.alias;
  }
}

}  // namespace
}  // namespace tarnix
