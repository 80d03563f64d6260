#!/usr/bin/env bash
# End-to-end conversions: iqe-export (linux-x64 build) on the three largest
# animated models of assimp-testmodels.  Each model converts 5 times; the row
# is the run with the median wall time, with the phases and the peak memory
# the tool prints with --timings (its peak counts the child that imports and
# exports).  The memory columns set the peak against three times the flat
# model plus the raw animation, and against the peak of the same conversion
# without the animation (--no-anim, the median of as many runs).  KESTROVE_BENCH_CPU picks the core (default 0);
# the documents go to a folder on disk, KESTROVE_BENCH_DIR (default
# build/bench-e2e, beside the build: a tmpfs would never wait for the disk),
# and are put in place durably, so the writing column includes the sync.
# --baseline REV also builds iqe-export at git revision REV (its tree
# unpacked under build/baseline/) and gives its rows first, for the same models in the
# same folder.
# Run from anywhere: scripts/bench-e2e.sh [--baseline REV] (scripts/bench-export.sh runs it too)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench_support.sh

usage="usage: scripts/bench-e2e.sh [--baseline REV]"
baseline=
while (($# > 0)); do
  case $1 in
    --baseline) baseline=${2:?$usage}; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

models=/usr/share/assimp/models
cpu=${KESTROVE_BENCH_CPU:-0}
rounds=5
bench_tools "$baseline"
bench_run_folder bench-e2e
echo "documents in $out ($(stat -f -c %T "$out"))"

# "import 0.024 s, sampling ..." -> the figures in the table's order.
fields() {
  perl -ne 'print "$5 $1 $2 $3 $4 $6 $7 $9 $10 $11\n" if /import ([\d.]+) s, sampling ([\d.]+) s, export ([\d.]+) s, writing ([\d.]+) s, wall ([\d.]+) s; peak memory ([\d.]+) MB, ([\d.]+) MB above the ([\d.]+) MB before the import; flat model ([\d.]+) MB, raw animation ([\d.]+) MB, 3 x model \+ animation ([\d.]+) MB/'
}

echo "| build | model | document MB | wall s | import s | sampling s | export s | writing s | peak memory MB | above start MB | flat model MB | raw animation MB | 3 x model + animation MB | peak without the animation MB |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for t in "${!tools[@]}"; do
  tool=${tools[$t]}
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
    echo "| ${labels[$t]} | $model | $size | $wall | $import | $sampling | $export | $writing | $peak | $above | $flat | $raw | $bound | $stillPeak |"
  done
done
