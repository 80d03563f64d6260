#!/usr/bin/env bash
# iqe-check's speed on a large document: builds the linux-x64 preset, exports
# a real model (Assimp's Testwuson.X) with its animation sampled 45,000 times
# a second, which makes a document of about 200 MB, then checks it with and
# without drawing, printing the time, the throughput and the peak memory.
# Run from anywhere: scripts/bench-check.sh [FPS]
set -euo pipefail
cd "$(dirname "$0")/.."

fps=${1:-45000}
model=/usr/share/assimp/models/X/Testwuson.X
out=build/bench-check
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export iqe-check kestrove >/dev/null
mkdir -p "$out"
# Its standard output, the compiler command, is not part of the table.
build/linux-x64/bin/iqe-export "$model" --fps "$fps" -o "$out/big.iqe" >/dev/null
bytes=$(stat -c %s "$out/big.iqe")

# Each run once to warm the page cache, then timed.
measure() {
  local label=$1
  shift
  build/linux-x64/bin/iqe-check "$out/big.iqe" "$@" >/dev/null
  /usr/bin/time -f "%e %M" -o "$out/time.txt" build/linux-x64/bin/iqe-check "$out/big.iqe" "$@" \
    >"$out/report.txt"
  read -r seconds kilobytes <"$out/time.txt"
  awk -v label="$label" -v b="$bytes" -v s="$seconds" -v k="$kilobytes" 'BEGIN {
    printf "| %-22s | %8.1f | %6.2f | %8.1f | %9.1f |\n", label, b / 1e6, s, b / 1e6 / s, k / 1024 }'
}

echo "| run                    |       MB |      s |     MB/s | peak MiB |"
echo "|------------------------|---------:|-------:|---------:|----------:|"
measure "check" 
measure "check and draw (--png)" --png "$out/big.png"
