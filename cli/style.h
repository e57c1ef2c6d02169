// Styled console text: colours, attributes, icons and column padding.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix::cli {

enum class Colour { None, Red, Green, Yellow, Blue, Cyan };

struct Styled {
  std::string text;
  Colour colour = Colour::None;
  bool bold = false;
  bool dimmed = false;
  bool italic = false;
  bool underline = false;

  bool is_plain() const { return colour == Colour::None && !bold && !dimmed && !italic && !underline; }
  Styled bolded() const {
    Styled s = *this;
    s.bold = true;
    return s;
  }
  Styled underlined() const {
    Styled s = *this;
    s.underline = true;
    return s;
  }
};

Styled plain(std::string text);
Styled coloured(std::string text, Colour c);
Styled red(std::string text);
Styled green(std::string text);
Styled yellow(std::string text);
Styled blue(std::string text);
Styled cyan(std::string text);
Styled bold(std::string text);
Styled dimmed(std::string text);
Styled italic(std::string text);
// Bold and underlined, alone on its line.
Styled heading(std::string text);

namespace icon {
inline constexpr std::string_view kCheck = "\u2714";
inline constexpr std::string_view kWarning = "\u26A0";
inline constexpr std::string_view kCross = "\u2717";
inline constexpr std::string_view kInfo = "\u2139";
inline constexpr std::string_view kPlay = "\u25B6";
}  // namespace icon

// Whether styles are written out, from the environment and whether standard
// output is a terminal.
bool colour_enabled(const std::function<std::optional<std::string>(std::string_view)>& get_env,
                    bool stdout_is_terminal);

// A text as a terminal is given it: each control character but the line feed
// written visibly ("\x1b" for ESC), so that a text from config.json or the
// system cannot move the cursor, rewrite the screen or hide what follows it.
std::string terminal_text(std::string_view utf8);

// The number of characters (Unicode scalar values) of a UTF-8 text.
std::size_t char_count(std::string_view utf8);

// A styled text as written to the console: padded with spaces to `width`
// characters (inside the escapes), with or without its escapes.
std::string render(const Styled& s, bool colour, std::size_t width = 0);

}  // namespace tarnix::cli
