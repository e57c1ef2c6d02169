#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libbrotli-dev brotli unicode-data
  g++-mingw-w64-x86-64 wine64 icoutils
  openjdk-17-jdk-headless
  libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth imagemagick x11-utils
  chromium clang libclang-rt-14-dev clang-format lld hyperfine time tmux stress-ng strace valgrind
  nodejs npm
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm may come from elsewhere on the machine; only install them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
clean=(); for p in "${missing[@]}"; do [ -n "$p" ] && clean+=("$p"); done
if [ "${#clean[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${clean[@]}"
fi

# The WebView2 SDK for the Windows desk: a NuGet package, restored by the
# restore-only project into a folder outside the sources (cmake/webview2.cmake
# looks for it there). Without dotnet the Windows desk is left out.
if command -v dotnet >/dev/null; then
  packages=${TARNIX_WEBVIEW2_PACKAGES:-$HOME/.cache/tarnix/nuget}
  project=$(cd "$(dirname "$0")/.." && pwd)/cmake/webview2/webview2.csproj
  version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\[\([0-9.]*\)\]".*/\1/p' "$project")
  if [ ! -f "$packages/microsoft.web.webview2/$version/build/native/include/WebView2.h" ]; then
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
  cd "$(dirname "$0")/../third_party/brotli"
  if ! cmp -s package-lock.json node_modules/.tarnix-installed-lock.json; then
    npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.tarnix-installed-lock.json
  fi
)
