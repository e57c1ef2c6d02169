// Feeds arbitrary command names and argument payloads to the command entry
// point, on a fake machine: exactly the known names must be claimed, and
// every success reply must be valid JSON.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/commands/dispatch.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr std::array<std::string_view, 18> kNames = {
    "list_versions",      "add_jdk",
    "remove_jdk",         "use_jdk",
    "verify_jdk",         "refresh_jdk",
    "get_env_status",     "scan_jdks",
    "add_discovered_jdk", "add_all_discovered",
    "run_diagnostics",    "get_config_path",
    "get_config_dir",     "import_java_home",
    "get_current_alias",  "validate_jdk_path",
    "probe_jdk_metadata", "get_suggested_alias",
};

// Aborting makes the fuzzer record the current input as a crash. Unlike assert, this check also
// stays active in builds with NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarnix::desktop::BytesPayload;
  using tarnix::desktop::CommandRequest;
  // The first two bytes are control bytes, not payload, so shorter inputs carry nothing to test.
  if (size < 2) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // A selector below 0xE0 picks a known name by modulo. For example, 0x13 = 19 and 19 % 18 = 1,
  // which gives "add_jdk". A selector from 0xE0 upward reads the name from the input instead.
  const auto selector = static_cast<unsigned char>(in[0]);
  // Only the lowest bit of the second byte counts: set means the rest goes in as raw bytes, clear
  // means it is tried as JSON.
  const bool bytes_payload = (static_cast<unsigned char>(in[1]) & 1) != 0;
  in.remove_prefix(2);

  CommandRequest request;
  bool known = true;
  if (selector < 0xE0) {
    request.name = std::string(kNames[selector % kNames.size()]);
  } else {
    // A name of its own, up to the first NUL.
    const auto end = in.find('\0');
    // With no NUL, substr(0, npos) takes the whole rest as the name and the payload left over is
    // empty.
    request.name = std::string(in.substr(0, end));
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    known = false;
    // A name read from the input can still match a known one by chance, so `known` is worked out
    // by comparing it against every entry.
    for (std::string_view n : kNames) known = known || n == request.name;
  }
  if (bytes_payload) {
    request.args = BytesPayload{std::string(in)};
  } else {
    // With exceptions off, text that is not JSON comes back as a discarded value instead of
    // throwing.
    nlohmann::json args = nlohmann::json::parse(in.begin(), in.end(), nullptr, /*allow_exceptions=*/false);
    // Unparsable text is still sent as both `alias` and `path`, so commands that read those
    // members see the raw bytes.
    if (args.is_discarded()) args = nlohmann::json::object({{"alias", std::string(in)}, {"path", std::string(in)}});
    request.args = std::move(args);
  }

  // The fake is a local rebuilt for every input, so no state carries from one run to the next.
  tarnix::testing::FakePlatform fake;
  // The three JDKs cover a release file with version and vendor, one without a release file, and a
  // JRE.
  fake.add_jdk("C:\\Java\\jdk-21", std::string("JAVA_VERSION=\"21.0.1\"\nIMPLEMENTOR=\"Oracle\"\n"));
  fake.add_jdk("C:\\Java\\jdk-17");
  fake.add_jdk("C:\\Java\\jre-8", std::nullopt, /*jre=*/true);
  fake.env["JAVA_HOME"] = "C:\\Java\\jdk-21";
  // The configuration has a current alias that points at a fake JDK and a second entry whose path
  // is not among the fake's JDKs.
  fake.add_file("C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json", R"({"current":"java21","versions":{
    "java21":{"path":"C:\\Java\\jdk-21","detected_version":"21.0.1","vendor":"Oracle"},
    "old":{"path":"D:\\gone","detected_version":null,"vendor":null}}})");
  tarnix::platform::ScopedPlatform scope(fake);

  auto reply = tarnix::desktop::dispatch_command(request);
  // A reply exists exactly when the name is one of kNames, both for selected names and for ones
  // read from the input.
  check(reply.has_value() == known);
  // Only success bodies must be JSON; failure bodies are plain text.
  if (reply && reply->ok) check(nlohmann::json::accept(reply->body));
  return 0;
}
