/*
 * Checks that append_string adds a double-quoted JSON string to an existing buffer, escaping the
 * quote, the backslash and control characters below 0x20. Fixed cases pin the exact escape forms,
 * and a sweep moves each escaped kind across every offset of a 19-character block. A seeded
 * pseudo-random run compares whole mixtures with pieces encoded one at a time.
 */
#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace tarnix::json {
namespace {

TEST(JsonString, EscapesQuoteBackslashAndControlsOnly) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", "\"\""},
      {"C:\\jdk \"17\"", "\"C:\\\\jdk \\\"17\\\"\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
      {"/ \x7F é 𝄞", "\"/ \x7F é 𝄞\""},  // '/', DEL and non-ASCII stay as they are
  };
  for (const auto& c : cases) {
    // Starting from a nonempty buffer shows the text is appended, not written over it.
    std::string out = "x";
    append_string(out, c.in);
    EXPECT_EQ(out, std::string("x") + c.out) << c.in;
  }
  // A character to escape is seen wherever it stands, and one escape can
  // follow another at once.
  for (std::size_t at = 0; at < 19; ++at) {
    for (const auto& [c, escaped] :
         {std::pair<char, std::string>{'"', "\\\""}, {'\\', "\\\\"}, {'\x01', "\\u0001"}, {'\t', "\\t"}}) {
      std::string in(19, 'a');
      in[at] = c;
      std::string out;
      append_string(out, in + in);
      // For example, with a quote at 0 each half is a backslash, the quote, then 18 a's.
      const std::string half = std::string(at, 'a') + escaped + std::string(18 - at, 'a');
      ASSERT_EQ(out, "\"" + half + half + "\"") << int(c) << " at " << at;
    }
  }
}

TEST(JsonString, EscapesDenseMixturesAsEachCharacterAlone) {
  const std::string pieces[] = {"a",  "\"",   "\\",      std::string(1, '\0'), "\x01", "\x1f", "\n", "\t",
                                "\b", "\x7f", "\xc3\xa9"};
  std::uint32_t state = 1;
  for (int round = 0; round < 400; ++round) {
    std::string in, expected = "\"";
    const int length = round % 41;
    for (int i = 0; i < length; ++i) {
      // A linear congruential step from a fixed seed, wrapping modulo 2^32, so every run draws the
      // same pieces.
      state = state * 1103515245u + 12345u;
      const std::string& piece = pieces[(state >> 16) % std::size(pieces)];
      in += piece;
      std::string alone;
      append_string(alone, piece);
      // The one-piece encoding without its two surrounding quotes is what that piece must add
      // inside the longer string.
      expected += alone.substr(1, alone.size() - 2);
    }
    expected += "\"";
    std::string out = "prefix";
    append_string(out, in);
    ASSERT_EQ(out, "prefix" + expected) << round;
  }
}

}  // namespace
}  // namespace tarnix::json
