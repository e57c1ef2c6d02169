#include "cli/style.h"

#include <utility>

namespace tarnix::cli {

Styled plain(std::string text) { return Styled{std::move(text)}; }
Styled colored(std::string text, Color c) {
  Styled s{std::move(text)};
  s.color = c;
  return s;
}
Styled red(std::string text) { return colored(std::move(text), Color::Red); }
Styled green(std::string text) { return colored(std::move(text), Color::Green); }
Styled yellow(std::string text) { return colored(std::move(text), Color::Yellow); }
Styled blue(std::string text) { return colored(std::move(text), Color::Blue); }
Styled cyan(std::string text) { return colored(std::move(text), Color::Cyan); }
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
  if (auto force = get_env("CLICOLOR_FORCE"); force && *force != "0") return true;
  if (get_env("NO_COLOR")) return false;
  if (!stdout_is_terminal) return false;
  auto clicolor = get_env("CLICOLOR");
  return !clicolor || *clicolor != "0";
}

std::size_t char_count(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string render(const Styled& s, bool colour, std::size_t width) {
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
  if (s.bold) add("1");
  if (s.dimmed) add("2");
  if (s.underline) add("4");
  if (s.italic) add("3");
  switch (s.color) {
    case Color::None: break;
    case Color::Red: add("31"); break;
    case Color::Green: add("32"); break;
    case Color::Yellow: add("33"); break;
    case Color::Blue: add("34"); break;
    case Color::Cyan: add("36"); break;
  }
  std::string out = "\x1b[" + codes + "m";
  out += s.text;
  out.append(fill, ' ');
  out += "\x1b[0m";
  return out;
}

}  // namespace tarnix::cli
