#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format (clang-format from Debian).
# `scripts/check_format.sh --fix` rewrites them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format "${mode[@]}"
[ "${1:-}" = "--fix" ] || echo "format: ok"
