#!/usr/bin/env bash
# What the vertex cache order costs and gives: builds the linux-x64 preset,
# exports Assimp's BVH/01_03.bvh (a 20 MB document, a small mesh and 4,511
# frames) and X/Testwuson.X (3,732 triangles, 30 frames) to IQE, and compiles
# each with iqe-compile in the order a GPU draws fastest (the default) and
# with --keep-order (the order before), in alternating batches.  Prints the
# wall and processor time per run and the peak memory of each, the order's
# share of the processor time, then the vertex cache misses per triangle of
# the test models and of a game's IQM files as the IQM library's test
# measures them.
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

# Runs the command `batch` times in one timed shell loop, pinned to the
# core; prints "wall-seconds cpu-seconds" of the whole batch (processor
# time, user and system, of every run: the machine's other work moves it
# far less than the wall clock).
batch=40
timed_batch() {
  /usr/bin/time -f "%e %U %S" -o "$out/time.txt" \
    taskset -c "$cpu" bash -c 'for _ in $(seq '"$batch"'); do "$@" >/dev/null 2>&1; done' _ "$@"
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$out/time.txt"
}

# The peak resident memory of one run, in KiB.
peak_kib() {
  /usr/bin/time -f "%M" -o "$out/peak.txt" "$@" >/dev/null 2>&1
  cat "$out/peak.txt"
}

# Prints, for the two commands, the least wall and processor time per run
# over five batches of each, the batches alternating so that the machine's
# other work falls on both alike, in milliseconds, then each one's peak.
timed_pair() {
  local -n first=$1 second=$2
  "${first[@]}" >/dev/null 2>&1
  "${second[@]}" >/dev/null 2>&1
  local wall=("" "") cpu_s=("" "")
  for _ in 1 2 3 4 5; do
    for which in 0 1; do
      local w c
      if ((which == 0)); then
        read -r w c < <(timed_batch "${first[@]}")
      else
        read -r w c < <(timed_batch "${second[@]}")
      fi
      if [[ -z ${wall[which]} ]] || awk -v a="$w" -v b="${wall[which]}" 'BEGIN { exit !(a < b) }'; then
        wall[which]=$w
      fi
      if [[ -z ${cpu_s[which]} ]] || awk -v a="$c" -v b="${cpu_s[which]}" 'BEGIN { exit !(a < b) }'; then
        cpu_s[which]=$c
      fi
    done
  done
  awk -v n="$batch" -v w0="${wall[0]}" -v c0="${cpu_s[0]}" -v w1="${wall[1]}" -v c1="${cpu_s[1]}" \
    'BEGIN { printf "%.2f %.2f %.2f %.2f", w0 * 1000 / n, c0 * 1000 / n, w1 * 1000 / n, c1 * 1000 / n }'
  echo " $(peak_kib "${first[@]}") $(peak_kib "${second[@]}")"
}

echo "iqe-compile, per run: the least of five batches of $batch runs, pinned to core $cpu" \
  "(load average $(cut -d' ' -f1 /proc/loadavg))"
printf "| document | triangles | --keep-order ms (processor) | ordered ms (processor) | order's share of the processor time | peak MiB, --keep-order / ordered |\n"
printf "|---|---:|---:|---:|---:|---:|\n"
for model in BVH/01_03.bvh X/Testwuson.X; do
  stem=$(basename "$model" | tr . _)
  "$bin/iqe-export" "$models/$model" -o "$out/$stem.iqe" >/dev/null 2>&1
  kept=("$bin/iqe-compile" "$out/$stem.kept.iqm" --keep-order "$out/$stem.iqe")
  ordered=("$bin/iqe-compile" "$out/$stem.iqm" "$out/$stem.iqe")
  read -r kept_wall kept_cpu ordered_wall ordered_cpu kept_k ordered_k < <(timed_pair kept ordered)
  triangles=$("$bin/iqe-check" "$out/$stem.iqe" | sed -n '1s/.* \([0-9]*\) triangles.*/\1/p')
  awk -v m="$model" -v t="$triangles" -v kw="$kept_wall" -v kc="$kept_cpu" -v ow="$ordered_wall" \
    -v oc="$ordered_cpu" -v kk="$kept_k" -v ok="$ordered_k" 'BEGIN {
    printf "| %s | %d | %.1f (%.1f) | %.1f (%.1f) | %+.1f %% | %.1f / %.1f |\n", m, t, kw, kc, ow, oc,
      (oc - kc) * 100 / kc, kk / 1024, ok / 1024 }'
done

echo
echo "Vertex cache misses per triangle (16-entry FIFO), from tests/iqm/cache_order_test.cpp:"
"$bin/kestrove_iqm_tests" --gtest_filter='Formats/OrderedModels.*:Cube2/GameModels.*' 2>&1 |
  grep 'misses per triangle'
