// The console streams on Windows: wide characters to a console window, UTF-8
// bytes to a file or a pipe.
#include <windows.h>

#include "cli/console.h"
#include "core/platform/platform.h"
#include "core/text/utf.h"

namespace tarnix::cli {
namespace {

// True only for a character device that also accepts GetConsoleMode; a redirected file or pipe
// fails this and is written as UTF-8 bytes.
bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

void write_handle(HANDLE h, bool console, std::string_view text) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE || text.empty()) return;
  if (console) {
    // A console window takes UTF-16 through WriteConsoleW, and invalid UTF-8 is converted lossily
    // rather than rejected.
    const std::u16string wide = text::utf8_to_utf16_lossy(text);
    const wchar_t* p = reinterpret_cast<const wchar_t*>(wide.data());
    std::size_t left = wide.size();
    while (left > 0) {
      // Writes at most 8192 units per call; `written` counts UTF-16 units, so the pointer advances
      // by units.
      const DWORD chunk = static_cast<DWORD>(left > 8192 ? 8192 : left);
      DWORD written = 0;
      // A failed write or one of zero units stops output, so the loop cannot spin forever.
      if (!WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) return;
      p += written;
      left -= written;
    }
    return;
  }
  while (!text.empty()) {
    // Files and pipes get the UTF-8 bytes unchanged, in chunks of up to 1 MiB.
    const DWORD chunk = static_cast<DWORD>(text.size() > (1u << 20) ? (1u << 20) : text.size());
    DWORD written = 0;
    if (!WriteFile(h, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

// Must be called right after the failing call, before any other call replaces the last error.
std::string describe_last_error() { return platform::current().describe_os_error(GetLastError()); }

class WinConsole final : public BufferedConsole {
 public:
  // The console flags are computed from handles that are already stored, which works because
  // members are declared, and so initialised, in this order.
  WinConsole()
      : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(GetStdHandle(STD_ERROR_HANDLE)),
        in_(GetStdHandle(STD_INPUT_HANDLE)),
        out_console_(is_console(out_)),
        err_console_(is_console(err_)) {}
  ~WinConsole() override { flush_out(); }

  // Reads the output handle afresh and keeps the existing mode bits, adding only the processing
  // flag, and only when that flag is missing.
  void enable_virtual_terminal() override {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(h, &mode)) mode = 0;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
      SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }

  bool stdout_is_terminal() override { return out_console_; }

  void raw_out(std::string_view text) override { write_handle(out_, out_console_, text); }
  void raw_err(std::string_view text) override { write_handle(err_, err_console_, text); }

  Expected<std::optional<std::string>, std::string> read_line() override {
    flush_out();
    // Console input is read as single UTF-16 units with ReadConsoleW, so `line_from_utf16` can
    // reject an unpaired surrogate; any other input is read as single bytes.
    if (is_console(in_)) {
      auto line = read_units_of_line<char16_t>([this](char16_t& c) -> Expected<bool, std::string> {
        wchar_t unit = 0;
        DWORD got = 0;
        if (!ReadConsoleW(in_, &unit, 1, &got, nullptr)) return unexpected(describe_last_error());
        c = static_cast<char16_t>(unit);
        // A successful read that returns no unit is treated as end of input.
        return got == 1;
      });
      if (!line) return pass_error(line);
      return line_from_utf16(*line);
    }
    auto line = read_units_of_line<char>([this](char& c) -> Expected<bool, std::string> {
      DWORD got = 0;
      if (!ReadFile(in_, &c, 1, &got, nullptr)) {
        const DWORD code = GetLastError();
        // A closed pipe or end of file ends the line normally instead of failing the read.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return false;
        return unexpected(platform::current().describe_os_error(code));
      }
      return got == 1;
    });
    if (!line) return pass_error(line);
    return line_from_utf8(std::move(*line));
  }

 private:
  HANDLE out_;
  HANDLE err_;
  HANDLE in_;
  bool out_console_;
  bool err_console_;
};

}  // namespace

std::unique_ptr<Console> make_system_console() { return std::make_unique<WinConsole>(); }

}  // namespace tarnix::cli
