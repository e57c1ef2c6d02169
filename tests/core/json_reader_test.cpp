// The strict JSON reader under the configuration file: values, positions and
// how type errors name what they found.
#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnix::json {
namespace {

TEST(JsonReader, DecodesStringsMadeOfPlainRunsAndEscapes) {
  auto v = parse(R"({"k\u00e9y": "C:\\Program Files\\Java\tjdk \"21\" \ud83d\ude00 end", "k\u00e9y": ""})");
  ASSERT_TRUE(v) << v.error();
  ASSERT_EQ(v->members.size(), 2u);  // repeats are kept, in order
  EXPECT_EQ(v->members[0].name, "kéy");
  EXPECT_EQ(v->members[0].value.text, "C:\\Program Files\\Java\tjdk \"21\" 😀 end");
  EXPECT_EQ(v->members[1].value.text, "");
  // Columns are 1-based and count source characters. The first value's closing quote is column 67,
  // and the comma, space, 10-character key, colon and space bring the empty string's opening quote
  // to 82.
  EXPECT_EQ(v->members[1].value.pos.column, 82u);
}

// A quote, a backslash or a control character ends a run of plain
// characters wherever it falls.
TEST(JsonReader, FindsTheEndOfAPlainRunAtEveryOffset) {
  // Runs of 0 to 19 plain characters move the closing quote, the escape and the control character
  // across every offset, so each is found at a run's start, middle or end.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string before(at, 'a');
    // White space after the closing quote is accepted.
    auto quoted = parse("\"" + before + "\"" + std::string(12, ' '));
    ASSERT_TRUE(quoted) << at << ": " << quoted.error();
    EXPECT_EQ(quoted->text, before);

    auto escaped = parse("\"" + before + "\\n" + std::string(9, 'b') + "\"");
    ASSERT_TRUE(escaped) << at << ": " << escaped.error();
    EXPECT_EQ(escaped->text, before + "\n" + std::string(9, 'b'));

    for (char control : {'\x00', '\x1f', '\n'}) {
      auto bad = parse("\"" + before + std::string(1, control) + std::string(9, 'c') + "\"");
      ASSERT_FALSE(bad) << at;
      EXPECT_EQ(bad.error(), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                                 std::to_string(at + 2));
    }
  }
  // Bytes above 0x7F (here "é" and a space and "~" around the limits) are plain.
  auto high = parse("\"\xc3\xa9\x7f ~\xc3\xa9\xc3\xa9\xc3\xa9!\"");
  ASSERT_TRUE(high) << high.error();
  EXPECT_EQ(high->text, "\xc3\xa9\x7f ~\xc3\xa9\xc3\xa9\xc3\xa9!");
}

// Each position is 1-based and names where reading stopped. That is the unexpected token, the
// closing bracket after a trailing comma, or one past the last character at end of input. For the
// bad escape it is the character after q.
TEST(JsonReader, ReportsWhereTheProblemIs) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"a": "long plain text" x})", "expected `,` or `}` at line 1 column 25"},
      {"{\n  \"a\": \"x\\\\y\",\n  \"b\" 1}", "expected `:` at line 3 column 7"},
      {"[\"abc\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 6"},
      {"[\"abc\ndef\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"\"ab\\q\"", "invalid escape at line 1 column 6"},
      {"[1, 2,]", "trailing comma at line 1 column 7"},
      {"{\"a\": 1,\n }", "trailing comma at line 2 column 2"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error(), c.error) << c.text;
  }
}

TEST(JsonReader, NamesFoundValuesByKind) {
  struct Case {
    const char* text;
    const char* found;
  } cases[] = {
      {"null", "unit value"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-0", "integer `0`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      // Too large for an integer: the nearest floating-point value.
      {"18446744073709551616", "floating point `18446744073709552000.0`"},
      {"-9223372036854775809", "floating point `-9223372036854776000.0`"},
      {"1.50", "floating point `1.5`"},
      {"1e2", "floating point `100.0`"},
      {"-2.5E-3", "floating point `-0.0025`"},
      {"1e400", "floating point `inf`"},
      {"-1e-400", "floating point `-0.0`"},
      {R"("a\u0000b\t\"\\\u001b\u007f ü")", R"(string "a\0b\t\"\\\u{1b}\u{7f} ü")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(describe_kind(*v), c.found) << c.text;
  }
}

}  // namespace
}  // namespace tarnix::json
