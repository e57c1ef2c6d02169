// Finding the JDKs installed in the usual places: the JavaSoft registry keys,
// the process's JAVA_HOME and the vendors' install folders.
#include "core/java/discovery.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/java/folder_path.h"
#include "core/java/inspect.h"
#include "core/parallel.h"
#include "core/platform/platform.h"
#include "core/text.h"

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

struct Candidate {
  std::string path;
  bool known_folder = false;  // a metadata query or the listing already said it is a folder
};

// Every candidate folder, in the order of the sources.
std::vector<Candidate> gather_candidates() {
  auto& p = platform::current();
  std::vector<Candidate> candidates;
  for (std::string& home : read_javasoft_homes()) candidates.push_back({std::move(home)});
  if (auto home = p.get_env("JAVA_HOME"); home && !home->empty()) candidates.push_back({std::move(*home)});
  for (std::string_view folder : kVendorFolders) {
    auto info = p.metadata(folder);
    if (!info) continue;
    if (!info->is_directory) continue;  // a file of that name is no JDK and holds none
    candidates.push_back({std::string(folder), true});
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

  // Each folder once, by its first source.
  struct Unique {
    Candidate candidate;
    std::string key;
  };
  std::vector<Unique> unique;
  std::unordered_set<std::string> seen;
  for (Candidate& candidate : gather_candidates()) {
    candidate.path = std::string(text::trim_trailing_separators(candidate.path));
    std::string key = folder_key(candidate.path);
    if (!seen.insert(key).second) continue;
    unique.push_back({std::move(candidate), std::move(key)});
  }

  // The checks and `release` files of many folders are read side by side;
  // the launchers of JDKs without a version there then run one at a time.
  enum class Check { NotJdk, Done, NeedsLauncher };
  std::vector<Check> checked(unique.size(), Check::NotJdk);
  std::vector<DiscoveredJdk> jdks(unique.size());
  auto record = [&](std::size_t i, std::optional<ProbeResult> probe) {
    DiscoveredJdk& jdk = jdks[i];
    if (probe) {
      jdk.detected_version = std::move(probe->version);
      jdk.vendor = std::move(probe->vendor);
    }
    jdk.path = std::move(unique[i].candidate.path);
    jdk.suggested_alias = suggest_alias(jdk.path, jdk.detected_version);
    jdk.already_configured = configured.count(unique[i].key) > 0;
  };
  for_each_index(unique.size(), kCandidatesPerThread, [&](std::size_t i) {
    const Candidate& c = unique[i].candidate;
    if (!(c.known_folder ? check_jdk_programs(c.path) : check_jdk_root(c.path))) return;
    auto probe = probe_release(c.path);
    if (!probe) {
      checked[i] = Check::NeedsLauncher;
      return;
    }
    record(i, std::move(probe));
    checked[i] = Check::Done;
  });
  std::size_t count = 0;
  for (std::size_t i = 0; i < unique.size(); ++i) {
    if (checked[i] == Check::NeedsLauncher) record(i, probe_launcher(unique[i].candidate.path));
    if (checked[i] != Check::NotJdk) ++count;
  }
  std::vector<DiscoveredJdk> found;
  found.reserve(count);
  for (std::size_t i = 0; i < unique.size(); ++i)
    if (checked[i] != Check::NotJdk) found.push_back(std::move(jdks[i]));

  // The order is decided on indexes, so that each record moves once.
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const DiscoveredJdk& a = found[x];
    const DiscoveredJdk& b = found[y];
    if (a.already_configured != b.already_configured) return !a.already_configured;
    return a.path < b.path;
  });
  std::vector<DiscoveredJdk> sorted;
  sorted.reserve(found.size());
  for (std::size_t i : order) sorted.push_back(std::move(found[i]));
  return sorted;
}

}  // namespace tarnix
