// The records that the configuration file stores.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace tarnix {

struct JdkEntry {
  std::string path;
  std::optional<std::string> detected_version;
  std::optional<std::string> vendor;

  friend bool operator==(const JdkEntry&, const JdkEntry&) = default;
};

// The whole content of config.json. `versions` has no order of its own: every
// caller that shows entries sorts them itself.
struct Config {
  std::optional<std::string> current;
  std::unordered_map<std::string, JdkEntry> versions;

  friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace tarnix
