// The written form of config.json.
#pragma once

#include <string>

#include "core/expected.h"
#include "core/java/records.h"

namespace tarnix {

// The text of config.json for a configuration; fails when a text in it is
// not UTF-8.
Expected<std::string, std::string> serialize_config(const Config& config);

}  // namespace tarnix
