// Reading a command's named arguments from its request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "core/java/discovery.h"
#include "desktop/commands/dispatch.h"

namespace tarnix::desktop {

// Reads the arguments of one command. Each reader gives an argument's value,
// or the command's whole failure text:
// "invalid args `{key}` for command `{command}`: {reason}".
class Args {
 public:
  Args(std::string_view command, const CommandRequest& request) : command_(command), request_(request) {}

  // A required JSON string.
  TextResult<std::string> text(std::string_view key) const;
  // A JSON string, or none when the key is absent or its value is null.
  TextResult<std::optional<std::string>> optional_text(std::string_view key) const;
  // A required list of DiscoveredJdk records.
  TextResult<std::vector<DiscoveredJdk>> jdks(std::string_view key) const;

 private:
  enum class Lookup { Bytes, Absent, Present };
  // Finds the key; `value` is set when the result is Present.
  Lookup find(std::string_view key, const nlohmann::json*& value) const;
  std::string failure(std::string_view key, std::string_view reason) const;
  std::string not_json(std::string_view key, Lookup lookup) const;

  std::string_view command_;
  const CommandRequest& request_;
};

}  // namespace tarnix::desktop
