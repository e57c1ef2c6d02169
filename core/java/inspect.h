// Checking that a folder is a full JDK and reading its version and vendor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/java/error.h"
#include "core/java/records.h"

namespace tarnix {

struct ProbeResult {
  std::string version;
  std::string vendor;
  friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

// Success, or InvalidJdkPath with the reason of the first test that failed.
Result<void> check_jdk_root(std::string_view path);
// The tests of check_jdk_root that follow those of the root itself, for a
// root already known to be a folder: bin\java.exe, then bin\javac.exe.
Result<void> check_jdk_programs(std::string_view path);

// The most that a `release` file is read up to. A real one holds a few
// hundred bytes; a larger one is taken as unreadable (it gives no version),
// so that a huge or endless file cannot fill the memory.
inline constexpr std::size_t kReleaseSizeLimit = std::size_t{1} << 20;

// Version and vendor from the `release` file, else from `java -version`.
std::optional<ProbeResult> probe_metadata(std::string_view path);
// Its two halves: the `release` file alone (no child process), and
// `bin\java.exe -version` alone.
std::optional<ProbeResult> probe_release(std::string_view path);
std::optional<ProbeResult> probe_launcher(std::string_view path);

// Everything `program -version` printed (error stream first), trimmed; none
// when it cannot be started or prints nothing.
std::optional<std::string> query_version_text(std::string_view program);

JdkEntry make_entry(std::string_view path);

}  // namespace tarnix
