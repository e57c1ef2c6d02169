#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian machine:
#
#   scripts/setup.sh [PART...]
#
# PART is one of
#   linux    the packages every build needs, and the Linux builds' libraries
#   windows  the MinGW-w64 cross-build and Wine, the WebView2 SDK (NuGet) and
#            Brotli's C sources (npm) for the Windows desk
#   page     Node and npm, for the desk's page
#   tests    what the tests and benchmarks run: a JDK, Xvfb, Chromium, clang
#            with libFuzzer, clang-format, tmux, stress-ng, ...
# and none means all of them. Each step that does something says so in a
# line; what is installed already is not installed again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
say() { echo "setup: $*"; }

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(linux windows page tests)
PKGS=()
want_windows=0
for part in "${parts[@]}"; do
  case $part in
    linux)
      PKGS+=(build-essential cmake ninja-build pkg-config git lld
             googletest libgtest-dev libgmock-dev libbenchmark-dev
             nlohmann-json3-dev libbrotli-dev brotli unicode-data
             libgtk-3-dev libwebkit2gtk-4.1-dev) ;;
    windows)
      PKGS+=(g++-mingw-w64-x86-64 wine64 icoutils imagemagick nodejs npm)
      want_windows=1 ;;
    page) PKGS+=(nodejs npm) ;;
    tests)
      PKGS+=(openjdk-17-jdk-headless xvfb xauth imagemagick x11-utils
             chromium clang libclang-rt-14-dev clang-format hyperfine time tmux stress-ng strace valgrind
             inotify-tools) ;;
    *) echo "setup: unknown part '$part' (linux, windows, page, tests)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm may come from elsewhere on the machine; only install them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
clean=(); for p in "${missing[@]}"; do [ -n "$p" ] && ! [[ " ${clean[*]} " == *" $p "* ]] && clean+=("$p"); done
if [ "${#clean[@]}" -gt 0 ]; then
  say "installing ${#clean[@]} Debian package(s): ${clean[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${clean[@]}"
fi
[ $want_windows = 1 ] || exit 0

# The WebView2 SDK for the Windows desk: a NuGet package, restored by the
# restore-only project into a folder outside the sources (cmake/webview2.cmake
# looks for it there). Without dotnet the Windows desk is left out.
if command -v dotnet >/dev/null; then
  packages=${TARNIX_WEBVIEW2_PACKAGES:-$HOME/.cache/tarnix/nuget}
  project=$root/cmake/webview2/webview2.csproj
  version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\[\([0-9.]*\)\]".*/\1/p' "$project")
  if [ ! -f "$packages/microsoft.web.webview2/$version/build/native/include/WebView2.h" ]; then
    say "restoring the WebView2 SDK $version (NuGet) into $packages"
    DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$project" --packages "$packages" \
      -p:MSBuildProjectExtensionsPath="$packages/.restore/" --verbosity quiet
  fi
else
  echo "setup: dotnet is not installed; the Windows desk (WebView2 SDK) is left out"
fi

# Brotli's C sources for the Windows build's decoder (cmake/brotli.cmake):
# an npm package that carries them, installed as locked, with its install
# scripts off, so nothing of it is built or run.
# Installed again only when the lockfile has changed since the last install.
(
  cd "$root/third_party/brotli"
  if ! cmp -s package-lock.json node_modules/.tarnix-installed-lock.json; then
    say "installing Brotli's C sources (npm ci in third_party/brotli)"
    npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.tarnix-installed-lock.json
  fi
)
