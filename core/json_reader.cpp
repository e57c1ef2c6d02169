/*
 * Parses JSON text into a Value tree that keeps member order, repeated members and each value's
 * position, and also lets a caller step through the text itself with Reader. parse builds a
 * Reader, which skips leading white space, and read_value then recurses: value_type looks at the
 * first character, lists and objects go through the open/next pairs that handle brackets, commas
 * and depth, and anything else goes to scalar. Every step shares the Reader's offset and line
 * counters and stops at the first problem, giving the message with its line and column from
 * describe. After the top value, end allows only white space to remain.
 */
#include "core/json_reader.h"

#include <cstdint>

#include "core/json_reasons.h"
#include "core/text/hex.h"
#include "core/text/utf.h"

namespace tarnix::json {
namespace {

// open refuses a list or object at depth 128 or more; the top value has depth 0, so at most 128
// levels nest, which also bounds read_value's recursion.
constexpr int kMaxDepth = 128;
// Shared by the open and next steps so that an early end gives the same message wherever it
// happens.
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";

bool digit(char c) { return c >= '0' && c <= '9'; }

// The tree of the value that starts here.
Status read_value(Reader& r, Value& v, int depth) {
  // Recorded before anything is read, so it points at the value's first character.
  v.pos = r.pos();
  if (auto s = r.value_type(v.type); !s) return s;
  bool done = false;
  if (v.type == Value::Type::Array) {
    if (auto s = r.begin_array(depth, done); !s) return s;
    while (!done) {
      if (auto s = read_value(r, v.elements.emplace_back(), depth + 1); !s) return s;
      if (auto s = r.next_element(done); !s) return s;
    }
    // The closing bracket has already been consumed by next_element or begin_array.
    return {};
  }
  if (v.type == Value::Type::Object) {
    if (auto s = r.begin_object(depth, done); !s) return s;
    v.members.reserve(3);  // the configuration's records have three members
    while (!done) {
      // Read in place, not built aside and moved in.
      Member& member = v.members.emplace_back();
      if (auto s = r.member_name(member.name); !s) return s;
      if (auto s = read_value(r, member.value, depth + 1); !s) return s;
      if (auto s = r.next_member(done); !s) return s;
    }
    return {};
  }
  return r.scalar(v);
}

}  // namespace

// Skipping the leading white space here is what gives the first value its correct position.
Reader::Reader(std::string_view text) : s_(text) { skip_ws(); }

// The column is counted in bytes from 1: at offset 5 on a line starting at offset 3 it is 3, and a
// multi-byte UTF-8 character adds more than one.
Position Reader::pos() const { return {line_, i_ - line_start_ + 1}; }

// Only this and skip_ws count lines; code that moves i_ directly must be sure no line feed is
// passed.
void Reader::advance() {
  if (s_[i_] == '\n') {
    ++line_;
    line_start_ = i_ + 1;
  }
  ++i_;
}

// Only the four JSON white space characters are skipped; a carriage return starts no line, so
// "\r\n" counts as one line.
void Reader::skip_ws() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c == '\n') {
      ++line_;
      line_start_ = ++i_;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i_;
    } else {
      return;
    }
  }
}

Unexpected<std::string> Reader::fail(std::string_view what) const { return unexpected(describe(what, pos())); }

// When fewer characters remain than the word has, substr is shorter and the comparison fails.
bool Reader::literal(std::string_view word) {
  if (s_.substr(i_, word.size()) != word) return false;
  i_ += word.size();  // no line feed among its letters
  return true;
}

// 't' and 'f' give Bool from the first letter alone; scalar checks the whole word later.
Status Reader::value_type(Value::Type& type) const {
  if (eof()) return fail("EOF while parsing a value");
  const char c = peek();
  switch (c) {
    case 'n': type = Value::Type::Null; return {};
    case 't':
    case 'f': type = Value::Type::Bool; return {};
    case '"': type = Value::Type::String; return {};
    case '[': type = Value::Type::Array; return {};
    case '{': type = Value::Type::Object; return {};
    default:
      if (c == '-' || digit(c)) {
        type = Value::Type::Number;
        return {};
      }
      return fail("expected value");
  }
}

// The end and each literal are checked again here, so a caller stepping with Reader may call
// scalar directly.
Status Reader::scalar(Value& v) {
  if (eof()) return fail("EOF while parsing a value");
  v.pos = pos();
  switch (peek()) {
    case 'n':
      if (!literal("null")) return fail("expected value");
      v.type = Value::Type::Null;
      return {};
    case 't':
      if (!literal("true")) return fail("expected value");
      v.type = Value::Type::Bool;
      v.boolean = true;
      return {};
    case 'f':
      if (!literal("false")) return fail("expected value");
      v.type = Value::Type::Bool;
      v.boolean = false;
      return {};
    case '"': v.type = Value::Type::String; return string(v.text);
    default:
      if (peek() == '-' || digit(peek())) {
        v.type = Value::Type::Number;
        return number(v.text);
      }
      return fail("expected value");
  }
}

