/*
 * Builds Styled values and turns them into console text. Each helper sets one colour or attribute;
 * colour_enabled decides from the environment whether escapes are written, terminal_text shows
 * control characters visibly line by line, and render joins a Styled with padding counted in
 * characters rather than bytes.
 */
#include "cli/style.h"

#include <utility>

#include "core/text/controls.h"

namespace tarnix::cli {

Styled plain(std::string text) { return Styled{std::move(text)}; }
Styled coloured(std::string text, Colour c) {
  Styled s{std::move(text)};
  s.colour = c;
  return s;
}
Styled red(std::string text) { return coloured(std::move(text), Colour::Red); }
Styled green(std::string text) { return coloured(std::move(text), Colour::Green); }
Styled yellow(std::string text) { return coloured(std::move(text), Colour::Yellow); }
Styled blue(std::string text) { return coloured(std::move(text), Colour::Blue); }
Styled cyan(std::string text) { return coloured(std::move(text), Colour::Cyan); }
Styled bold(std::string text) {
  Styled s{std::move(text)};
  s.bold = true;
  return s;
}
Styled dimmed(std::string text) {
  Styled s{std::move(text)};
  s.dimmed = true;
  return s;
}
Styled italic(std::string text) {
  Styled s{std::move(text)};
  s.italic = true;
  return s;
}
Styled heading(std::string text) { return bold(std::move(text)).underlined(); }

bool colour_enabled(const std::function<std::optional<std::string>(std::string_view)>& get_env,
                    bool stdout_is_terminal) {
  // CLICOLOR_FORCE with any value but "0" turns styles on even when NO_COLOR is set or output is
  // not a terminal.
  if (auto force = get_env("CLICOLOR_FORCE"); force && *force != "0") return true;
  // NO_COLOR turns styles off whatever its value, an empty one included.
  if (get_env("NO_COLOR")) return false;
  if (!stdout_is_terminal) return false;
  auto clicolour = get_env("CLICOLOR");
  // On a terminal styles stay on unless CLICOLOR is exactly "0".
  return !clicolour || *clicolour != "0";
}

std::string terminal_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each line is converted separately and its line feed put back, so the line feed alone stays a
  // real control character.
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find('\n', start);
    out +=
        text::visible_controls(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

std::size_t char_count(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) {
    // Every byte but a UTF-8 continuation byte (10xxxxxx) begins a character: "é" is two bytes and
    // one character.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string render(const Styled& s, bool colour, std::size_t width) {
  // A width of 0 skips counting; a text already as wide as width or wider gets no fill.
  const std::size_t chars = width > 0 ? char_count(s.text) : 0;
  const std::size_t fill = width > chars ? width - chars : 0;
  if (!colour || s.is_plain()) {
    std::string out = s.text;
    out.append(fill, ' ');
    return out;
  }
  std::string codes;
  auto add = [&codes](std::string_view code) {
    if (!codes.empty()) codes += ';';
    codes += code;
  };
  // Codes join with ';', so a heading (bold, underlined) starts with ESC[1;4m; the reset ESC[0m
  // comes after the padding.
  if (s.bold) add("1");
  if (s.dimmed) add("2");
  if (s.underline) add("4");
  if (s.italic) add("3");
  switch (s.colour) {
    case Colour::None: break;
    case Colour::Red: add("31"); break;
    case Colour::Green: add("32"); break;
    case Colour::Yellow: add("33"); break;
    case Colour::Blue: add("34"); break;
    case Colour::Cyan: add("36"); break;
  }
  std::string out = "\x1b[" + codes + "m";
  out += s.text;
  out.append(fill, ' ');
  out += "\x1b[0m";
  return out;
}

}  // namespace tarnix::cli
