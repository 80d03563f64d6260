#!/usr/bin/env bash
# Export throughput: builds the linux-x64 preset (the plug-in, its twin that
# leaves all formatting to the C library, and the benchmark) and runs the
# benchmark on one core, ending with a table of MB/s and the speed-up per
# section.  Extra arguments go to the benchmark (e.g. --benchmark_filter=frames).
# Run from anywhere: scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target kestrove_bench
# The export is single-threaded; pinning keeps the figures from wandering
# between cores.
exec taskset -c "${KESTROVE_BENCH_CPU:-0}" build/linux-x64/bin/kestrove_bench "$@"
