#!/usr/bin/env bash
# Builds both builds (Linux with sanitizers, Windows cross-build) and runs
# every test: the unit and program tests of both builds (the Windows ones under
# Wine, in a throwaway prefix), the page's tests in headless Chromium and the
# desktop window under Xvfb. The optimised console program that scripts/run.sh
# runs is built too, and runs `--version` and `list` once. Both builds treat
# warnings as errors, the parts must include only what they may
# (scripts/check_layers.sh), and the C++ sources and the page must follow
# their formatters (scripts/check_format.sh, Prettier).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash scripts/setup.sh

echo "== layers and format"
bash scripts/check_layers.sh
bash scripts/check_format.sh

page_args=()
if [ -f desktop/ui/package.json ]; then
  echo "== page: install and build"
  (cd desktop/ui && npm ci --no-audit --no-fund --loglevel=error && npm run format:check && npm run build)
  page_args=(-DTARNIX_PAGE_DIR="$root/desktop/ui/dist")
fi

status=0
summary=()

echo "== linux: configure and build"
cmake --preset linux -DTARNIX_WERROR=ON "${page_args[@]}" >/dev/null
cmake --build --preset linux -j "$jobs"
echo "== linux: tests"
if ctest --preset linux -j "$jobs" --timeout 300; then summary+=("linux: passed"); else summary+=("linux: FAILED"); status=1; fi

echo "== fuzz: the desk's fuzz targets (clang, libFuzzer), each run briefly"
cmake --preset fuzz -DTARNIX_WERROR=ON >/dev/null
cmake --build --preset fuzz -j "$jobs"
if ctest --preset fuzz -j "$jobs"; then summary+=("fuzz: passed"); else summary+=("fuzz: FAILED"); status=1; fi

echo "== linux release: the console program as scripts/run.sh builds it (static)"
cmake --preset linux-release -DTARNIX_WERROR=ON >/dev/null
cmake --build --preset linux-release -j "$jobs" --target tarnix
release_home=$(mktemp -d /tmp/tarnix-release.XXXXXX)
if (
  export HOME=$release_home XDG_CONFIG_HOME=$release_home TARNIX_REGISTRY_FILE=$release_home/registry.json
  build/linux-release/cli/tarnix --version >/dev/null && build/linux-release/cli/tarnix list >/dev/null
); then
  summary+=("linux release: passed")
else
  summary+=("linux release: FAILED"); status=1
fi
rm -rf "$release_home"

echo "== windows: configure and build"
cmake --preset windows -DTARNIX_WERROR=ON >/dev/null
cmake --build --preset windows -j "$jobs"

echo "== windows: tests under Wine"
. scripts/wine_prefix.sh
trap wine_prefix_stop EXIT
wine_prefix_start
if ctest --preset windows -j "$jobs" --timeout 300; then summary+=("windows: passed"); else summary+=("windows: FAILED"); status=1; fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
