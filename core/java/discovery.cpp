// Finding the JDKs installed in the usual places: the JavaSoft registry keys,
// the process's JAVA_HOME and the vendors' install folders.
#include "core/java/discovery.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/java/folder_path.h"
#include "core/java/inspect.h"
#include "core/parallel.h"
#include "core/platform/platform.h"
#include "core/text/split.h"

namespace tarnix {
namespace {

constexpr std::array<std::string_view, 4> kJavaSoftKeys = {
    "SOFTWARE\\JavaSoft\\JDK",
    "SOFTWARE\\JavaSoft\\Java Development Kit",
    "SOFTWARE\\WOW6432Node\\JavaSoft\\JDK",
    "SOFTWARE\\WOW6432Node\\JavaSoft\\Java Development Kit",
};

constexpr std::array<std::string_view, 14> kVendorFolders = {
    "C:\\Program Files\\Microsoft",
    "C:\\Program Files\\Java",
    "C:\\Program Files\\Eclipse Adoptium",
    "C:\\Program Files\\Eclipse Foundation",
    "C:\\Program Files\\Zulu",
    "C:\\Program Files\\Amazon Corretto",
    "C:\\Program Files\\BellSoft",
    "C:\\Program Files\\RedHat",
    "C:\\Program Files\\Semeru",
    "C:\\Program Files\\IBM",
    "C:\\Program Files (x86)\\Java",
    "C:\\Program Files (x86)\\Zulu",
    "C:\\Program Files\\GraalVM",
    "C:\\Program Files\\SapMachine",
};

// Below this many candidate folders per thread, one thread checks them all.
constexpr std::size_t kCandidatesPerThread = 64;

// A folder that may hold a JDK.
struct Candidate {
  std::string path;
  bool known_folder = false;  // a metadata query or the listing already said it is a folder
};

// A vendor folder where the file calls find it, in the form an add stores a
// folder: on Windows the name itself; on the stand-in, whose file calls read
// "C:\\Program Files\\..." below the current folder, the full path of that
// folder, so that what is found there names it from any folder.
std::string vendor_folder_path(platform::Platform& p, std::string_view folder) {
  if (p.separator() != '/') return std::string(folder);
  auto here = p.full_path(".");
  if (!here) return std::string(folder);
  auto full = p.full_path(p.join(*here, folder));
  return full ? *full : std::string(folder);
}

// Every candidate folder, in the order of the sources: the JavaSoft homes,
// JAVA_HOME, then each vendor folder followed by the folders in it.
std::vector<Candidate> gather_candidates() {
  auto& p = platform::current();
  std::vector<std::string> homes = read_javasoft_homes();
  if (auto home = p.get_env("JAVA_HOME"); home && !home->empty()) homes.push_back(std::move(*home));

  std::vector<Candidate> candidates;
  for (std::string& home : homes) candidates.push_back({std::move(home), false});
  for (std::string_view name : kVendorFolders) {
    std::string folder = vendor_folder_path(p, name);
    auto info = p.metadata(folder);
    if (!info || !info->is_directory) continue;  // a file of that name is no JDK and holds none
    candidates.push_back({folder, true});
    auto entries = p.list_directory(folder);
    if (!entries) continue;
    for (auto& entry : *entries) {
      bool folder_entry = entry.type == platform::EntryType::Directory;
      if (entry.type == platform::EntryType::Unknown) {
        // A link counts by what it leads to.
        auto target = p.metadata(entry.path);
        folder_entry = target && target->is_directory;
      }
      if (folder_entry) candidates.push_back({std::move(entry.path), true});
    }
  }
  return candidates;
}

// Each folder once, without its trailing separators, by its first source.
std::vector<Candidate> without_repeats(std::vector<Candidate> all) {
  std::vector<Candidate> unique;
  std::unordered_set<std::string> seen;
  for (Candidate& c : all) {
    c.path.resize(text::trim_trailing_separators(c.path).size());
    if (seen.insert(folder_key(c.path)).second) unique.push_back(std::move(c));
  }
  return unique;
}

// What the check of one candidate found: no JDK, a JDK whose release file
// gave its record, or one whose launcher must be asked.
struct Checked {
  bool is_jdk = false;
  std::optional<DiscoveredJdk> jdk;
};

DiscoveredJdk found_jdk(const std::string& path, std::optional<ProbeResult> probe,
                        const std::unordered_set<std::string>& configured) {
  DiscoveredJdk jdk;
  jdk.path = path;
  if (probe) {
    jdk.detected_version = std::move(probe->version);
    jdk.vendor = std::move(probe->vendor);
  }
  jdk.suggested_alias = suggest_alias(jdk.path, jdk.detected_version);
  // Compared in the form an add would store the folder (its full path), so
  // that a folder found as "C:\\jdks\\.\\jdk21" or under a relative JAVA_HOME
  // matches its stored entry; a folder that no add could store, as found.
  auto stored = storable_folder(jdk.path);
  jdk.already_configured = configured.count(folder_key(stored ? *stored : jdk.path)) > 0;
  return jdk;
}

}  // namespace

std::vector<std::string> read_javasoft_homes() {
  auto& p = platform::current();
  std::vector<std::string> homes;
  for (std::string_view key_name : kJavaSoftKeys) {
    auto key = p.open_key(platform::RegRoot::LocalMachine, key_name, platform::kKeyRead);
    if (!key) continue;
    auto names = (*key)->subkeys();
    if (!names) continue;
    for (const std::string& name : *names) {
      std::string sub_name(key_name);
      sub_name += '\\';
      sub_name += name;
      auto sub = p.open_key(platform::RegRoot::LocalMachine, sub_name, platform::kKeyRead);
      if (!sub) continue;
      auto home = read_registry_text(**sub, "JavaHome");
      if (home && !home->empty()) homes.push_back(std::move(*home));
    }
  }
  return homes;
}

std::unordered_set<std::string> collect_configured_paths(const std::unordered_map<std::string, JdkEntry>& versions) {
  std::unordered_set<std::string> paths;
  paths.reserve(versions.size());
  for (const auto& [alias, entry] : versions) paths.insert(folder_key(entry.path));
  return paths;
}

std::vector<DiscoveredJdk> discover_jdks() {
  std::unordered_set<std::string> configured;
  if (auto config = load_config()) configured = collect_configured_paths(config->versions);

  std::vector<Candidate> candidates = without_repeats(gather_candidates());

  // The checks and release files of many folders are read side by side;
  // the launchers of JDKs without a version there then run one at a time.
  std::vector<Checked> checked(candidates.size());
  for_each_index(candidates.size(), kCandidatesPerThread, [&](std::size_t i) {
    const Candidate& c = candidates[i];
    if (!(c.known_folder ? check_jdk_programs(c.path) : check_jdk_root(c.path))) return;
    checked[i].is_jdk = true;
    if (auto release = probe_release(c.path)) checked[i].jdk = found_jdk(c.path, std::move(release), configured);
  });

  std::vector<DiscoveredJdk> records;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!checked[i].is_jdk) continue;
    if (!checked[i].jdk) checked[i].jdk = found_jdk(candidates[i].path, probe_launcher(candidates[i].path), configured);
    records.push_back(std::move(*checked[i].jdk));
  }

  std::sort(records.begin(), records.end(), [](const DiscoveredJdk& a, const DiscoveredJdk& b) {
    if (a.already_configured != b.already_configured) return !a.already_configured;
    return a.path < b.path;
  });
  return records;
}

}  // namespace tarnix