// Checks the JSON number grammar and keeps the text without converting it: "-" ends in EOF, "1."
// and "1e+" are invalid, and "012" reads only "0", leaving "12" for the next step to refuse.
Status Reader::number(std::string& out) {
  const std::size_t start = i_;
  if (peek() == '-') advance();
  if (eof()) return fail("EOF while parsing a value");
  if (peek() == '0') {
    advance();
  } else if (digit(peek())) {
    while (!eof() && digit(peek())) advance();
  } else {
    return fail("invalid number");
  }
  if (!eof() && peek() == '.') {
    advance();
    if (eof() || !digit(peek())) return fail("invalid number");
    while (!eof() && digit(peek())) advance();
  }
  if (!eof() && (peek() == 'e' || peek() == 'E')) {
    advance();
    if (!eof() && (peek() == '+' || peek() == '-')) advance();
    if (eof() || !digit(peek())) return fail("invalid number");
    while (!eof() && digit(peek())) advance();
  }
  out.assign(s_.substr(start, i_ - start));
  return {};
}

// Reads exactly four hex digits; on a bad or missing one it returns false with i_ after the digits
// already read.
bool Reader::hex4(std::uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (eof()) return false;
    const int d = text::hex_value(peek());
    if (d < 0) return false;
    out = out * 16 + static_cast<std::uint32_t>(d);
    advance();
  }
  return true;
}

Status Reader::string(std::string& out) {
  advance();  // opening quote
  while (true) {
    if (eof()) return fail("EOF while parsing a string");
    const char c = peek();
    if (c == '"') {
      advance();
      return {};
    }
    // Raw bytes below 0x20, tab and line feed included, must be escaped; this is also why copied
    // bytes can skip advance's line count.
    if (static_cast<unsigned char>(c) < 0x20)
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c != '\\') {
      out.push_back(c);
      ++i_;  // not a line feed
      continue;
    }
    advance();
    if (eof()) return fail("EOF while parsing a string");
    const char e = peek();
    advance();
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t u = 0;
        if (!hex4(u)) return fail("invalid escape");
        // A trailing surrogate is refused unless it follows a leading one.
        if (u >= 0xDC00 && u <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
        if (u >= 0xD800 && u <= 0xDBFF) {
          if (s_.substr(i_, 2) != "\\u") return fail("lone leading surrogate in hex escape");
          advance();
          advance();
          std::uint32_t lo = 0;
          if (!hex4(lo)) return fail("invalid escape");
          if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        }
        text::append_utf8(out, u);
        break;
      }
      default: return fail("invalid escape");
    }
  }
}

Status Reader::skip_value(int depth) {
  // Skipped values are rare (members the reader does not know): the tree is
  // read and dropped, so that one walk reads every value.
  Value skipped;
  // The depth limit and every syntax rule still apply, so a malformed unknown member still fails
  // the read.
  return read_value(*this, skipped, depth);
}

// Past the opening bracket of a list or an object that `close` ends: sets
// `done` when it is empty.
Status Reader::open(char close, const char* eof_text, int depth, bool& done) {
  // The depth is checked before the bracket is consumed, so the error points at the bracket.
  if (depth >= kMaxDepth) return fail("recursion limit exceeded");
  advance();
  skip_ws();
  if (eof()) return fail(eof_text);
  // `done` is set only when the close follows at once after white space, as in "[ ]".
  done = peek() == close;
  if (done) advance();
  return {};
}

// After an element of a list or a member of an object: a ',' leads to the
// next one, `close` ends them (sets `done`).
Status Reader::next(char close, const char* eof_text, const char* expected, bool& done) {
  skip_ws();
  if (eof()) return fail(eof_text);
  done = peek() == close;
  if (done) {
    advance();
    return {};
  }
  if (peek() != ',') return fail(expected);
  advance();
  skip_ws();
  // Without this check "[1,]" would fail as "expected value" and "{"a":1,}" as "key must be a
  // string"; here both give a named error at the closing bracket.
  if (!eof() && peek() == close) return fail("trailing comma");
  return {};
}

Status Reader::begin_array(int depth, bool& done) { return open(']', kEofList, depth, done); }
Status Reader::begin_object(int depth, bool& done) { return open('}', kEofObject, depth, done); }
Status Reader::next_element(bool& done) { return next(']', kEofList, "expected `,` or `]`", done); }
Status Reader::next_member(bool& done) { return next('}', kEofObject, "expected `,` or `}`", done); }

// Repeated names are not checked; on success the position is at the first character of the
// member's value.
Status Reader::member_name(std::string& name) {
  if (eof()) return fail(kEofObject);
  if (peek() != '"') return fail("key must be a string");
  if (auto s = string(name); !s) return s;
  skip_ws();
  if (eof()) return fail(kEofObject);
  if (peek() != ':') return fail("expected `:`");
  advance();
  skip_ws();
  return {};
}

Status Reader::end() {
  skip_ws();
  if (!eof()) return fail("trailing characters");
  return {};
}

std::string describe(std::string_view message, Position pos) {
  return std::string(message) + " at line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

Expected<Value, std::string> parse(std::string_view text) {
  Reader r(text);
  Value v;
  // The top value is read at depth 0; the first failure is passed on as is.
  if (auto s = read_value(r, v, 0); !s) return pass_error(s);
  if (auto s = r.end(); !s) return pass_error(s);
  return v;
}

std::string describe_kind(const Value& v) {
  switch (v.type) {
    case Value::Type::Null: return std::string(kFoundUnit);
    case Value::Type::Bool: return found_boolean(v.boolean);
    case Value::Type::Number: return found_number(v.text);
    case Value::Type::String: return found_string(v.text);
    case Value::Type::Array: return std::string(kFoundSequence);
    case Value::Type::Object: return std::string(kFoundMap);
  }
  // Reached only if `type` holds a value outside the enumeration.
  return std::string(kFoundUnit);
}

}  // namespace tarnix::json
