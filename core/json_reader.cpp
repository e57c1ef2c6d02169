#include "core/json_reader.h"

#include <cstdint>

#include "core/java/json_reasons.h"
#include "core/text.h"

namespace tarnix::json {
namespace {

constexpr int kMaxDepth = 128;

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Expected<Value, std::string> run() {
    skip_ws();
    Value v;
    if (auto err = value(v, 0); !err.empty()) return unexpected(err);
    skip_ws();
    if (i_ != s_.size()) return unexpected(describe("trailing characters", pos()));
    return v;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;

  Position pos() const { return {line_, i_ - line_start_ + 1}; }
  bool eof() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }
  void advance() {
    if (s_[i_] == '\n') {
      ++line_;
      line_start_ = i_ + 1;
    }
    ++i_;
  }
  void skip_ws() {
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
  std::string fail(std::string_view what) const { return describe(what, pos()); }
  std::string eof_error(std::string_view what) const { return describe(what, pos()); }

  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();  // no line feed among its letters
    return true;
  }

  std::string value(Value& v, int depth) {
    if (eof()) return eof_error("EOF while parsing a value");
    v.pos = pos();
    const char c = peek();
    switch (c) {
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
      case '[':
        if (depth >= kMaxDepth) return fail("recursion limit exceeded");
        v.type = Value::Type::Array;
        return array(v, depth + 1);
      case '{':
        if (depth >= kMaxDepth) return fail("recursion limit exceeded");
        v.type = Value::Type::Object;
        return object(v, depth + 1);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          v.type = Value::Type::Number;
          return number(v.text);
        }
        return fail("expected value");
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  std::string number(std::string& out) {
    const std::size_t start = i_;
    if (peek() == '-') advance();
    if (eof()) return eof_error("EOF while parsing a value");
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

  bool hex4(std::uint32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (eof()) return false;
      const char c = peek();
      std::uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
      out = out * 16 + d;
      advance();
    }
    return true;
  }

  std::string string(std::string& out) {
    advance();  // opening quote
    while (true) {
      if (eof()) return eof_error("EOF while parsing a string");
      const char c = peek();
      if (c == '"') {
        advance();
        return {};
      }
      if (static_cast<unsigned char>(c) < 0x20)
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        // A run of plain characters is copied at once; none of them is a
        // line feed, so the position moves by the run's length.
        const std::size_t end = text::json_plain_run_end(s_, i_);
        out.append(s_, i_, end - i_);
        i_ = end;
        continue;
      }
      advance();
      if (eof()) return eof_error("EOF while parsing a string");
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

  // Past the opening bracket of a list or an object that `close` ends: sets
  // `done` when it is empty.
  std::string open(char close, const char* eof_text, bool& done) {
    advance();
    skip_ws();
    if (eof()) return eof_error(eof_text);
    done = peek() == close;
    if (done) advance();
    return {};
  }

  // After an element of a list or a member of an object: a ',' leads to the
  // next one, `close` ends them (sets `done`).
  std::string next(char close, const char* eof_text, const char* expected, bool& done) {
    skip_ws();
    if (eof()) return eof_error(eof_text);
    done = peek() == close;
    if (done) {
      advance();
      return {};
    }
    if (peek() != ',') return fail(expected);
    advance();
    skip_ws();
    if (!eof() && peek() == close) return fail("trailing comma");
    return {};
  }

  std::string array(Value& v, int depth) {
    constexpr const char* kEof = "EOF while parsing a list";
    bool done = false;
    if (auto err = open(']', kEof, done); !err.empty() || done) return err;
    while (!done) {
      if (auto err = value(v.elements.emplace_back(), depth); !err.empty()) return err;
      if (auto err = next(']', kEof, "expected `,` or `]`", done); !err.empty()) return err;
    }
    return {};
  }

  std::string object(Value& v, int depth) {
    constexpr const char* kEof = "EOF while parsing an object";
    bool done = false;
    if (auto err = open('}', kEof, done); !err.empty() || done) return err;
    v.members.reserve(3);  // the configuration's records have three members
    while (!done) {
      if (eof()) return eof_error(kEof);
      if (peek() != '"') return fail("key must be a string");
      // Read in place, not built aside and moved in.
      Member& member = v.members.emplace_back();
      if (auto err = string(member.name); !err.empty()) return err;
      skip_ws();
      if (eof()) return eof_error(kEof);
      if (peek() != ':') return fail("expected `:`");
      advance();
      skip_ws();
      if (auto err = value(member.value, depth); !err.empty()) return err;
      if (auto err = next('}', kEof, "expected `,` or `}`", done); !err.empty()) return err;
    }
    return {};
  }
};

}  // namespace

std::string describe(std::string_view message, Position pos) {
  return std::string(message) + " at line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

Expected<Value, std::string> parse(std::string_view text) { return Parser(text).run(); }

std::string describe_kind(const Value& v) {
  switch (v.type) {
    case Value::Type::Null: return std::string(kFoundUnit);
    case Value::Type::Bool: return found_boolean(v.boolean);
    case Value::Type::Number: return found_number(v.text);
    case Value::Type::String: return found_string(v.text);
    case Value::Type::Array: return std::string(kFoundSequence);
    case Value::Type::Object: return std::string(kFoundMap);
  }
  return std::string(kFoundUnit);
}

}  // namespace tarnix::json
