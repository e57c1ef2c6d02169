/*
 * Checks that serialize_config turns a Config into JSON text with a fixed layout: a two-space
 * indent, current before versions, each entry's path, detected_version and vendor in that order,
 * and null for every absent optional. The tests compare exact strings, one written by hand and one
 * from nlohmann::ordered_json::dump(2), so any change in spacing, key order or escaping makes them
 * fail.
 */
#include "core/java/config_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tarnix {
namespace {

TEST(ConfigWriter, WritesTheExactLayout) {
  Config c;
  c.current = "java17";
  c.versions["java17"] = {"C:\\Program Files\\Java\\jdk-17", std::string("17.0.2"), std::string("Oracle Corporation")};
  EXPECT_EQ(*serialize_config(c),
            "{\n"
            "  \"current\": \"java17\",\n"
            "  \"versions\": {\n"
            "    \"java17\": {\n"
            "      \"path\": \"C:\\\\Program Files\\\\Java\\\\jdk-17\",\n"
            "      \"detected_version\": \"17.0.2\",\n"
            "      \"vendor\": \"Oracle Corporation\"\n"
            "    }\n"
            "  }\n"
            "}");
  // An empty Config writes current as null and versions as an empty object kept on one line.
  EXPECT_EQ(*serialize_config(Config{}), "{\n  \"current\": null,\n  \"versions\": {}\n}");
}

TEST(ConfigWriter, EscapesOnlyWhatJsonRequires) {
  Config c;
  c.versions["ä\"q"] = {"a\\b\x01\x1f\b\t\n\f\r/ü€", std::nullopt, std::nullopt};
  EXPECT_EQ(*serialize_config(c),
            "{\n  \"current\": null,\n  \"versions\": {\n    \"ä\\\"q\": {\n"
            "      \"path\": \"a\\\\b\\u0001\\u001f\\b\\t\\n\\f\\r/ü€\",\n"
            "      \"detected_version\": null,\n      \"vendor\": null\n    }\n  }\n}");
}

// The written form is the one the JSON library writes with an indent of two.
TEST(ConfigWriter, WritesWhatTheJsonLibraryWrites) {
  Config c;
  c.current = "z\x7f";
  const std::string odd[] = {
      "",        "plain",  "C:\\Program Files\\Java", std::string("nul\0x", 5), "\x01\x1f\x7f\b\t\n\f\r\"",
      "Zoë ∑ 😀", "/slash/"};
  int i = 0;
  for (const auto& s : odd) {
    // Each string goes into both a key and the values, and i rises by two per pass, so no key is
    // repeated.
    c.versions["alias" + std::to_string(i++) + s] = {s, s, std::nullopt};
    c.versions["bare" + std::to_string(i++)] = {s, std::nullopt, s};
  }
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  root["current"] = *c.current;
  nlohmann::ordered_json versions = nlohmann::ordered_json::object();
  auto opt = [](const std::optional<std::string>& s) {
    return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json();
  };
  // The reference walks the same map in its own iteration order, so an exact match also requires
  // serialize_config to write versions in that order.
  for (const auto& [alias, e] : c.versions) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["path"] = e.path;
    entry["detected_version"] = opt(e.detected_version);
    entry["vendor"] = opt(e.vendor);
    versions[alias] = std::move(entry);
  }
  root["versions"] = std::move(versions);
  EXPECT_EQ(*serialize_config(c), root.dump(2));
}

}  // namespace
}  // namespace tarnix
