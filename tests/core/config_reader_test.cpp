/*
 * Tests parse_config against JSON texts: which texts are accepted, the exact first error with its
 * line and column, and how escapes and repeated aliases are handled. A Config is read as an object
 * or as a two-element array (current, versions). A JdkEntry is read as an object with a required
 * path or as a three-element array. Unknown members are skipped, but a known member that appears
 * twice is rejected.
 */
#include "core/java/config_reader.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

// name becomes the generated test name through the lambda at the end of INSTANTIATE_TEST_SUITE_P,
// so it must be a valid identifier. A null error_part checks only that parsing fails, not what it
// says.
struct ReadCase {
  const char* name;
  const char* text;
  bool ok;
  const char* error_part;  // for failures: a piece of the description
};

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, AcceptsAndRejects) {
  const auto& c = GetParam();
  auto r = parse_config(c.text);
  EXPECT_EQ(r.has_value(), c.ok) << c.text;
  // Only rejected cases that name an expected piece check the text, and such a message must also
  // carry a " at line " position.
  if (!r && c.error_part) {
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
  }
}

// Worth knowing when adding rows: one byte-order mark is skipped only as the very first bytes, so
// a second one or one after white space is "expected value". "array_forms" shows null as the array
// form of an absent current and of absent optional entry fields. Numbers are reported in their own
// kind, so 1e2 is a floating point `100.0`, not an integer. Deep nesting is refused even inside a
// member that would otherwise be skipped.
INSTANTIATE_TEST_SUITE_P(
    Config, ReaderTable,
    ::testing::Values(
        ReadCase{"minimal", R"({"versions":{}})", true, nullptr},
        ReadCase{"members_any_order", R"({"versions":{},"current":"a"})", true, nullptr},
        ReadCase{"unknown_members", R"({"x":[1,{"y":2}],"versions":{"a":{"path":"p","z":true}}})", true, nullptr},
        ReadCase{"array_forms", R"([null,{"a":["p",null,null]}])", true, nullptr},
        ReadCase{"white_space", " \t\r\n{\"versions\":{}}\n\r\t ", true, nullptr},
        ReadCase{"empty_object", "{}", false, "missing field `versions`"},
        ReadCase{"empty_file", "", false, "EOF while parsing"},
        ReadCase{"only_space", "  \n ", false, "EOF while parsing"},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF{\"versions\":{}}", true, nullptr},
        ReadCase{"byte_order_mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF{\"versions\":{}}", false, "expected value"},
        ReadCase{"byte_order_mark_after_space", " \xEF\xBB\xBF{\"versions\":{}}", false, "expected value"},
        ReadCase{"duplicate_current", R"({"current":null,"versions":{},"current":"a"})", false,
                 "duplicate field `current`"},
        ReadCase{"duplicate_versions", R"({"versions":{},"versions":{}})", false, "duplicate field `versions`"},
        ReadCase{"duplicate_path", R"({"versions":{"a":{"path":"p","path":"q"}}})", false, "duplicate field `path`"},
        ReadCase{"short_array", R"([null])", false, "struct Config with 2 elements"},
        ReadCase{"long_array", R"([null,{},1])", false, nullptr},
        ReadCase{"not_struct", R"("text")", false, "expected struct Config"},
        ReadCase{"current_number", R"({"current":5,"versions":{}})", false, "integer `5`, expected a string"},
        ReadCase{"versions_array", R"({"versions":[]})", false, "expected a map"},
        // Found values are named as the desktop's argument errors name them.
        ReadCase{"versions_text", R"({"versions":"a\u0000\"\u007f"})", false,
                 R"(invalid type: string "a\0\"\u{7f}", expected a map)"},
        ReadCase{"current_exponent", R"({"current":1e2,"versions":{}})", false, "floating point `100.0`"},
        ReadCase{"entry_short", R"({"versions":{"a":["p",null]}})", false, "struct JdkEntry with 3 elements"},
        ReadCase{"entry_not_struct", R"({"versions":{"a":1.5}})", false, "expected struct JdkEntry"},
        ReadCase{"entry_no_path", R"({"versions":{"a":{"vendor":null}}})", false, "missing field `path`"},
        ReadCase{"path_null", R"({"versions":{"a":{"path":null}}})", false, "expected a string"},
        ReadCase{"vendor_bool", R"({"versions":{"a":{"path":"p","vendor":true}}})", false, "boolean `true`"},
        ReadCase{"trailing_comma", R"({"versions":{},})", false, nullptr},
        ReadCase{"trailing_text", R"({"versions":{}} x)", false, "trailing characters"},
        ReadCase{"comment", "{\"versions\":{}} // c", false, nullptr},
        ReadCase{"lone_surrogate", R"({"current":"\ud800","versions":{}})", false, "surrogate"},
        ReadCase{"deep_nesting",
                 "{\"x\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                 "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]",
                 false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader stops at the first problem it meets, in the order of the text:
// a value of the wrong type is named even when the text goes wrong after it,
// and the elements of a tuple are read before its length is judged.
TEST(ConfigReader, ReportsTheFirstProblemOfTheText) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"current":5,"versions":{} x)", "invalid type: integer `5`, expected a string at line 1 column 12"},
      {R"({"versions":[1,}, "x")", "invalid type: sequence, expected a map at line 1 column 13"},
      {R"({"versions":{"a":{"path":"p","vendor":7 "x"}}})",
       "invalid type: integer `7`, expected a string at line 1 column 39"},
      {R"([null,{},[1 2]])", "trailing characters at line 1 column 10"},
      {R"({"versions":{"a":[1,null,null,2]}})", "invalid type: integer `1`, expected a string at line 1 column 19"},
      {R"({"versions":{"a":["p",null,null,2]}})", "trailing characters at line 1 column 33"},
      {R"({"versions":{"a":["p",null]}})",
       "invalid length 2, expected struct JdkEntry with 3 elements at line 1 column 18"},
      {R"({"versions":{"a":{"vendor":null}}, "versions":1})", "missing field `path` at line 1 column 18"},
      {R"({"versions":{}, "versions":[}, x)", "duplicate field `versions` at line 1 column 28"},
      {R"({"x":[1,{"y":tru}],"versions":5})", "expected value at line 1 column 14"},
  };
  // Each message must match in full, including the 1-based column. In the first case,
  // `{"current":5` is 12 characters, so column 12 is the last character of the bad value, and the
  // stray x after it is never reached.
  for (const auto& c : cases) {
    auto r = parse_config(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(ConfigReader, DecodesEscapesAndKeepsTheLaterAlias) {
  auto r = parse_config(R"({"current":"\u00e4\ud83d\ude00","versions":{"a":{"path":"1"},"a":{"path":"2"}}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r->current, "ä😀");
  ASSERT_EQ(r->versions.size(), 1u);
  EXPECT_EQ(r->versions.at("a").path, "2");
  EXPECT_FALSE(r->versions.at("a").detected_version);
}

}  // namespace
}  // namespace tarnix
