// A console in memory: what the program writes, and the input it reads.
#pragma once

#include <optional>
#include <string>

#include "cli/console.h"

namespace tarnix::cli::testing {

class MemoryConsole final : public Console {
 public:
  std::string out;
  std::string err;
  bool terminal = false;
  // What standard input holds; none is a read failure.
  std::optional<std::string> input = std::string();
  int reads = 0;
  // Everything written, both streams, in order: "[out]..." / "[err]..." pieces.
  std::string both;

  bool stdout_is_terminal() override { return terminal; }
  void write_out(std::string_view text) override {
    out.append(text);
    both.append(text);
  }
  void write_err(std::string_view text) override {
    err.append(text);
    both.append("[err]");
    both.append(text);
  }
  void flush_out() override {}
  Expected<std::optional<std::string>, std::string> read_line() override {
    ++reads;
    if (!input) return unexpected(std::string("read failed"));
    if (input->empty()) return std::optional<std::string>();
    const std::size_t nl = input->find('\n');
    std::string line = input->substr(0, nl == std::string::npos ? std::string::npos : nl + 1);
    input->erase(0, line.size());
    return std::optional<std::string>(line);
  }
};

}  // namespace tarnix::cli::testing
