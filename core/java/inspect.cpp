// Checking JDK folders and reading a JDK's version and vendor.
#include "core/java/inspect.h"

#include <vector>

#include "core/java/folder_path.h"
#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/split.h"
#include "core/text/utf.h"

namespace tarnix {
namespace {

std::string_view strip_quotes(std::string_view v) {
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  return v;
}

// Version and vendor from the text of a `release` file; none when it holds no
// JAVA_VERSION line.
std::optional<ProbeResult> parse_release(std::string_view content) {
  constexpr std::string_view kVersionKey = "JAVA_VERSION=";
  constexpr std::string_view kVendorKey = "IMPLEMENTOR=";
  std::optional<std::string> version;
  std::optional<std::string> vendor;
  for (std::string_view line : text::lines(content)) {
    if (text::starts_with(line, kVersionKey)) {
      version = std::string(strip_quotes(line.substr(kVersionKey.size())));
    } else if (text::starts_with(line, kVendorKey)) {
      vendor = std::string(strip_quotes(line.substr(kVendorKey.size())));
    }
  }
  if (!version) return std::nullopt;
  return ProbeResult{std::move(*version), vendor ? std::move(*vendor) : std::string("Unknown")};
}

// Version and vendor from what a launcher printed on its error stream for
// `-version`: the first line that mentions "version" and holds two quotes.
std::optional<ProbeResult> parse_launcher_output(std::string_view err_text) {
  for (std::string_view line : text::lines(err_text)) {
    if (!text::contains(line, "version")) continue;
    std::size_t open = line.find('"');
    if (open == std::string_view::npos) continue;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) continue;
    std::string vendor = text::starts_with(line, "openjdk") ? "OpenJDK"
                         : text::starts_with(line, "java")  ? "Oracle"
                                                            : "Unknown";
    return ProbeResult{std::string(line.substr(open + 1, close - open - 1)), std::move(vendor)};
  }
  return std::nullopt;
}

std::string java_exe_in(std::string_view root) { return bin_folder_of(root) + "\\java.exe"; }

}  // namespace

Result<void> check_jdk_root(std::string_view path) {
  // Programs inside the folder prove that it exists and is a folder, so a
  // valid JDK costs two queries; the folder itself is asked about only to
  // tell why a check failed. (An empty path would look for "bin" in the
  // current folder.)
  std::optional<Result<void>> programs;
  if (!path.empty()) {
    programs = check_jdk_programs(path);
    if (*programs) return {};
  }
  auto& p = platform::current();
  auto info = p.metadata(path);
  if (!info) return unexpected(CoreError::invalid_jdk_path("Path does not exist: " + std::string(path)));
  if (!info->is_directory) {
    return unexpected(CoreError::invalid_jdk_path("Path is not a directory: " + std::string(path)));
  }
  return programs ? std::move(*programs) : check_jdk_programs(path);
}

Result<void> check_jdk_programs(std::string_view path) {
  auto& p = platform::current();
  const std::string bin = bin_folder_of(path);
  if (!p.metadata(bin + "\\java.exe")) {
    return unexpected(CoreError::invalid_jdk_path("bin\\java.exe not found in: " + std::string(path)));
  }
  if (!p.metadata(bin + "\\javac.exe")) {
    return unexpected(CoreError::invalid_jdk_path("bin\\javac.exe not found in: " + std::string(path) +
                                                  " (this looks like a JRE, not a full JDK)"));
  }
  return {};
}

std::optional<ProbeResult> probe_release(std::string_view path) {
  auto& p = platform::current();
  auto content = p.read_file(p.join(path, "release"), kReleaseSizeLimit);
  if (!content || !text::is_valid_utf8(*content)) return std::nullopt;
  return parse_release(*content);
}

std::optional<ProbeResult> probe_launcher(std::string_view path) {
  auto& p = platform::current();
  const std::string java = java_exe_in(path);
  if (!p.metadata(java)) return std::nullopt;
  auto run = p.run_process(java, {"-version"});
  if (!run) return std::nullopt;
  return parse_launcher_output(text::utf8_lossy(run->err));
}

std::optional<ProbeResult> probe_metadata(std::string_view path) {
  if (auto found = probe_release(path)) return found;
  return probe_launcher(path);
}

std::optional<std::string> query_version_text(std::string_view program) {
  auto run = platform::current().run_process(program, {"-version"});
  if (!run) return std::nullopt;
  const std::string joined = text::utf8_lossy(run->err) + text::utf8_lossy(run->out);
  std::string_view trimmed = text::trim(joined);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

JdkEntry make_entry(std::string_view path) {
  auto probe = probe_metadata(path);
  JdkEntry entry;
  entry.path = std::string(text::trim_trailing_separators(path));
  if (probe) {
    entry.detected_version = std::move(probe->version);
    entry.vendor = std::move(probe->vendor);
  }
  return entry;
}

}  // namespace tarnix
