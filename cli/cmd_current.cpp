#include "cli/commands.h"
#include "core/java/environment.h"

namespace tarnix::cli {
namespace {

// Lines of a program's output: split at each line feed, a carriage return
// right before it dropped, no extra line after a final line feed.
std::vector<std::string_view> output_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  while (!s.empty()) {
    const std::size_t nl = s.find('\n');
    std::string_view line = s.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    s.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

CommandResult run_current(Printer& out) {
  auto status = env_status();
  if (!status) return unexpected(error_message(status.error()));
  const EnvStatus& s = *status;

  out << heading("Current Java Status") << "\n\n";

  out << "  Config alias   : ";
  if (s.current_alias) {
    out << green(*s.current_alias).bolded();
  } else {
    out << dimmed("not set");
  }
  out << "\n";

  out << "  JAVA_HOME      : ";
  if (!s.java_home) {
    out << red("not set");
  } else {
    out << cyan(*s.java_home);
    if (!s.java_home_valid) out << red(" [invalid]");
  }
  out << "\n";

  out << "  java in PATH   : ";
  if (!s.java_in_path) {
    out << yellow("not found") << " (open a new terminal to pick up changes)";
  } else {
    out << cyan(*s.java_in_path);
  }
  out << "\n";

  if (s.java_version_output) {
    out << "\n  java -version output:\n";
    for (std::string_view line : output_lines(*s.java_version_output)) {
      out << "    " << dimmed(std::string(line)) << "\n";
    }
  }
  return {};
}

}  // namespace tarnix::cli
