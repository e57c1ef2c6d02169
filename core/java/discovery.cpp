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

// Every candidate folder, in the order of the sources, each already as the
// record it becomes when it is a JDK (so far its path alone): discovery
// works in this one list from the first source to its sorted result.
struct Candidates {
  std::vector<DiscoveredJdk> records;
  std::vector<char> known_folder;  // a metadata query or the listing already said it is a folder

  void add(std::string path, bool known) {
    records.emplace_back().path = std::move(path);
    known_folder.push_back(known);
  }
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

Candidates gather_candidates() {
  auto& p = platform::current();
  std::vector<std::string> homes = read_javasoft_homes();
  if (auto home = p.get_env("JAVA_HOME"); home && !home->empty()) homes.push_back(std::move(*home));

  // The vendor folders and the folders in them, first, so that the list is
  // sized once.
  struct Vendor {
    std::string folder;
    std::vector<std::string> entries;
  };
  std::vector<Vendor> vendors;
  std::size_t total = homes.size();
  for (std::string_view name : kVendorFolders) {
    std::string folder = vendor_folder_path(p, name);
    auto info = p.metadata(folder);
    if (!info) continue;
    if (!info->is_directory) continue;  // a file of that name is no JDK and holds none
    Vendor& vendor = vendors.emplace_back(Vendor{folder, {}});
    auto entries = p.list_directory(folder);
    if (entries) {
      vendor.entries.reserve(entries->size());
      for (auto& entry : *entries) {
        bool folder_entry = entry.type == platform::EntryType::Directory;
        if (entry.type == platform::EntryType::Unknown) {
          // A link counts by what it leads to.
          auto target = p.metadata(entry.path);
          folder_entry = target && target->is_directory;
        }
        if (folder_entry) vendor.entries.push_back(std::move(entry.path));
      }
    }
    total += 1 + vendor.entries.size();
  }

  Candidates candidates;
  candidates.records.reserve(total);
  candidates.known_folder.reserve(total);
  for (std::string& home : homes) candidates.add(std::move(home), false);
  for (Vendor& vendor : vendors) {
    candidates.add(std::move(vendor.folder), true);
    for (std::string& entry : vendor.entries) candidates.add(std::move(entry), true);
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
  Candidates candidates = gather_candidates();
  std::vector<DiscoveredJdk>& records = candidates.records;
  std::vector<char>& known_folder = candidates.known_folder;
  std::unordered_set<std::string> seen;
  std::size_t unique = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string& path = records[i].path;
    path.resize(text::trim_trailing_separators(path).size());
    if (!seen.insert(folder_key(path)).second) continue;
    if (unique != i) {
      records[unique] = std::move(records[i]);
      known_folder[unique] = known_folder[i];
    }
    ++unique;
  }
  records.resize(unique);

  // The checks and `release` files of many folders are read side by side;
  // the launchers of JDKs without a version there then run one at a time.
  enum class Check { NotJdk, Done, NeedsLauncher };
  std::vector<Check> checked(unique, Check::NotJdk);
  auto record = [&](std::size_t i, std::optional<ProbeResult> probe) {
    DiscoveredJdk& jdk = records[i];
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
  };
  for_each_index(unique, kCandidatesPerThread, [&](std::size_t i) {
    const std::string& path = records[i].path;
    if (!(known_folder[i] ? check_jdk_programs(path) : check_jdk_root(path))) return;
    auto probe = probe_release(path);
    if (!probe) {
      checked[i] = Check::NeedsLauncher;
      return;
    }
    record(i, std::move(probe));
    checked[i] = Check::Done;
  });

  // The JDKs close up to the front.
  std::size_t count = 0;
  for (std::size_t i = 0; i < unique; ++i) {
    if (checked[i] == Check::NeedsLauncher) record(i, probe_launcher(records[i].path));
    if (checked[i] == Check::NotJdk) continue;
    if (count != i) records[count] = std::move(records[i]);
    ++count;
  }
  records.resize(count);

  std::sort(records.begin(), records.end(), [](const DiscoveredJdk& a, const DiscoveredJdk& b) {
    if (a.already_configured != b.already_configured) return !a.already_configured;
    return a.path < b.path;
  });
  return std::move(records);
}

}  // namespace tarnix
