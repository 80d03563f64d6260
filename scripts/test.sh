#!/usr/bin/env bash
# Every test: installs what is missing, then builds and tests each preset,
# runs the suite under valgrind and both fuzz targets for a bounded time.
# Run as root from anywhere: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

run_preset() {
  local preset=$1
  shift
  echo "=== preset $preset"
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
}

run_preset linux-x64
run_preset linux-x86
# Assimp for Windows, built once per version into a cache folder.
assimp_win32=$(scripts/build-assimp-win32.sh)
run_preset win32 -DKESTROVE_ASSIMP_WIN32_DIR="$assimp_win32"
run_preset asan
scripts/valgrind.sh
scripts/fuzz.sh 60
scripts/fuzz.sh --x86 60
echo "=== all tests passed"
