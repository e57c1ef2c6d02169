// A strict JSON reader that keeps what the configuration reader must see:
// members in their order, members named twice, and where each value starts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"

namespace tarnix::json {

struct Position {
  std::size_t line = 1;
  std::size_t column = 1;
};

struct Member;

struct Value {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string text;  // a string's content, or a number as written
  std::vector<Value> elements;
  std::vector<Member> members;  // in order, repeats kept
  Position pos;
};

struct Member {
  std::string name;
  Value value;
};

// "<description> at line L column C"
std::string describe(std::string_view message, Position pos);

// Parses exactly one JSON value surrounded by optional white space (space,
// tab, line feed, carriage return). The input must already be valid UTF-8.
Expected<Value, std::string> parse(std::string_view text);

// How a value is named in type errors (see json_reasons.h): "unit value",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string describe_kind(const Value& v);

}  // namespace tarnix::json
