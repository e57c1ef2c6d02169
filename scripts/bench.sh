#!/usr/bin/env bash
# Benchmarks of the programs, each against a floor measured side by side in
# the same run: every row runs its commands round-robin (warm-up rounds first)
# and prints the median time of each and the median of the per-round ratios.
# A benchmark, not a test: nothing here passes or fails.
#
#   scripts/bench.sh [--build-baseline COMMIT] [--build-rounds N] [--quick]
#                    [--jobs N] [--only ROW[,ROW...]] [--no-setup]
#
# Rows: version list use io scan wine desk scale build.
# --build-baseline COMMIT times a clean Linux build of this tree against the
# same clean build of COMMIT (checked out in a temporary worktree); without it
# that row is skipped. --quick runs fewer rounds. Fixtures live in a temporary
# folder with its own HOME and XDG folders, never the user's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

baseline="" build_rounds=3 quick=0 jobs=$(nproc) only="" setup=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-baseline) baseline=$2; shift 2 ;;
    --build-rounds) build_rounds=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --only) only=",$2,"; shift 2 ;;
    --no-setup) setup=0; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
want() { [ -z "$only" ] || [[ "$only" == *",$1,"* ]]; }
rounds() { if [ "$quick" = 1 ]; then echo $(( ($1 + 4) / 5 )); else echo "$1"; fi; }

[ "$setup" = 1 ] && bash scripts/setup.sh >/dev/null

work=$(mktemp -d /tmp/tarnix-bench.XXXXXX)
base_tree=""
. scripts/wine_prefix.sh
cleanup() {
  wine_prefix_stop
  if [ -n "$base_tree" ]; then git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private home: nothing below reads or writes the user's own files.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state
export TARNIX_REGISTRY_FILE=$work/registry.json
unset JAVA_HOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME/tarnix" "$XDG_STATE_HOME"
cfg=$XDG_CONFIG_HOME/tarnix/config.json

echo "== building (release)" >&2
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "$jobs" --target tarnix >/dev/null
tarnix=$root/build/linux-release/cli/tarnix
rr=$work/round_robin
c++ -std=c++20 -O2 -o "$rr" tests/bench/round_robin.cpp
c++ -std=c++20 -O2 -static -o "$work/replace_files" tests/bench/replace_files.cpp
c++ -std=c++20 -O2 -static -pthread -o "$work/scan_queries" tests/bench/scan_queries.cpp

printf '%s\n' "| what | floor | ms | floor ms | ratio |" "|---|---|---|---|---|"
# row WHAT: runs round_robin with the remaining arguments; prints one table
# line per floor (the first command is the subject, the others its floors).
row() {
  local what=$1; shift
  local out
  if ! out=$("$rr" "$@"); then echo "| $what | (failed) | | | |"; return; fi
  local subject_ms
  subject_ms=$(printf '%s\n' "$out" | head -1 | cut -f2)
  printf '%s\n' "$out" | tail -n +2 | while IFS=$'\t' read -r name ms ratio; do
    printf '| %s | %s | %s | %s | %s× |\n' "$what" "$name" "$subject_ms" "$ms" "$ratio"
  done
}
na() { printf '| %s | %s | n/a | | %s |\n' "$1" "$2" "$3"; }

# make_jdk DIR VERSION: a folder that passes the JDK check, with a release file.
make_jdk() {
  mkdir -p "$1/bin"
  : > "$1/bin/java.exe"; : > "$1/bin/javac.exe"
  printf 'JAVA_VERSION="%s"\nIMPLEMENTOR="Bench"\n' "$2" > "$1/release"
}
# write_config FILE COUNT [PATH_PREFIX]: COUNT entries java00001..., pointing at
# PATH_PREFIX/jdk-00001... (folders that need not exist), current the first.
write_config() {
  awk -v n="$2" -v pre="${3:-$work/jdks}" 'BEGIN {
    printf "{\n  \"current\": \"java%05d\",\n  \"versions\": {\n", 1
    for (i = 1; i <= n; i++)
      printf "    \"java%05d\": { \"path\": \"%s/jdk-%05d\", \"detected_version\": \"21.0.%d\", \"vendor\": \"Bench\" }%s\n",
             i, pre, i, i % 100, (i < n ? "," : "")
    printf "  }\n}\n"
  }' > "$1"
}

mkdir -p "$work/jdks"
for i in $(seq -f '%05g' 1 100); do make_jdk "$work/jdks/jdk-$i" "21.0.$((10#$i % 100))"; done
write_config "$work/config-100.json" 100
cp "$work/config-100.json" "$cfg"

if want version; then
  row "tarnix --version" --rounds "$(rounds 300)" --warmup 20 \
    --cmd "tarnix --version" "$tarnix" --version \; \
    --cmd "/bin/true" /bin/true
fi

