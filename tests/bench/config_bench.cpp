// Loading and changing configurations of 1,000 to 40,000 entries through the
// real file code of this machine. The times should grow in step with the
// number of entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/java/config_store.h"

namespace {

void setup_folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/tarnix-bench-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

tarnix::Config make_config(int n) {
  tarnix::Config c;
  c.current = "java17-1";
  for (int i = 0; i < n; ++i) {
    c.versions["java17-" + std::to_string(i)] = {"C:\\Program Files\\Eclipse Adoptium\\jdk-17.0." + std::to_string(i),
                                                 std::string("17.0.") + std::to_string(i),
                                                 std::string("Eclipse Adoptium")};
  }
  return c;
}

// Stores `c` as the configuration, through a change of the whole file.
void store(const tarnix::Config& c) {
  (void)tarnix::change_config([&](tarnix::Config& stored) -> tarnix::Result<void> {
    stored = c;
    return {};
  });
}

void BM_LoadConfig(benchmark::State& state) {
  setup_folder();
  store(make_config(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto c = tarnix::load_config();
    if (!c || c->versions.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_LoadConfig)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_AddEntry(benchmark::State& state) {
  setup_folder();
  store(make_config(static_cast<int>(state.range(0))));
  int i = 0;
  for (auto _ : state) {
    auto r = tarnix::upsert_entry("extra" + std::to_string(i++ % 10), {"C:\\x", std::nullopt, std::nullopt});
    if (!r) state.SkipWithError("upsert failed");
  }
}
BENCHMARK(BM_AddEntry)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
