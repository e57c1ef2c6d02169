// Styled text as it reaches the console, and when colour is used at all.
#include <gtest/gtest.h>

#include <map>

#include "cli/style.h"

namespace tarnix::cli {
namespace {

TEST(Style, EscapesInTheirOrder) {
  struct Case {
    Styled s;
    std::size_t width;
    std::string coloured;
  };
  // bolded puts "1;" ahead of the colour code ("1;32"), and the padding spaces go inside the
  // escapes, before the reset. A width at or below the text's length adds nothing and never cuts
  // the text, as "too long for it" at width 4 shows.
  for (const auto& c : std::vector<Case>{
           {plain("x"), 0, "x"},
           {plain("ab"), 4, "ab  "},
           {heading("Diagnostics Report"), 0, "\x1b[1;4mDiagnostics Report\x1b[0m"},
           {green("\u2714").bolded(), 0, "\x1b[1;32m\u2714\x1b[0m"},
           {dimmed(""), 20, "\x1b[2m" + std::string(20, ' ') + "\x1b[0m"},
           {cyan("17.0.2"), 12, "\x1b[36m17.0.2      \x1b[0m"},
           {italic("hint"), 0, "\x1b[3mhint\x1b[0m"},
           {red("x").bolded(), 0, "\x1b[1;31mx\x1b[0m"},
           {yellow("y"), 0, "\x1b[33my\x1b[0m"},
           {blue("i"), 0, "\x1b[34mi\x1b[0m"},
           {cyan("too long for it"), 4, "\x1b[36mtoo long for it\x1b[0m"},
       }) {
    EXPECT_EQ(render(c.s, true, c.width), c.coloured);
    // Without colour: the text and the same filling spaces.
    std::string bare = c.s.text;
    // Padding here counts bytes. This agrees with the renderer only because every row with a width
    // above zero is ASCII.
    if (c.width > c.s.text.size()) bare.append(c.width - c.s.text.size(), ' ');
    EXPECT_EQ(render(c.s, false, c.width), bare);
  }
}

TEST(Style, PaddingCountsCharacters) {
  // Five two-byte characters take five of the column's characters.
  EXPECT_EQ(render(plain("\u00e9\u00e9\u00e9\u00e9\u00e9"), false, 10), "\u00e9\u00e9\u00e9\u00e9\u00e9     ");
  EXPECT_EQ(char_count("\u25B6a\U0001F600"), 3u);
}

// Every line of a text keeps its line feed; any other control character is shown.
TEST(Style, TerminalTextShowsControlsButLineFeeds) {
  // ESC, tab and CR become "\x" plus two hex digits, so a CR LF pair ends as "\x0d" followed by a
  // real line feed. Text that is not ASCII, such as the arrow, passes through unchanged.
  EXPECT_EQ(terminal_text("a\x1b[2J\nb\tc\r\n\n"), "a\\x1b[2J\nb\\x09c\\x0d\n\n");
  EXPECT_EQ(terminal_text(""), "");
  EXPECT_EQ(terminal_text("\u25B6 java21"), "\u25B6 java21");
}

TEST(Style, ColourDecision) {
  struct Case {
    std::map<std::string, std::string> env;
    bool terminal;
    bool expected;
  };
  // A CLICOLOR_FORCE value other than "0" turns colour on without a terminal and beats NO_COLOR.
  // "0" leaves the choice to the other rules. NO_COLOR turns colour off even when empty.
  // CLICOLOR=0 turns it off, but CLICOLOR=1 cannot turn it on without a terminal. Otherwise the
  // terminal decides.
  for (const auto& c : std::vector<Case>{
           {{}, true, true},
           {{}, false, false},
           {{{"CLICOLOR_FORCE", "1"}}, false, true},
           {{{"CLICOLOR_FORCE", "0"}}, true, true},
           {{{"CLICOLOR_FORCE", "0"}}, false, false},
           {{{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false, true},
           {{{"NO_COLOR", ""}}, true, false},
           {{{"NO_COLOR", "1"}}, true, false},
           {{{"CLICOLOR", "0"}}, true, false},
           {{{"CLICOLOR", "1"}}, true, true},
           {{{"CLICOLOR", "1"}}, false, false},
       }) {
    // Looks names up in the row's map and returns nullopt for a name it lacks, so an empty
    // NO_COLOR stays different from no NO_COLOR at all.
    auto get = [&](std::string_view name) -> std::optional<std::string> {
      auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(colour_enabled(get, c.terminal), c.expected) << c.env.size() << " " << c.terminal;
  }
}

}  // namespace
}  // namespace tarnix::cli
