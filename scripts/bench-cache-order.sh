#!/usr/bin/env bash
# What the vertex cache order costs and gives: builds the linux-x64 preset,
# exports Assimp's BVH/01_03.bvh (a 20 MB document, a small mesh and 4,511
# frames) and X/Testwuson.X (3,732 triangles, 30 frames) to IQE, and compiles
# each with iqe-compile in the order a GPU draws fastest (the default) and
# with --keep-order (the order before), alternating, once to warm the page
# cache and then fifteen times each, timed.  Prints the fastest time and the
# largest peak memory of each, the order's share of the time, then the
# vertex cache misses per triangle of the test models as the IQM library's
# test measures them.
# KESTROVE_BENCH_CPU picks the core the runs are pinned to (default 0).
# Run from anywhere: scripts/bench-cache-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."

models=/usr/share/assimp/models
out=build/bench-cache-order
bin=build/linux-x64/bin
cpu=${KESTROVE_BENCH_CPU:-0}
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export iqe-check iqe-compile kestrove \
  kestrove_iqm_tests >/dev/null
mkdir -p "$out"

# Prints "nanoseconds peak-KiB" for each of the two commands: the fastest
# of fifteen timed runs, the two alternating so that the machine's other work
# falls on both alike, and the largest peak.
timed_pair() {
  local -n first=$1 second=$2
  "${first[@]}" >/dev/null 2>&1
  "${second[@]}" >/dev/null 2>&1
  local best=("" "") peak=(0 0)
  for _ in $(seq 15); do
    for which in 0 1; do
      local start end kib
      start=$(date +%s%N)
      if ((which == 0)); then
        taskset -c "$cpu" /usr/bin/time -f "%M" -o "$out/time.txt" "${first[@]}" >/dev/null 2>&1
      else
        taskset -c "$cpu" /usr/bin/time -f "%M" -o "$out/time.txt" "${second[@]}" >/dev/null 2>&1
      fi
      end=$(date +%s%N)
      kib=$(cat "$out/time.txt")
      if [[ -z ${best[which]} ]] || ((end - start < best[which])); then best[which]=$((end - start)); fi
      if ((kib > peak[which])); then peak[which]=$kib; fi
    done
  done
  echo "${best[0]} ${peak[0]} ${best[1]} ${peak[1]}"
}

printf "| document | triangles | --keep-order s | ordered s | order's share | --keep-order peak MiB | ordered peak MiB |\n"
printf "|---|---:|---:|---:|---:|---:|---:|\n"
for model in BVH/01_03.bvh X/Testwuson.X; do
  stem=$(basename "$model" | tr . _)
  "$bin/iqe-export" "$models/$model" -o "$out/$stem.iqe" >/dev/null 2>&1
  kept=("$bin/iqe-compile" "$out/$stem.kept.iqm" --keep-order "$out/$stem.iqe")
  ordered=("$bin/iqe-compile" "$out/$stem.iqm" "$out/$stem.iqe")
  read -r kept_ns kept_k ordered_ns ordered_k < <(timed_pair kept ordered)
  triangles=$("$bin/iqe-check" "$out/$stem.iqe" | sed -n '1s/.* \([0-9]*\) triangles.*/\1/p')
  awk -v m="$model" -v t="$triangles" -v kn="$kept_ns" -v kk="$kept_k" -v on="$ordered_ns" \
    -v ok="$ordered_k" 'BEGIN {
    printf "| %s | %d | %.4f | %.4f | %+.1f %% | %.1f | %.1f |\n", m, t, kn / 1e9, on / 1e9,
      (on - kn) * 100 / kn, kk / 1024, ok / 1024 }'
done

echo
echo "Vertex cache misses per triangle (16-entry FIFO), from tests/iqm/cache_order_test.cpp:"
"$bin/kestrove_iqm_tests" --gtest_filter='Formats/OrderedModels.*' 2>&1 | grep 'misses per triangle'
