#include "core/java/config_reader.h"

#include "core/json_reader.h"
#include "core/json_reasons.h"

namespace tarnix {
namespace {

using json::Status;
using json::Value;
using Type = json::Value::Type;

// The file is read in one pass that builds the records as it goes and stops
// at the first problem it meets, in the order of the text.

// The error for a value of the wrong type that starts here: a null, boolean,
// number or string is read first, to be named with what it holds.
Status type_error(json::Reader& r, Type type, std::string_view expected) {
  Value found;
  found.type = type;
  found.pos = r.pos();
  if (type != Type::Array && type != Type::Object) {
    if (auto s = r.scalar(found); !s) return s;
  }
  return unexpected(json::describe(json::invalid_type(json::describe_kind(found), expected), found.pos));
}

Status read_text(json::Reader& r, std::string& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type != Type::String) return type_error(r, type, "a string");
  return r.string(out);
}

Status read_optional_text(json::Reader& r, std::optional<std::string>& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type == Type::Null) {
    Value null;
    out.reset();
    return r.scalar(null);
  }
  if (type != Type::String) return type_error(r, type, "a string");
  out.emplace();
  return r.string(*out);
}

// The tuple form of a struct is an array of exactly `n` elements that starts
// at `start`. Fewer elements are an invalid length judged there; more are
// trailing characters. First: past the '[' of one that is not empty.
Status tuple_begin(json::Reader& r, int depth, json::Position start, std::string_view expected) {
  bool done = false;
  if (auto s = r.begin_array(depth, done); !s) return s;
  if (done) return unexpected(json::describe(json::invalid_length(0, expected), start));
  return {};
}

// After element `i` (counted from 1): past the ',' before the next one, or
// past the ']' after the last.
Status tuple_next(json::Reader& r, std::size_t i, std::size_t n, json::Position start, std::string_view expected) {
  bool done = false;
  if (auto s = r.next_element(done); !s) return s;
  if (i < n && done) return unexpected(json::describe(json::invalid_length(i, expected), start));
  if (i == n && !done) return r.fail("trailing characters");
  return {};
}

Status read_entry(json::Reader& r, int depth, JdkEntry& e) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  const json::Position start = r.pos();
  bool done = false;
  if (type == Type::Array) {
    constexpr std::string_view kExpected = "struct JdkEntry with 3 elements";
    if (auto s = tuple_begin(r, depth, start, kExpected); !s) return s;
    if (auto s = read_text(r, e.path); !s) return s;
    if (auto s = tuple_next(r, 1, 3, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, e.detected_version); !s) return s;
    if (auto s = tuple_next(r, 2, 3, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, e.vendor); !s) return s;
    return tuple_next(r, 3, 3, start, kExpected);
  }
  if (type != Type::Object) return type_error(r, type, "struct JdkEntry");
  if (auto s = r.begin_object(depth, done); !s) return s;
  bool seen_path = false, seen_ver = false, seen_vendor = false;
  std::string name;
  while (!done) {
    name.clear();
    if (auto s = r.member_name(name); !s) return s;
    bool* seen = nullptr;
    if (name == "path")
      seen = &seen_path;
    else if (name == "detected_version")
      seen = &seen_ver;
    else if (name == "vendor")
      seen = &seen_vendor;
    if (!seen) {
      if (auto s = r.skip_value(depth + 1); !s) return s;
    } else {
      if (*seen) return unexpected(json::describe(json::duplicate_field(name), r.pos()));
      *seen = true;
      Status read = seen == &seen_path  ? read_text(r, e.path)
                    : seen == &seen_ver ? read_optional_text(r, e.detected_version)
                                        : read_optional_text(r, e.vendor);
      if (!read) return read;
    }
    if (auto s = r.next_member(done); !s) return s;
  }
  if (!seen_path) return unexpected(json::describe(json::missing_field("path"), start));
  return {};
}

Status read_versions(json::Reader& r, int depth, std::unordered_map<std::string, JdkEntry>& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type != Type::Object) return type_error(r, type, "a map");
  bool done = false;
  if (auto s = r.begin_object(depth, done); !s) return s;
  while (!done) {
    std::string alias;
    if (auto s = r.member_name(alias); !s) return s;
    JdkEntry e;
    if (auto s = read_entry(r, depth + 1, e); !s) return s;
    out.insert_or_assign(std::move(alias), std::move(e));  // a later member of the same alias replaces the earlier
    if (auto s = r.next_member(done); !s) return s;
  }
  return {};
}

Status read_config(json::Reader& r, Config& c) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  const json::Position start = r.pos();
  bool done = false;
  if (type == Type::Array) {
    constexpr std::string_view kExpected = "struct Config with 2 elements";
    if (auto s = tuple_begin(r, 0, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, c.current); !s) return s;
    if (auto s = tuple_next(r, 1, 2, start, kExpected); !s) return s;
    if (auto s = read_versions(r, 1, c.versions); !s) return s;
    return tuple_next(r, 2, 2, start, kExpected);
  }
  if (type != Type::Object) return type_error(r, type, "struct Config");
  if (auto s = r.begin_object(0, done); !s) return s;
  bool seen_current = false, seen_versions = false;
  std::string name;
  while (!done) {
    name.clear();
    if (auto s = r.member_name(name); !s) return s;
    const bool current = name == "current";
    if (current || name == "versions") {
      bool& seen = current ? seen_current : seen_versions;
      if (seen) return unexpected(json::describe(json::duplicate_field(name), r.pos()));
      seen = true;
      Status read = current ? read_optional_text(r, c.current) : read_versions(r, 1, c.versions);
      if (!read) return read;
    } else if (auto s = r.skip_value(1); !s) {
      return s;
    }
    if (auto s = r.next_member(done); !s) return s;
  }
  if (!seen_versions) return unexpected(json::describe(json::missing_field("versions"), start));
  return {};
}

}  // namespace

Expected<Config, std::string> parse_config(std::string_view text) {
  // Editors on Windows may start UTF-8 files with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  json::Reader r(text);
  Config config;
  if (auto s = read_config(r, config); !s) return pass_error(s);
  if (auto s = r.end(); !s) return pass_error(s);
  return config;
}

}  // namespace tarnix
