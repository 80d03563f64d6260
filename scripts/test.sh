#!/usr/bin/env bash
# Every test: installs what is missing, then builds and tests each preset,
# checks every float the 64-bit plug-in writes, runs the suite under valgrind
# and both fuzz targets for a bounded time.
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
# Every float bit pattern against the C library, on every core: about four
# minutes on twelve.  The 32-bit build's run, half as much processor time
# again, is run by hand (docs/benchmarks.md); the suite's sampled floats run
# on every preset.  Only the shards with mismatches and the total are
# printed.
echo "=== every float (linux-x64)"
scripts/exhaustive-floats.sh | grep -v ', mismatched 0, '
# meshoptimizer for the 32-bit builds, built once per version into a cache
# folder (the 32-bit fuzz build links it too).
meshopt_x86=$(scripts/build-meshoptimizer.sh linux-x86)
run_preset linux-x86 -DKESTROVE_MESHOPTIMIZER_DIR="$meshopt_x86"
# Assimp and meshoptimizer for Windows, each built once per version into a
# cache folder.
assimp_win32=$(scripts/build-assimp-win32.sh)
meshopt_win32=$(scripts/build-meshoptimizer.sh win32)
run_preset win32 -DKESTROVE_ASSIMP_WIN32_DIR="$assimp_win32" \
  -DKESTROVE_MESHOPTIMIZER_DIR="$meshopt_win32"
run_preset asan
scripts/valgrind.sh
scripts/fuzz.sh 60
scripts/fuzz.sh --x86 60
echo "=== all tests passed"
