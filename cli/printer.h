// Writes styled texts to standard output, with or without their escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/style.h"

namespace tarnix::cli {

// On a terminal every text is written as terminal_text gives it; to a file or
// a pipe, where the text is data, unchanged.
class Printer {
 public:
  Printer(Console& console, bool colour)
      : console_(console), colour_(colour), terminal_(console.stdout_is_terminal()) {}

  bool colour() const { return colour_; }
  Console& console() { return console_; }

  // A text as it is written (for the widths of columns).
  std::string shown(std::string_view text) const { return terminal_ ? terminal_text(text) : std::string(text); }

  Printer& operator<<(std::string_view plain_text) {
    write(plain_text);
    return *this;
  }
  Printer& operator<<(const Styled& s) {
    // Without escapes a styled text is its text.
    if (!colour_ || s.is_plain()) {
      write(s.text);
    } else {
      console_.write_out(rendered(s, 0));
    }
    return *this;
  }
  // A styled text padded to a column of `width` characters.
  Printer& padded(const Styled& s, std::size_t width) {
    console_.write_out(rendered(s, width));
    return *this;
  }
  void flush() { console_.flush_out(); }

 private:
  void write(std::string_view text) {
    if (terminal_) {
      console_.write_out(terminal_text(text));
    } else {
      console_.write_out(text);
    }
  }
  std::string rendered(const Styled& s, std::size_t width) const {
    if (!terminal_) return render(s, colour_, width);
    Styled shown_text = s;
    shown_text.text = terminal_text(s.text);
    return render(shown_text, colour_, width);
  }

  Console& console_;
  bool colour_;
  bool terminal_;
};

}  // namespace tarnix::cli
