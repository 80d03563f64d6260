#!/usr/bin/env bash
# Every speed and memory ratio of the conversion chain side by side, from one
# run on one pinned core: for a small document (FBX/huesitos.fbx, 73 KB), a
# large one (BVH/01_03.bvh, 20 MB) and a long animation (01_03's frames
# repeated to 50,000, a 223 MB document), iqe-compile's CPU time against
# iqe-check's reading of the same document, iqe-compile's peak memory (beside
# iqe-check's) against the IQM file it writes, and iqe-export's "-o X.iqm"
# against its "-o X.iqe" from the model; then the plug-in's rate as a share of the interface limit
# (kestrove_bench, 64-bit and 32-bit builds, see scripts/bench-export.sh).
#
# Times are user + system CPU seconds of the whole process (and its
# children), the least of RUNS runs after one unmeasured run; the wall time
# would add the syncs of the safe output, which wait for the disk.  Peaks are
# the largest resident set of one run (/usr/bin/time), in MiB.
#   --quick     3 runs, and only the whole document for the plug-in
#   --no-plugin leave the plug-in's share out
# KESTROVE_BENCH_CPU picks the core (default 0); the documents and IQM files
# go to build/bench-ratios/.
# Run from anywhere: scripts/bench-ratios.sh [--quick] [--no-plugin]
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/bench-ratios.sh [--quick] [--no-plugin]"
runs=5
sections=(whole joints meshes frames)
plugin=1
while (($# > 0)); do
  case $1 in
    --quick) runs=3; sections=(whole); shift ;;
    --no-plugin) plugin=0; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

cpu=${KESTROVE_BENCH_CPU:-0}
models=/usr/share/assimp/models
bin=build/linux-x64/bin
out=build/bench-ratios
mkdir -p "$out"
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export iqe-check iqe-compile kestrove >/dev/null
if ((plugin)); then
  cmake --build --preset linux-x64 --target kestrove_bench >/dev/null
  cmake --preset linux-x86 >/dev/null
  cmake --build --preset linux-x86 --target kestrove_bench >/dev/null
fi

# The long animation: 01_03's motion lines again and again, 50,000 frames.
long_bvh=$out/long.bvh
awk -v want=50000 '
  /^MOTION/ { motion = 1; print; next }
  motion == 1 && /^Frames:/ { next }
  motion == 1 && /^Frame Time:/ { time = $0; motion = 2; next }
  motion == 2 { lines[n++] = $0; next }
  { print }
  END { print "Frames: " want; print time; for (i = 0; i < want; i++) print lines[i % n] }
' "$models/BVH/01_03.bvh" >"$long_bvh"

names=(small large long)
inputs=("$models/FBX/huesitos.fbx" "$models/BVH/01_03.bvh" "$long_bvh")

# "SECONDS" of CPU: the least of $runs runs of the command, after one more.
cpu_seconds() {
  local best="" TIMEFORMAT='%3U %3S' user sys
  taskset -c "$cpu" "$@" >/dev/null 2>&1
  for ((r = 0; r < runs; r++)); do
    read -r user sys < <({ time taskset -c "$cpu" "$@" >/dev/null 2>&1; } 2>&1)
    best=$(awk -v b="$best" -v u="$user" -v s="$sys" \
      'BEGIN { t = u + s; print (b == "" || t < b + 0) ? t : b }')
  done
  awk -v b="$best" 'BEGIN { printf "%.3f", b }'
}

# Peak resident set in MiB of one run.
peak_mib() {
  /usr/bin/time -f %M -o "$out/peak.txt" taskset -c "$cpu" "$@" >/dev/null 2>&1
  awk '{ printf "%.1f", $1 / 1024 }' "$out/peak.txt"
}

declare -A figure
for i in "${!names[@]}"; do
  name=${names[$i]}
  doc=$out/$name.iqe
  iqm=$out/$name.iqm
  "$bin/iqe-export" "${inputs[$i]}" -o "$doc" >/dev/null 2>&1
  figure[$name.doc]=$(awk -v b="$(stat -c %s "$doc")" 'BEGIN { printf "%.2f", b / 1e6 }')
  figure[$name.check]=$(cpu_seconds "$bin/iqe-check" "$doc")
  figure[$name.check_peak]=$(peak_mib "$bin/iqe-check" "$doc")
  figure[$name.compile]=$(cpu_seconds "$bin/iqe-compile" "$iqm" "$doc")
  figure[$name.iqm]=$(awk -v b="$(stat -c %s "$iqm")" 'BEGIN { printf "%.2f", b / 1e6 }')
  figure[$name.peak]=$(peak_mib "$bin/iqe-compile" "$iqm" "$doc")
  figure[$name.to_iqe]=$(cpu_seconds "$bin/iqe-export" "${inputs[$i]}" -o "$out/$name.export.iqe")
  figure[$name.to_iqm]=$(cpu_seconds "$bin/iqe-export" "${inputs[$i]}" -o "$out/$name.export.iqm")
done

row() {
  local label=$1 key=$2 format=${3:-%s}
  printf "| %s " "$label"
  for name in "${names[@]}"; do printf "| $format " "${figure[$name.$key]}"; done
  printf "|\n"
}
ratio_row() {
  local label=$1 top=$2 bottom=$3 unit=${4:-1}
  printf "| %s " "$label"
  for name in "${names[@]}"; do
    awk -v a="${figure[$name.$top]}" -v b="${figure[$name.$bottom]}" -v u="$unit" \
      'BEGIN { printf "| %.2fx ", a * u / b }'
  done
  printf "|\n"
}

echo
echo "=== the tools on one core (cpu $cpu), least CPU time of $runs runs"
echo "| figure | small: huesitos.fbx | large: 01_03.bvh | long: 50,000 frames |"
echo "|---|---:|---:|---:|"
row "document MB" doc
row "IQM MB" iqm
row "iqe-check s (reading)" check
row "iqe-compile s" compile
ratio_row "iqe-compile / iqe-check" compile check
row "iqe-check peak MiB" check_peak
row "iqe-compile peak MiB" peak
# MiB over MB: the peak in bytes over the file's bytes.
ratio_row "iqe-compile peak / IQM" peak iqm 1.048576
row "iqe-export -o X.iqe s" to_iqe
row "iqe-export -o X.iqm s" to_iqm
ratio_row "-o X.iqm / -o X.iqe" to_iqm to_iqe

if ((plugin)); then
  echo
  echo "=== the plug-in's rate as a share of the interface limit (kestrove_bench ${sections[*]})"
  declare -A share
  for preset in linux-x64 linux-x86; do
    while IFS="|" read -r _ build section _ _ _ _ _ _ _ mine _; do
      share[$(echo "$build" | xargs).$(echo "$section" | xargs)]=$(echo "$mine" | xargs)
    done < <(taskset -c "$cpu" "build/$preset/bin/kestrove_bench" "${sections[@]}" | grep '^| [0-9]')
  done
  printf "| build "
  for section in "${sections[@]}"; do printf "| %s " "$section"; done
  printf "|\n|---"
  for _ in "${sections[@]}"; do printf "|---:"; done
  printf "|\n"
  for build in 64-bit 32-bit; do
    printf "| %s " "$build"
    for section in "${sections[@]}"; do printf "| %s " "${share[$build.$section]}"; done
    printf "|\n"
  done
fi
