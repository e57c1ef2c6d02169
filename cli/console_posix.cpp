// The console streams on systems other than Windows: plain file descriptors.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/console.h"

namespace tarnix::cli {
namespace {

// Writes until all text is out, retrying a write that a signal interrupted and skipping past what
// a partial write already sent.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the stream is gone: nothing more can be shown
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

class PosixConsole final : public BufferedConsole {
 public:
  // Checked once at construction; BufferedConsole then uses it to flush on each finished line.
  PosixConsole() : terminal_(::isatty(STDOUT_FILENO) == 1) {}
  // Output still buffered when the console is destroyed is written out.
  ~PosixConsole() override { flush_out(); }

  bool stdout_is_terminal() override { return terminal_; }

  void raw_out(std::string_view text) override { write_all(STDOUT_FILENO, text); }
  void raw_err(std::string_view text) override { write_all(STDERR_FILENO, text); }

  Expected<std::optional<std::string>, std::string> read_line() override {
    // A prompt left in the buffer is shown before the read blocks.
    flush_out();
    auto line = read_units_of_line<char>([](char& c) -> Expected<bool, std::string> {
      for (;;) {
        // Reads one byte at a time, so nothing past the line feed is taken from standard input.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unexpected(std::string(std::strerror(errno)));
        // A return of 0 bytes means end of input and ends the line.
        return n == 1;
      }
    });
    if (!line) return pass_error(line);
    return line_from_utf8(std::move(*line));
  }

 private:
  bool terminal_;
};

}  // namespace

std::unique_ptr<Console> make_system_console() { return std::make_unique<PosixConsole>(); }

}  // namespace tarnix::cli
