#include "core/text/case.h"
#include "core/text/controls.h"
#include "core/text/split.h"
#include "core/text/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnix::text {
namespace {

TEST(LowerCase, MapsFullUnicodeWithoutLocaleRules) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Program Files\\JDK-17", "c:\\program files\\jdk-17"},
      {"ÄÖÜ ÉÈ Ñ", "äöü éè ñ"},
      {"ΑΒΓ", "αβγ"},
      {"ΟΔΟΣ", "οδος"},    // final sigma at the end of a word
      {"ΣΑ", "σα"},        // not final
      {"İ", "i\xCC\x87"},  // dotted capital I: two characters
      {"I", "i"},          // no Turkish rule
      {"ПРИВЕТ", "привет"},
      {"Ⅻ", "ⅻ"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, outside the BMP
      {"ß", "ß"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.in), c.out) << c.in;
}

// Every ASCII character, at every place in a word, and text that turns out
// not to be ASCII after a few words.
TEST(LowerCase, MapsEveryAsciiCharacterWhereverItStands) {
  for (int c = 0; c < 0x80; ++c) {
    const char expected = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
    for (std::size_t at = 0; at < 19; ++at) {
      std::string in(19, 'Q'), out(19, 'q');
      in[at] = static_cast<char>(c);
      out[at] = expected;
      ASSERT_EQ(to_lower(in), out) << "character " << c << " at " << at;
    }
  }
  EXPECT_EQ(to_lower("C:\\PROGRAM FILES\\JDK-17\\ÄÖ"), "c:\\program files\\jdk-17\\äö");
  EXPECT_EQ(to_lower("ABCDEFGH\xFF"), "abcdefgh\xFF");
}

TEST(LowerCase, PassesInvalidBytesThrough) {
  EXPECT_EQ(to_lower("A\xFF"
                     "B"),
            "a\xFF"
            "b");
}

TEST(WordCharacter, LettersAndDigitsOfEveryScriptAndUnderscore) {
  const std::pair<char32_t, bool> cases[] = {
      {U'a', true},      {U'Z', true},   {U'0', true},  {U'_', true},  {U'-', false}, {U' ', false},
      {U'@', false},     {U'[', false},  {U'`', false}, {U'{', false}, {0xE9, true},  // é
      {0x0660, true},                                                                 // Arabic-Indic digit zero
      {0x00B2, true},                                                                 // superscript two, a number
      {0x4E00, true},    {0x9FFF, true},  // both ends of a range given as first and last
      {0x0301, false},                    // a combining mark
      {0x00D7, false},                    // the multiplication sign, between letters
      {0x1F600, false},                   // an emoji
      {0x10FFFF, false},
  };
  for (const auto& [c, word] : cases) EXPECT_EQ(is_word_character(c), word) << std::hex << static_cast<unsigned>(c);
}

