// A strict JSON reader that keeps what the configuration reader must see:
// members in their order, members named twice, and where each value starts.
#pragma once

#include <cstdint>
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

// Success, or the description of the first problem ("... at line L column C").
using Status = Expected<void, std::string>;

// Parses exactly one JSON value surrounded by optional white space (space,
// tab, line feed, carriage return). The input must already be valid UTF-8.
Expected<Value, std::string> parse(std::string_view text);

// Walks a JSON text one step at a time, for a reader that builds its own
// records while it reads and stops at the first problem it meets. Every step
// returns its Status. The input must already be valid UTF-8.
//
// A value is read at a position where no white space is left: after the
// constructor, `begin_array`, `next_element` and `member_name`.
class Reader {
 public:
  // Starts at the first character after the leading white space.
  explicit Reader(std::string_view text);

  // Where the next character is.
  Position pos() const;
  // The error `what`, described at that place.
  Unexpected<std::string> fail(std::string_view what) const;

  // The type of the value that starts here; nothing is read.
  Status value_type(Value::Type& type) const;
  // Reads the null, boolean, number or string that starts here into `v`:
  // its type, position and content.
  Status scalar(Value& v);
  // Reads the string that starts here, its escapes decoded, onto `out`.
  Status string(std::string& out);
  // Reads a whole value of any type and drops it. `depth` is how many lists
  // and objects hold it.
  Status skip_value(int depth);

  // Past the '[' or '{' that starts here; `done` tells that it holds nothing.
  // `depth` is how many lists and objects hold it.
  Status begin_array(int depth, bool& done);
  Status begin_object(int depth, bool& done);
  // After an element: past the ',' before the next one, or past the closing
  // ']' (and `done` is set).
  Status next_element(bool& done);
  // Reads the name of the next member of an object and the ':' after it.
  Status member_name(std::string& name);
  // After a member's value: past the ',' before the next member, or past the
  // closing '}' (and `done` is set).
  Status next_member(bool& done);

  // After the one value: only white space may follow.
  Status end();

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;

  bool eof() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }
  void advance();
  void skip_ws();
  bool literal(std::string_view word);
  Status number(std::string& out);
  bool hex4(std::uint32_t& out);
  Status open(char close, const char* eof_text, int depth, bool& done);
  Status next(char close, const char* eof_text, const char* expected, bool& done);
};

// How a value is named in type errors (see json_reasons.h): "unit value",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string describe_kind(const Value& v);

}  // namespace tarnix::json
