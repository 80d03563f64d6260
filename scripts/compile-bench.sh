#!/usr/bin/env bash
# iqe-compile's speed and memory beside iqe-check's: builds the linux-x64
# preset, exports Assimp's BVH/01_03.bvh (a 20 MB document: 38 joints, 4,511
# frames), then reads it with iqe-check and compiles it with iqe-compile,
# each once to warm the page cache and then five times, timed.  Prints the
# fastest time and the largest peak memory of each, iqe-compile's time over
# iqe-check's, and its peak memory over the size of the IQM file it writes.
# Run from anywhere: scripts/compile-bench.sh [MODEL]
set -euo pipefail
cd "$(dirname "$0")/.."

model=${1:-/usr/share/assimp/models/BVH/01_03.bvh}
out=build/compile-bench
bin=build/linux-x64/bin
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export iqe-check iqe-compile kestrove >/dev/null
mkdir -p "$out"
"$bin/iqe-export" "$model" -o "$out/doc.iqe" >/dev/null 2>&1
iqe_bytes=$(stat -c %s "$out/doc.iqe")

# Prints "seconds peak-KiB": the fastest of five timed runs after a warm-up
# run (the clock in nanoseconds, as these runs take tens of milliseconds),
# and the largest peak of the five.
timed() {
  "$@" >/dev/null 2>&1
  local best="" peak=0
  for _ in 1 2 3 4 5; do
    local start end kib
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$out/time.txt" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    kib=$(cat "$out/time.txt")
    if [[ -z $best ]] || ((end - start < best)); then best=$((end - start)); fi
    if ((kib > peak)); then peak=$kib; fi
  done
  awk -v ns="$best" -v k="$peak" 'BEGIN { printf "%.3f %d\n", ns / 1e9, k }'
}

read -r check_s check_k < <(timed "$bin/iqe-check" "$out/doc.iqe")
read -r compile_s compile_k < <(timed "$bin/iqe-compile" "$out/doc.iqm" "$out/doc.iqe")
iqm_bytes=$(stat -c %s "$out/doc.iqm")

awk -v ib="$iqe_bytes" -v qb="$iqm_bytes" -v cs="$check_s" -v ck="$check_k" \
  -v ps="$compile_s" -v pk="$compile_k" 'BEGIN {
  printf "| run         | input MB |      s | peak MiB |\n"
  printf "|-------------|---------:|-------:|---------:|\n"
  printf "| iqe-check   | %8.1f | %6.3f | %8.1f |\n", ib / 1e6, cs, ck / 1024
  printf "| iqe-compile | %8.1f | %6.3f | %8.1f |\n", ib / 1e6, ps, pk / 1024
  printf "\nIQM file: %.2f MB; iqe-compile takes %.2fx the time of iqe-check, ", qb / 1e6, ps / cs
  printf "its peak memory is %.2fx the IQM file\n", pk * 1024 / qb }'
