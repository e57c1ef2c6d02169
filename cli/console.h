// The console streams of the program: standard output, standard error and
// one line of standard input. The system's own implementation lives in
// console_posix.cpp and console_win32.cpp; tests use one in memory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace tarnix::cli {

class Console {
 public:
  virtual ~Console() = default;

  // Turns on the interpretation of escape sequences where the console needs
  // it. Failures are ignored.
  virtual void enable_virtual_terminal() {}
  virtual bool stdout_is_terminal() = 0;

  // UTF-8 text. Standard output may be buffered until `flush_out`; writing
  // to standard error first writes out what standard output holds.
  virtual void write_out(std::string_view text) = 0;
  virtual void write_err(std::string_view text) = 0;
  virtual void flush_out() = 0;

  // One line of standard input, up to and including its line feed; none at
  // the end of input with nothing read. Fails with a description when the
  // input cannot be read or is not valid text.
  virtual Expected<std::optional<std::string>, std::string> read_line() = 0;
};

// A console that buffers standard output: a terminal sees each line as it is
// finished, a file or pipe gets larger pieces. Subclasses write the bytes.
class BufferedConsole : public Console {
 public:
  void write_out(std::string_view text) override {
    buffer_.append(text);
    if ((stdout_is_terminal() && text.find('\n') != std::string_view::npos) || buffer_.size() >= 64 * 1024) flush_out();
  }
  void write_err(std::string_view text) override {
    flush_out();
    raw_err(text);
  }
  void flush_out() override {
    raw_out(buffer_);
    buffer_.clear();
  }

 protected:
  virtual void raw_out(std::string_view text) = 0;
  virtual void raw_err(std::string_view text) = 0;

 private:
  std::string buffer_;
};

// The read loop of `Console::read_line`, for bytes or UTF-16 units: up to
// and including the first line feed, or to the end of input. `read_unit`
// stores the next unit and returns true, returns false at the end of input,
// or fails with a description.
template <class Unit, class ReadUnit>
Expected<std::basic_string<Unit>, std::string> read_units_of_line(ReadUnit read_unit) {
  std::basic_string<Unit> line;
  for (;;) {
    Unit unit{};
    Expected<bool, std::string> got = read_unit(unit);
    if (!got) return pass_error(got);
    if (!*got) break;
    line.push_back(unit);
    if (unit == Unit('\n')) break;
  }
  return line;
}

// A line read by `read_units_of_line` as `read_line` returns it: none when
// nothing was read, a failure when it is not valid text.
Expected<std::optional<std::string>, std::string> line_from_utf8(std::string line);
Expected<std::optional<std::string>, std::string> line_from_utf16(const std::u16string& line);

// The process's own console streams (console_posix.cpp or console_win32.cpp).
std::unique_ptr<Console> make_system_console();

}  // namespace tarnix::cli