// The control characters are C0, DEL and C1, found as characters: a byte of
// a longer character or an invalid byte is none. Shown, each becomes "\x" and
// two hexadecimal digits, and nothing else changes.
TEST(Controls, FoundAndShownAsCharacters) {
  struct Case {
    std::string text;
    std::optional<char32_t> first;
    std::string shown;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Java", std::nullopt, "C:\\Program Files\\Java"},
      {"J\u00e4va \u65e5\u672c \U0001F600", std::nullopt, "J\u00e4va \u65e5\u672c \U0001F600"},
      {"a\u00a0b\u2028c\u200bd", std::nullopt,
       "a\u00a0b\u2028c\u200bd"},                                      // spaces and format characters are no controls
      {"\xC2\xA0\xE2\x80\x9B", std::nullopt, "\xC2\xA0\xE2\x80\x9B"},  // 0x9B inside a longer character
      {"\x9B\xC2", std::nullopt, "\x9B\xC2"},                          // invalid bytes, passed over
      {std::string("C:\\jdk17") + '\0' + "x", U'\0', "C:\\jdk17\\x00x"},
      {"\x1b[2J\x07", U'\x1b', "\\x1b[2J\\x07"},
      {"a\tb\nc\rd", U'\t', "a\\x09b\\x0ac\\x0dd"},
      {"\x1f \x7f", 0x1F, "\\x1f \\x7f"},
      {"csi\xC2\x9B"
       "31m\xC2\x80\xC2\x9F",
       0x9B, "csi\\x9b31m\\x80\\x9f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(first_control(c.text), c.first);
    EXPECT_EQ(visible_controls(c.text), c.shown);
  }
  for (char32_t c : {0x00, 0x1F, 0x7F, 0x80, 0x9F}) EXPECT_TRUE(is_control(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x20, 0x7E, 0xA0, 0xAD, 0x2028, 0xE0001})
    EXPECT_FALSE(is_control(c)) << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(code_point_name(0x1B), "U+001B");
  EXPECT_EQ(code_point_name(0xE0041), "U+E0041");
}

// By the general categories Cf, Zl and Zp of the Unicode database, in every plane.
TEST(Controls, InvisibleFormatCharactersByTheUnicodeDatabase) {
  // U+2065 is unassigned between two runs; U+E0100 is a variation selector.
  for (char32_t c : {0x00AD, 0x0600, 0x200B, 0x200F, 0x2028, 0x202E, 0x2064, 0x2066, 0xFEFF, 0xFFFB, 0x110BD, 0x1BCA0,
                     0x1BCA3, 0x1D173, 0x1D17A, 0xE0001, 0xE0020, 0xE007F}) {
    EXPECT_TRUE(is_invisible_format(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : {0x61, 0xA0, 0x301, 0x2065, 0x1D17B, 0xE0080, 0xE0100, 0x1F600, 0x10FFFF}) {
    EXPECT_FALSE(is_invisible_format(c)) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(first_control_or_format("a\U000E0041\x1b"), char32_t{0xE0041});
  EXPECT_EQ(first_control_or_format("ab\x1b\u202E"), char32_t{0x1B});
  EXPECT_EQ(first_control_or_format("\xED\xA0\x80\U0001F600"), std::nullopt);  // an encoded surrogate is invalid
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim("  \t\r\n x y \n"), "x y");
  EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");      // no-break space, ideographic space
  EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
}

TEST(Utf8, LossyDecodingReplacesEachInvalidSequence) {
  EXPECT_EQ(utf8_lossy("ok"), "ok");
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");                              // truncated sequence: one replacement
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // encoded surrogate
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_TRUE(is_valid_utf8("€𝄞"));
  // An invalid byte is seen at every offset, and a character is whole
  // wherever it stands.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string ascii(at, 'x');
    EXPECT_FALSE(is_valid_utf8(ascii + "\xFF" + std::string(10, 'y'))) << at;
    EXPECT_FALSE(is_valid_utf8(ascii + "\xE2\x82")) << at;
    EXPECT_TRUE(is_valid_utf8(ascii + "\xE2\x82\xAC" + std::string(10, 'y'))) << at;
  }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacement) {
  EXPECT_EQ(utf16_to_utf8(u"a\xD800"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf16_to_utf8(u"\U0001D11E"), "𝄞");
  EXPECT_EQ(utf8_to_utf16("𝄞x"), std::u16string(u"\U0001D11Ex"));
  EXPECT_EQ(utf8_to_utf16("\xFF"), std::nullopt);
}

TEST(Utf16, ValidOnlyWithEverySurrogatePaired) {
  for (std::u16string ok : {u"", u"abc", u"\U0001D11E", u"a\U0001D11Eb"}) EXPECT_TRUE(is_valid_utf16(ok));
  for (std::u16string bad : {u"\xD800",
                             u"a\xD800"
                             "b",
                             u"\xDC00", u"\xDC00\xD800", u"x\xD834"}) {
    EXPECT_FALSE(is_valid_utf16(bad));
  }
}

TEST(Utf16, LittleEndianUnitsIgnoreAFinalOddByte) {
  EXPECT_EQ(utf16le_units(std::string("J\0\x34\xD8\0", 5)), std::u16string(u"J\xD834"));
  EXPECT_EQ(utf16le_units(std::string("\0\0", 2)), std::u16string(1, u'\0'));  // NULs are kept
}

TEST(Lines, DropLineEndsButKeepLoneCarriageReturns) {
  const auto ls = lines("a\r\nb\n\rc\nd\r");
  ASSERT_EQ(ls.size(), 4u);
  EXPECT_EQ(ls[0], "a");
  EXPECT_EQ(ls[1], "b");
  EXPECT_EQ(ls[2], "\rc");
  EXPECT_EQ(ls[3], "d\r");
  EXPECT_EQ(first_line("x\r\ny"), "x");
  EXPECT_EQ(first_line("only"), "only");
  EXPECT_EQ(split(";a;;", ';').size(), 4u);
}

}  // namespace
}  // namespace tarnix::text