if want list; then
  # Debian's alternatives system with one JDK, in private folders.
  alt=$work/alternatives
  mkdir -p "$alt/links" "$alt/admin" "$alt/bin"
  update-alternatives --altdir "$alt/links" --admindir "$alt/admin" \
    --install "$alt/bin/java" java "$work/jdks/jdk-00001/bin/java.exe" 100 >/dev/null
  row "tarnix list, 100 JDKs" --rounds "$(rounds 200)" --warmup 20 \
    --cmd "list" "$tarnix" list \; \
    --cmd "/bin/true" /bin/true \; \
    --cmd "tarnix --version" "$tarnix" --version \; \
    --cmd "update-alternatives --display java (1 JDK)" \
      update-alternatives --altdir "$alt/links" --admindir "$alt/admin" --display java
fi

if want use; then
  # A user Path of about 30,000 characters that holds the current JDK's bin
  # folder; every run switches from java00001 to java00002.
  awk -v jdk="$work/jdks/jdk-00001" 'BEGIN {
    p = jdk "\\\\bin"; len = length(p) - 1  # the configured folder is <jdk>\bin
    for (i = 1; len < 30000; i++) {
      e = "C:\\\\Tools\\\\Some Vendor\\\\tool-" sprintf("%05d", i) "\\\\bin"
      p = p ";" e; len += 1 + length(e) - 4
    }
    printf "{\"keys\": {\"HKCU\\\\Environment\": {\"Path\": {\"type\": 2, \"text\": \"%s\"}, \"JAVA_HOME\": {\"type\": 1, \"text\": \"%s\"}}}}\n", p, jdk
  }' > "$work/registry-30k.json"
  # The floor of the file work alone: one replacement of the registry file
  # per value set (both environments as root, else the user's), and the
  # configuration saved as a save does, flushed before its rename.
  replacements=2
  [ "$(id -u)" = 0 ] && replacements=4
  restore="cp $work/registry-30k.json $TARNIX_REGISTRY_FILE && cp $work/config-100.json $cfg"
  row "tarnix use, 30,000-character Path" --rounds "$(rounds 100)" --warmup 10 \
    --cmd "use" --prepare "$restore" "$tarnix" use java00002 \; \
    --cmd "tarnix --version" "$tarnix" --version \; \
    --cmd "its file replacements alone ($replacements + config.json)" --prepare "$restore" \
      "$work/replace_files" "$TARNIX_REGISTRY_FILE" "$replacements" "$cfg"
  cp "$work/config-100.json" "$cfg"; rm -f "$TARNIX_REGISTRY_FILE"
fi

if want io; then
  # How often each change reads and writes the configuration file.
  make_jdk "$work/jdks/extra" 17.0.1
  count_io() {  # count_io LOG: "R reads, W writes"
    local r w
    r=$(grep -E 'open(at)?\(.*config\.json", O_RDONLY' "$1" | grep -vc ENOENT || true)
    w=$(grep -E 'rename(at2?)?\(.*config\.json"' "$1" | grep -Ec 'config\.json", [^)]*\) = 0|config\.json"\) = 0' || true)
    w=$(( w + $(grep -E 'open(at)?\(.*config\.json", O_(WRONLY|RDWR)' "$1" | grep -vc ENOENT || true) ))
    echo "$r reads, $w writes"
  }
  for change in "add extra $work/jdks/extra" "use extra" "remove extra --force"; do
    strace -f -qq -e trace=open,openat,rename,renameat,renameat2 -o "$work/strace.log" \
      "$tarnix" $change >/dev/null 2>&1 </dev/null || true
    printf '| tarnix %s | 1 read, 1 write | %s | | |\n' "${change%% *}" "$(count_io "$work/strace.log")"
  done
  cp "$work/config-100.json" "$cfg"; rm -f "$TARNIX_REGISTRY_FILE"
fi

