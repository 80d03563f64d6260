#!/usr/bin/env bash
# Export throughput: builds the linux-x64 and linux-x86 presets (the plug-in,
# its twin that leaves all formatting to the C library, and the benchmark) and
# runs each build's benchmark on one core.  Each prints, per section, the
# plug-in's MB/s against its twin's (median of 5 alternating rounds and the
# lowest round) and the interface limit: the same pieces replayed through
# WriteText with no formatting.  Extra arguments go to both benchmarks (e.g.
# whole frames).  Then the end-to-end conversions of scripts/bench-e2e.sh.
# KESTROVE_BENCH_CPU picks the core (default 0).
# Run from anywhere: scripts/bench-export.sh [SECTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${KESTROVE_BENCH_CPU:-0}
# The 32-bit build links meshoptimizer from the folder its preset names.
scripts/build-meshoptimizer.sh linux-x86 >/dev/null
for preset in linux-x64 linux-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target kestrove_bench >/dev/null
done
tables=()
for preset in linux-x64 linux-x86; do
  echo "=== $preset"
  # The export is single-threaded; pinning keeps the figures from wandering
  # between cores.
  output=$(taskset -c "$cpu" "build/$preset/bin/kestrove_bench" "$@" | tee /dev/stderr)
  tables+=("$(grep '^|' <<<"$output")")
done
echo
echo "=== both builds"
printf '%s\n' "${tables[0]}"
grep -v -e '^| build' -e '^|---' <<<"${tables[1]}"
echo
echo "=== end to end (linux-x64 iqe-export)"
scripts/bench-e2e.sh
