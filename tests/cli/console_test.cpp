// The process's own console streams: what reaches a pipe or a terminal, and
// in which order. Each test points the standard streams somewhere of its own,
// then writes a barrier straight to the same place: whatever the console
// passed on before the barrier is read before it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/console.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace tarnix::cli {
namespace {

constexpr std::string_view kBarrier = "<barrier>";

#ifdef _WIN32

// Standard output and standard error both into one pipe.
class SharedPipe {
 public:
  SharedPipe() {
    saved_out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    saved_err_ = GetStdHandle(STD_ERROR_HANDLE);
    ok_ = CreatePipe(&read_, &write_, nullptr, 1 << 16) && SetStdHandle(STD_OUTPUT_HANDLE, write_) &&
          SetStdHandle(STD_ERROR_HANDLE, write_);
  }
  ~SharedPipe() {
    restore();
    if (read_) CloseHandle(read_);
  }
  bool ok() const { return ok_; }
  void write_barrier() {
    DWORD n = 0;
    WriteFile(write_, kBarrier.data(), static_cast<DWORD>(kBarrier.size()), &n, nullptr);
  }
  // Everything written, once the streams are given back.
  std::string read_all() {
    restore();
    std::string all;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read_, buf, sizeof buf, &n, nullptr) && n > 0) all.append(buf, n);
    return all;
  }

 private:
  void restore() {
    if (!write_) return;
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
    SetStdHandle(STD_ERROR_HANDLE, saved_err_);
    CloseHandle(write_);
    write_ = nullptr;
  }
  HANDLE saved_out_ = nullptr, saved_err_ = nullptr, read_ = nullptr, write_ = nullptr;
  bool ok_ = false;
};

#else

// Points a standard descriptor at another file while it lives.
class Redirect {
 public:
  Redirect(int stream, int target) : stream_(stream), saved_(dup(stream)) {
    ok_ = saved_ >= 0 && dup2(target, stream) >= 0;
  }
  ~Redirect() { restore(); }
  bool ok() const { return ok_; }
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, stream_);
    close(saved_);
    saved_ = -1;
  }

 private:
  int stream_;
  int saved_;
  bool ok_ = false;
};

class SharedPipe {
 public:
  SharedPipe() {
    int fds[2];
    if (pipe(fds) != 0) return;
    read_ = fds[0];
    write_ = fds[1];
    out_ = std::make_unique<Redirect>(STDOUT_FILENO, write_);
    err_ = std::make_unique<Redirect>(STDERR_FILENO, write_);
  }
  ~SharedPipe() {
    restore();
    if (read_ >= 0) close(read_);
  }
  bool ok() const { return read_ >= 0 && out_->ok() && err_->ok(); }
  void write_barrier() { (void)!::write(write_, kBarrier.data(), kBarrier.size()); }
  std::string read_all() {
    restore();
    std::string all;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(read_, buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(n));
    return all;
  }

 private:
  void restore() {
    out_.reset();
    err_.reset();
    if (write_ >= 0) close(write_);
    write_ = -1;
  }
  int read_ = -1, write_ = -1;
  std::unique_ptr<Redirect> out_, err_;
};

#endif

TEST(SystemConsole, AnErrorLineNeverOvertakesTheOutputBeforeIt) {
  std::string seen;
  bool is_terminal = true;
  {
    SharedPipe pipe;
    ASSERT_TRUE(pipe.ok());
    auto console = make_system_console();
    is_terminal = console->stdout_is_terminal();
    console->write_out("first line\n");
    console->write_out("Validating path... ");
    console->write_err("Error: Invalid JDK path\n");
    pipe.write_barrier();
    console->write_out("after\n");
    console.reset();  // writes out what is still held
    seen = pipe.read_all();
  }
  EXPECT_FALSE(is_terminal);
  EXPECT_EQ(seen, "first line\nValidating path... Error: Invalid JDK path\n<barrier>after\n");
}

#ifndef _WIN32

// A pseudo-terminal in raw mode (no line-end translation), its terminal side
// as standard output.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios mode{};
    if (tcgetattr(slave_, &mode) != 0) return;
    cfmakeraw(&mode);
    if (tcsetattr(slave_, TCSANOW, &mode) != 0) return;
    out_ = std::make_unique<Redirect>(STDOUT_FILENO, slave_);
  }
  ~Terminal() {
    out_.reset();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return out_ && out_->ok(); }
  void give_back() { out_.reset(); }

  // Writes the barrier on the terminal side and reads the other side up to
  // and including it.
  std::string read_to_barrier() {
    (void)!::write(slave_, kBarrier.data(), kBarrier.size());
    std::string seen;
    char buf[4096];
    while (seen.find(kBarrier) == std::string::npos) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::unique_ptr<Redirect> out_;
};

TEST(SystemConsole, ATerminalSeesEachLineWhenItIsWritten) {
  Terminal terminal;
  ASSERT_TRUE(terminal.ok());
  auto console = make_system_console();
  const bool is_terminal = console->stdout_is_terminal();
  console->write_out("Configured Java Versions\n");
  const std::string first = terminal.read_to_barrier();
  console->write_out("\xe2\x96\xb6 java21  ");
  console->write_out("21.0.2\n");
  const std::string second = terminal.read_to_barrier();
  console.reset();
  terminal.give_back();

  EXPECT_TRUE(is_terminal);
  EXPECT_EQ(first, "Configured Java Versions\n<barrier>");
  EXPECT_EQ(second, "\xe2\x96\xb6 java21  21.0.2\n<barrier>");
}

#endif

}  // namespace
}  // namespace tarnix::cli
