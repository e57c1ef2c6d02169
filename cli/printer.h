// Writes styled texts to standard output, with or without their escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/style.h"

namespace tarnix::cli {

class Printer {
 public:
  Printer(Console& console, bool colour) : console_(console), colour_(colour) {}

  bool colour() const { return colour_; }
  Console& console() { return console_; }

  Printer& operator<<(std::string_view plain_text) {
    console_.write_out(plain_text);
    return *this;
  }
  Printer& operator<<(const Styled& s) {
    // Without escapes a styled text is its text: no copy is made.
    if (!colour_ || s.is_plain()) {
      console_.write_out(s.text);
    } else {
      console_.write_out(render(s, colour_));
    }
    return *this;
  }
  // A styled text padded to a column of `width` characters.
  Printer& padded(const Styled& s, std::size_t width) {
    console_.write_out(render(s, colour_, width));
    return *this;
  }
  void flush() { console_.flush_out(); }

 private:
  Console& console_;
  bool colour_;
};

}  // namespace tarnix::cli
