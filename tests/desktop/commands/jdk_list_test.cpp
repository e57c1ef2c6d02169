// Reading the `jdks` argument in its object and array forms.
#include "desktop/commands/jdk_list.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarnix::desktop {
namespace {

// nlohmann::json::parse throws on bad text, so the cases here always feed valid JSON and test only
// the reader.
TextResult<std::vector<DiscoveredJdk>> read(const char* json) {
  return read_discovered_jdk_list(nlohmann::json::parse(json));
}

// Each case pairs an input with the exact refusal text, which follows patterns such as "invalid
// type: <found>, expected <what>" and "missing field `<name>`".
TEST(JdkListReader, RefusalsAndTheirReasons) {
  const std::pair<const char*, const char*> cases[] = {
      // The list itself.
      {R"({})", "invalid type: map, expected a sequence"},
      {R"(null)", "invalid type: unit value, expected a sequence"},
      {R"("x")", "invalid type: string \"x\", expected a sequence"},
      // Elements that are neither objects nor arrays.
      {R"([1])", "invalid type: integer `1`, expected struct DiscoveredJdk"},
      {R"([null])", "invalid type: unit value, expected struct DiscoveredJdk"},
      {R"(["C:\\jdk"])", R"(invalid type: string "C:\\jdk", expected struct DiscoveredJdk)"},
      // Object form: required fields, tested in field order after all members.
      {R"([{"path":"p","suggested_alias":"a"}])", "missing field `already_configured`"},
      {R"([{"already_configured":true}])", "missing field `path`"},
      {R"([{"path":"p","already_configured":false}])", "missing field `suggested_alias`"},
      {R"([{}])", "missing field `path`"},
      // Object form: wrong types; the first wrong member in key order wins.
      {R"([{"vendor":3,"already_configured":"yes"}])", "invalid type: string \"yes\", expected a boolean"},
      {R"([{"vendor":3,"path":"p"}])", "invalid type: integer `3`, expected a string"},
      {R"([{"path":null,"suggested_alias":"a","already_configured":true}])",
       "invalid type: unit value, expected a string"},
      {R"([{"path":"p","suggested_alias":1.5,"already_configured":true}])",
       "invalid type: floating point `1.5`, expected a string"},
      {R"([{"path":"p","detected_version":false,"suggested_alias":"a","already_configured":true}])",
       "invalid type: boolean `false`, expected a string"},
      {R"([{"path":"p","suggested_alias":"a","already_configured":null}])",
       "invalid type: unit value, expected a boolean"},
      // A wrong member is reported before a missing field.
      {R"([{"already_configured":0}])", "invalid type: integer `0`, expected a boolean"},
      // Array form: lengths.
      {R"([[]])", "invalid length 0, expected struct DiscoveredJdk with 5 elements"},
      {R"([["p",null,null,"a"]])", "invalid length 4, expected struct DiscoveredJdk with 5 elements"},
      {R"([["p",null,null,"a",true,1]])", "invalid length 6, expected fewer elements in array"},
      // Array form: types are judged before the length.
      {R"([["p",7]])", "invalid type: integer `7`, expected a string"},
      {R"([["p",null,null,"a","no"]])", "invalid type: string \"no\", expected a boolean"},
      {R"([[1,null,null,"a",true,1]])", "invalid type: integer `1`, expected a string"},
      {R"([["p",null,null,"a",true,{}]])", "invalid length 6, expected fewer elements in array"},
      // One bad element refuses the whole list.
      {R"([{"path":"p","suggested_alias":"a","already_configured":true},{"path":"q"}])",
       "missing field `suggested_alias`"},
  };
  // ASSERT_FALSE ends the whole test on its first failure, so later cases go unchecked, and
  // error() is never read from a successful result.
  for (const auto& [json, reason] : cases) {
    auto list = read(json);
    ASSERT_FALSE(list.has_value()) << json;
    EXPECT_EQ(list.error(), reason) << json;
  }
}

// The object form ignores unknown members such as "extra", however they are nested. The array form
// is positional: path, detected_version, vendor, suggested_alias, already_configured, as element 1
// shows.
TEST(JdkListReader, AcceptsBothFormsInOrder) {
  auto list = read(R"([
    {"path":"C:\\Java\\jdk-21","detected_version":"21.0.2","vendor":"Oracle","suggested_alias":"java21",
     "already_configured":false,"extra":[1,2,{"x":null}]},
    ["C:\\Java\\jdk-17",null,"Eclipse Adoptium","java17",true],
    {"path":"","suggested_alias":"","already_configured":true,"vendor":null}
  ])");
  ASSERT_TRUE(list.has_value()) << list.error();
  ASSERT_EQ(list->size(), 3u);
  // The DiscoveredJdk initializer takes the fields in that same positional order.
  EXPECT_EQ((*list)[0], (DiscoveredJdk{"C:\\Java\\jdk-21", "21.0.2", "Oracle", "java21", false}));
  EXPECT_EQ((*list)[1], (DiscoveredJdk{"C:\\Java\\jdk-17", std::nullopt, "Eclipse Adoptium", "java17", true}));
  // Empty strings are accepted as path and alias, and a vendor given as null reads the same as an
  // absent one: std::nullopt.
  EXPECT_EQ((*list)[2], (DiscoveredJdk{"", std::nullopt, std::nullopt, "", true}));
}

// An empty array is a valid list of no JDKs.
TEST(JdkListReader, EmptyListAndFieldNames) {
  auto list = read("[]");
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->empty());

  // Field names match exactly. A different case, camelCase or a trailing space gives std::nullopt.
  EXPECT_EQ(read_discovered_jdk_field("suggested_alias"), DiscoveredJdkField::SuggestedAlias);
  EXPECT_EQ(read_discovered_jdk_field("already_configured"), DiscoveredJdkField::AlreadyConfigured);
  EXPECT_EQ(read_discovered_jdk_field("Path"), std::nullopt);
  EXPECT_EQ(read_discovered_jdk_field("suggestedAlias"), std::nullopt);
  EXPECT_EQ(read_discovered_jdk_field("path "), std::nullopt);
}

}  // namespace
}  // namespace tarnix::desktop
