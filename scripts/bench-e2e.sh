#!/usr/bin/env bash
# End-to-end conversions: iqe-export (linux-x64 build) on the three largest
# animated models of assimp-testmodels.  Each model converts 5 times; the row
# is the run with the median wall time, with the phases and the peak memory
# the tool prints with --timings (its peak counts the child that imports and
# exports).  The memory columns set the peak against three times the flat
# model plus the raw animation, and against the peak of the same conversion
# without the animation (--no-anim, the median of as many runs).  KESTROVE_BENCH_CPU picks the core (default 0);
# the documents go to a temporary folder under TMPDIR.
# Run from anywhere: scripts/bench-e2e.sh (scripts/bench.sh runs it too)
set -euo pipefail
cd "$(dirname "$0")/.."

models=/usr/share/assimp/models
cpu=${KESTROVE_BENCH_CPU:-0}
rounds=5
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export >/dev/null
tool=$PWD/build/linux-x64/bin/iqe-export
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# "import 0.024 s, sampling ..." -> the figures in the table's order.
fields() {
  perl -ne 'print "$5 $1 $2 $3 $4 $6 $7 $9 $10 $11\n" if /import ([\d.]+) s, sampling ([\d.]+) s, export ([\d.]+) s, writing ([\d.]+) s, wall ([\d.]+) s; peak memory ([\d.]+) MB, ([\d.]+) MB above the ([\d.]+) MB before the import; flat model ([\d.]+) MB, raw animation ([\d.]+) MB, 3 x model \+ animation ([\d.]+) MB/'
}

echo "| model | document MB | wall s | import s | sampling s | export s | writing s | peak memory MB | above start MB | flat model MB | raw animation MB | 3 x model + animation MB | peak without the animation MB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for model in CSM/ThomasFechten.csm BVH/01_03.bvh BVH/Boxing_Toes.bvh; do
  document=$out/$(basename "$model").iqe
  runs=()
  for ((i = 0; i < rounds; i++)); do
    line=$(taskset -c "$cpu" "$tool" --timings "$models/$model" -o "$document" 2>&1 | grep 'timings:')
    runs+=("$(fields <<<"$line")")
  done
  median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n "$((rounds / 2 + 1))p")
  still=()
  for ((i = 0; i < rounds; i++)); do
    line=$(taskset -c "$cpu" "$tool" --timings --no-anim "$models/$model" -o "$out/still.iqe" 2>&1 |
      grep 'timings:')
    still+=("$(fields <<<"$line" | cut -d' ' -f6)")
  done
  stillPeak=$(printf '%s\n' "${still[@]}" | sort -n | sed -n "$((rounds / 2 + 1))p")
  read -r wall import sampling export writing peak above flat raw bound <<<"$median"
  size=$(awk -v b="$(stat -c %s "$document")" 'BEGIN { printf "%.2f", b / 1048576 }')
  echo "| $model | $size | $wall | $import | $sampling | $export | $writing | $peak | $above | $flat | $raw | $bound | $stillPeak |"
done
