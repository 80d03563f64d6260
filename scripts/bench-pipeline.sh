#!/usr/bin/env bash
# iqe-export -o X.iqm against -o X.iqe on one model (default Assimp's
# BVH/01_03.bvh: 38 joints, 4,511 frames, a 20 MB document) with the
# linux-x64 build, on one pinned core (KESTROVE_BENCH_CPU, default 0): the
# .iqm run compiles the plug-in's document as it is written, the .iqe run
# writes it to disk.  After a warm-up of each, the two run in turn, A B A B,
# 7 times each; prints the median wall and CPU (user + system, as time(1)
# gives it, to the hundredth) seconds and the largest peak memory of each,
# and the median of the pairs' wall and CPU ratios, which holds while the
# machine's speed drifts.  The outputs go to a
# folder on disk (KESTROVE_BENCH_DIR, default build/bench-pipeline) and are
# put in place durably, as a user's are.
# --baseline REV also builds iqe-export at git revision REV (its tree
# unpacked under build/baseline/) and gives its rows first.
# Run from anywhere: scripts/bench-pipeline.sh [--baseline REV] [MODEL]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench_support.sh

usage="usage: scripts/bench-pipeline.sh [--baseline REV] [MODEL]"
baseline=
model=/usr/share/assimp/models/BVH/01_03.bvh
while (($# > 0)); do
  case $1 in
    --baseline) baseline=${2:?$usage}; shift 2 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) model=$1; shift ;;
  esac
done

cpu=${KESTROVE_BENCH_CPU:-0}
rounds=7
bench_tools "$baseline"
bench_run_folder bench-pipeline
echo "model $model on core $cpu; outputs in $out ($(stat -f -c %T "$out"))"

# Prints "wall-s cpu-s peak-KiB" for one run of the tool into `target`.
run() {
  local tool=$1 target=$2 start end
  start=$(date +%s%N)
  taskset -c "$cpu" /usr/bin/time -f "%U %S %M" -o "$out/time.txt" "$tool" -q "$model" -o "$target" \
    >/dev/null
  end=$(date +%s%N)
  read -r user sys kib <"$out/time.txt"
  awk -v ns="$((end - start))" -v u="$user" -v s="$sys" -v k="$kib" \
    'BEGIN { printf "%.4f %.4f %d\n", ns / 1e9, u + s, k }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo
echo "| build | output | MB | wall s | cpu s | peak MiB |"
echo "|---|---|---:|---:|---:|---:|"
summaries=()
for t in "${!tools[@]}"; do
  tool=${tools[$t]}
  run "$tool" "$out/x.iqm" >/dev/null
  run "$tool" "$out/x.iqe" >/dev/null
  : >"$out/iqm.txt"
  : >"$out/iqe.txt"
  : >"$out/ratios.txt"
  for ((i = 0; i < rounds; i++)); do
    read -r aw ac ak < <(run "$tool" "$out/x.iqm")
    read -r bw bc bk < <(run "$tool" "$out/x.iqe")
    echo "$aw $ac $ak" >>"$out/iqm.txt"
    echo "$bw $bc $bk" >>"$out/iqe.txt"
    awk -v aw="$aw" -v bw="$bw" -v ac="$ac" -v bc="$bc" \
      'BEGIN { printf "%.3f %.3f\n", aw / bw, (bc > 0 ? ac / bc : 0) }' >>"$out/ratios.txt"
  done
  for kind in iqm iqe; do
    wall=$(cut -d' ' -f1 "$out/$kind.txt" | median)
    cpus=$(cut -d' ' -f2 "$out/$kind.txt" | median)
    peak=$(cut -d' ' -f3 "$out/$kind.txt" | sort -n | tail -1)
    size=$(awk -v b="$(stat -c %s "$out/x.$kind")" 'BEGIN { printf "%.2f", b / 1e6 }')
    echo "| ${labels[$t]} | .$kind | $size | $wall | $cpus | $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') |"
  done
  summaries+=("${labels[$t]}: -o X.iqm takes $(cut -d' ' -f1 "$out/ratios.txt" | median)x the wall time of -o X.iqe, $(cut -d' ' -f2 "$out/ratios.txt" | median)x its CPU time (medians of $rounds pairs)")
done
echo
printf '%s\n' "${summaries[@]}"
