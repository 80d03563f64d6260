#!/usr/bin/env bash
# Every float bit pattern that is not a NaN, written by the built plug-in and
# compared with the C library's "%f": builds the linux-x64 preset and runs 256
# shards, one process per core at a time (one host exports at a time in a
# process), printing each shard's summary.  Takes minutes; fails on any
# mismatch.  Run from anywhere: scripts/exhaustive-floats.sh [JOBS]
# With KESTROVE_EXHAUSTIVE_BIN set, that already built executable is run instead.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc)}
shards=256
binary=${KESTROVE_EXHAUSTIVE_BIN:-}
if [[ -z "$binary" ]]; then
  cmake --preset linux-x64 >/dev/null
  cmake --build --preset linux-x64 --target kestrove_number_exhaustive
  binary=build/linux-x64/bin/kestrove_number_exhaustive
fi

start=$SECONDS
failed=0
seq 0 $((shards - 1)) | xargs -P "$jobs" -I{} "$binary" {} "$shards" || failed=1
echo "=== $shards shards on $jobs cores in $((SECONDS - start)) s: $([[ $failed == 0 ]] && echo "no mismatches" || echo "MISMATCHES FOUND")"
exit $failed
