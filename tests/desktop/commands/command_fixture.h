// A fake machine for driving the desktop commands through their one entry
// point.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/commands/dispatch.h"
#include "tests/support/fake_platform.h"

namespace tarnix::desktop {

class CommandTest : public ::testing::Test {
 protected:
  static constexpr const char* kConfigDir = "C:\\Users\\tester\\AppData\\Roaming\\tarnix";
  static constexpr const char* kConfigFile = "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json";

  // The reply of one of the 18 commands; fails the test for any other name.
  CommandReply call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    std::optional<CommandReply> reply = dispatch_command(CommandRequest{name, std::move(args)});
    EXPECT_TRUE(reply.has_value()) << name << " was not handled";
    return reply.value_or(CommandReply{});
  }
  // The success reply's JSON text; fails the test on an error reply.
  std::string ok(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    CommandReply r = call(name, std::move(args));
    EXPECT_TRUE(r.ok) << name << ": " << r.body;
    return r.ok ? r.body : std::string();
  }
  // The error reply's text; fails the test on a success reply.
  std::string err(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    CommandReply r = call(name, std::move(args));
    EXPECT_FALSE(r.ok) << name << ": " << r.body;
    return r.ok ? std::string() : r.body;
  }

  // A JDK folder with a release file naming its version and vendor.
  void add_jdk(const std::string& root, const std::string& version, const std::string& vendor = "Eclipse Adoptium") {
    fake.add_jdk(root, "JAVA_VERSION=\"" + version + "\"\nIMPLEMENTOR=\"" + vendor + "\"\n");
  }

  testing::FakePlatform fake;
  platform::ScopedPlatform scope{fake};
};

}  // namespace tarnix::desktop
