// Writes config.json as a test's starting point, through the current
// platform, as another program (or an earlier run) would have left it.
#pragma once

#include <gtest/gtest.h>

#include "core/java/config_store.h"
#include "core/java/config_writer.h"
#include "core/platform/platform.h"

namespace tarnix::testing {

inline void write_config(const Config& config) {
  auto& p = platform::current();
  auto dir = config_dir();
  ASSERT_TRUE(dir);
  ASSERT_TRUE(p.create_directories(*dir));
  auto text = serialize_config(config);
  ASSERT_TRUE(text) << text.error();
  ASSERT_TRUE(p.write_file(*config_path(), *text));
}

}  // namespace tarnix::testing