if want scan; then
  # 2,000 JDK folders under the vendor folders (the Linux stand-in reads
  # "C:\Program Files\..." relative to the working folder), none configured.
  scan_root=$work/scan
  vendors=("Microsoft" "Java" "Eclipse Adoptium" "Zulu" "Amazon Corretto" "BellSoft" "RedHat" "Semeru")
  for i in $(seq 1 2000); do
    v=${vendors[$((i % ${#vendors[@]}))]}
    make_jdk "$scan_root/C:/Program Files/$v/jdk-$((8 + i % 17)).0.$i" "$((8 + i % 17)).0.$i"
  done
  echo '{ "versions": {} }' > "$cfg"
  (cd "$scan_root" && row "tarnix scan, 2,000 candidate folders" --rounds "$(rounds 30)" --warmup 3 \
    --cmd "scan" "$tarnix" scan \; \
    --cmd "tarnix --version" "$tarnix" --version \; \
    --cmd "its listings and file queries alone" "$work/scan_queries")
  cp "$work/config-100.json" "$cfg"
fi

if want wine; then
  echo "== building (windows)" >&2
  if cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" --target tarnix >/dev/null; then
    printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' > "$work/hello.c"
    x86_64-w64-mingw32-gcc -O2 -static -o "$work/hello.exe" "$work/hello.c"
    # The floor of the one call every command makes: the roaming folder from
    # shell32, whose loading brings user32 (and under Wine its font set-up).
    cat > "$work/hello_folder.c" <<'EOF_C'
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <stdio.h>
int main(void) {
  typedef HRESULT(WINAPI * GetFolder)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
  typedef void(WINAPI * FreeMem)(LPVOID);
  GetFolder get = (GetFolder)(void*)GetProcAddress(LoadLibraryW(L"shell32.dll"), "SHGetKnownFolderPath");
  FreeMem release = (FreeMem)(void*)GetProcAddress(LoadLibraryW(L"ole32.dll"), "CoTaskMemFree");
  PWSTR path = NULL;
  HRESULT hr = get(&FOLDERID_RoamingAppData, 0, NULL, &path);
  printf("%ls\n", SUCCEEDED(hr) ? path : L"");
  release(path);
  return 0;
}
EOF_C
    x86_64-w64-mingw32-gcc -O2 -static -o "$work/hello_folder.exe" "$work/hello_folder.c" -luuid
    wine_prefix_start
    appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' | head -1)
    mkdir -p "$appdata/tarnix"
    write_config "$appdata/tarnix/config.json" 100 "Z:$work/jdks"
    row "wine64 tarnix.exe list" --rounds "$(rounds 40)" --warmup 5 \
      --cmd "tarnix.exe list" /usr/lib/wine/wine64 "$root/build/windows/cli/tarnix.exe" list \; \
      --cmd "static MinGW hello.exe" /usr/lib/wine/wine64 "$work/hello.exe" \; \
      --cmd "hello.exe asking SHGetKnownFolderPath" /usr/lib/wine/wine64 "$work/hello_folder.exe"
    wine_prefix_stop
    unset WINEPREFIX
  else
    na "wine64 tarnix.exe list" "static MinGW hello.exe" "Windows build failed"
  fi
fi

if want desk; then
  # The desktop row is measured by tests/bench/first_paint.sh when that
  # exists: given the release build folder and a round count, it prints
  # round_robin's lines (first the desktop window, then its floor).
  if [ -x tests/bench/first_paint.sh ]; then
    echo "== building (release: the desk and its first-paint probe)" >&2
    # The desk embeds the real page, built as scripts/test.sh builds it.
    (cd desktop/ui && npm ci --no-audit --no-fund --loglevel=error >/dev/null && npm run build >/dev/null)
    cmake --preset linux-release -DTARNIX_PAGE_DIR="$root/desktop/ui/dist" >/dev/null
    cmake --build --preset linux-release -j "$jobs" --target orvane_desktop first_paint >/dev/null
    mkdir -p "$work/javabin"
    printf '#!/bin/sh\necho "openjdk version \\"21.0.1\\" 2023-10-17" >&2\n' > "$work/javabin/java"
    chmod +x "$work/javabin/java"
    if out=$(PATH=$work/javabin:$PATH tests/bench/first_paint.sh "$root/build/linux-release" "$(rounds 20)" "$rr"); then
      subject_ms=$(printf '%s\n' "$out" | head -1 | cut -f2)
      printf '%s\n' "$out" | tail -n +2 | while IFS=$'\t' read -r name ms ratio; do
        printf '| desktop first paint (Xvfb, java on PATH) | %s | %s | %s | %s× |\n' "$name" "$subject_ms" "$ms" "$ratio"
      done
    else
      na "desktop first paint (Xvfb, java on PATH)" "trivial WebKitGTK window" "failed"
    fi
  else
    na "desktop first paint (Xvfb, java on PATH)" "trivial WebKitGTK window" "no first-paint probe yet"
  fi
fi

if want scale; then
  write_config "$work/config-10k.json" 10000
  write_config "$work/config-40k.json" 40000
  make_jdk "$work/jdks/extra" 17.0.1
  row "tarnix add, 40,000 entries" --rounds "$(rounds 20)" --warmup 2 \
    --cmd "add, 40,000 entries" --prepare "cp $work/config-40k.json $cfg" "$tarnix" add extra "$work/jdks/extra" \; \
    --cmd "add, 10,000 entries (linear: 4×)" --prepare "cp $work/config-10k.json $cfg" "$tarnix" add extra "$work/jdks/extra"
  cp "$work/config-100.json" "$cfg"
fi

if want build; then
  if [ -n "$baseline" ]; then
    echo "== clean builds: this tree against $baseline" >&2
    base_tree=$(mktemp -d /tmp/tarnix-bench-base.XXXXXX)
    rmdir "$base_tree"
    git -C "$root" worktree add --detach "$base_tree" "$baseline" >/dev/null 2>&1
    # The Linux build with tests and sanitizers, in folders of its own.
    configure() { echo "rm -rf $2 && cmake -S $1 -B $2 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNIX_SANITIZE=ON >/dev/null"; }
    row "clean Linux build" --rounds "$build_rounds" --warmup 0 \
      --cmd "this tree" --prepare "$(configure "$root" "$work/build-new")" cmake --build "$work/build-new" -j "$jobs" \; \
      --cmd "clean build of $baseline" --prepare "$(configure "$base_tree" "$work/build-base")" cmake --build "$work/build-base" -j "$jobs"
    rm -rf "$work/build-new" "$work/build-base"
  else
    na "clean Linux build" "clean build of an earlier commit" "give --build-baseline COMMIT"
  fi
fi
