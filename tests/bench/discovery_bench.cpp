// Discovery over N fixture JDK folders spread over the vendor folders, on the
// real file system through the POSIX platform (whose "C:\Program Files\..."
// paths are relative to the working folder).
//
//   bench_discovery                      JDKs with a release file: no child process
//   bench_discovery --benchmark_filter=Launcher   JDKs without one: `java -version` each
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/java/discovery.h"

namespace {

namespace fs = std::filesystem;

const char* const kVendors[] = {
    "Microsoft", "Java", "Eclipse Adoptium", "Eclipse Foundation", "Zulu", "Amazon Corretto", "BellSoft", "RedHat",
    "Semeru",    "IBM",  "GraalVM",          "SapMachine",
};

void touch(const fs::path& p, const std::string& content = {}) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// A working folder with `count` JDKs under C:/Program Files/<vendor>/, an
// empty registry and configuration, and no JAVA_HOME.
class Fixture {
 public:
  Fixture(int count, bool with_release) {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("tarnix-bench-" + std::to_string(rd()));
    for (int i = 0; i < count; ++i) {
      const fs::path jdk = root_ / "C:" / "Program Files" / kVendors[i % std::size(kVendors)] /
                           ("jdk-" + std::to_string(8 + i % 17) + "." + std::to_string(i));
      if (with_release) {
        touch(jdk / "bin" / "java.exe");
        touch(jdk / "release", "IMPLEMENTOR=\"Bench\"\nJAVA_VERSION=\"" + std::to_string(8 + i % 17) + ".0.1\"\n");
      } else {
        fs::create_directories(jdk / "bin");
        fs::create_symlink(TARNIX_FAKE_LAUNCHER, jdk / "bin" / "java.exe");
        touch(jdk / "bin" / "java.exe.stderr", "openjdk version \"17.0.1\" 2021-10-19\n");
      }
      touch(jdk / "bin" / "javac.exe");
    }
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    ::setenv("TARNIX_REGISTRY_FILE", (root_ / "registry.json").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::unsetenv("JAVA_HOME");
  }
  ~Fixture() {
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_, old_cwd_;
};

void run(benchmark::State& state, bool with_release) {
  const int count = static_cast<int>(state.range(0));
  Fixture fixture(count, with_release);
  std::size_t found = 0;
  for (auto _ : state) {
    auto jdks = tarnix::discover_jdks();
    found = jdks.size();
    benchmark::DoNotOptimize(jdks);
  }
  if (found != static_cast<std::size_t>(count)) state.SkipWithError("not every fixture JDK was found");
  state.counters["jdks"] = static_cast<double>(found);
  state.counters["per_jdk"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DiscoverWithRelease(benchmark::State& state) { run(state, true); }
void BM_DiscoverLauncher(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_DiscoverWithRelease)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscoverLauncher)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
