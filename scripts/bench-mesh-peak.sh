#!/usr/bin/env bash
# iqe-compile's peak memory on a large mesh against the IQM file it writes:
# a generated document of one 709 x 709 vertex grid (502,681 vertices with vp,
# vt and vn, 1,002,528 triangles, 54 MB), and BVH/01_03.bvh's document (a
# small mesh, 4,511 frames) beside it.  Peaks are the largest resident set of
# one run (/usr/bin/time, with MALLOC_ARENA_MAX=1) and, with --massif, the
# heap's peak as valgrind's massif counts it (about 30 s more).  The bytes
# each build writes are compared, so that two builds' figures can be set side
# by side: KESTROVE_BENCH_BIN picks another build's programs (default
# build/linux-x64/bin, built first), KESTROVE_BENCH_CPU the core (default 0).
# The documents and IQM files go to build/bench-mesh-peak/.
# Run from anywhere: scripts/bench-mesh-peak.sh [--massif]
set -euo pipefail
cd "$(dirname "$0")/.."

massif=0
case ${1:-} in
  "") ;;
  --massif) massif=1 ;;
  *) echo "usage: scripts/bench-mesh-peak.sh [--massif]" >&2; exit 2 ;;
esac
cpu=${KESTROVE_BENCH_CPU:-0}
bin=${KESTROVE_BENCH_BIN:-build/linux-x64/bin}
out=build/bench-mesh-peak
mkdir -p "$out"
if [[ -z ${KESTROVE_BENCH_BIN:-} ]]; then
  cmake --preset linux-x64 >/dev/null
  cmake --build --preset linux-x64 --target iqe-export iqe-compile kestrove >/dev/null
fi

grid=$out/grid.iqe
if [[ ! -s $grid ]]; then
  awk -v n=709 'BEGIN {
    print "# Inter-Quake Export"; print ""; print "mesh grid"; print "material grid"
    for (j = 0; j < n; j++) for (i = 0; i < n; i++) {
      x = i / (n - 1); y = j / (n - 1)
      printf "vp %f %f %f\nvt %f %f\nvn 0 0 1\n", x * 100, y * 100, 0.1 * ((i * 7 + j * 3) % 11), x, y
    }
    for (j = 0; j < n - 1; j++) for (i = 0; i < n - 1; i++) {
      a = j * n + i
      printf "fm %d %d %d\nfm %d %d %d\n", a, a + 1, a + n + 1, a, a + n + 1, a + n
    }
  }' >"$grid"
fi
bvh=$out/01_03.iqe
"$bin/iqe-export" /usr/share/assimp/models/BVH/01_03.bvh -o "$bvh" >/dev/null 2>&1

# "MiB" of the largest resident set of one run.
peak_mib() {
  MALLOC_ARENA_MAX=1 /usr/bin/time -f %M -o "$out/peak.txt" taskset -c "$cpu" "$@" >/dev/null 2>&1
  awk '{ printf "%.1f", $1 / 1024 }' "$out/peak.txt"
}
# "MiB" of the heap's peak, as massif measures it.
heap_mib() {
  taskset -c "$cpu" valgrind --tool=massif --massif-out-file="$out/massif.out" "$@" >/dev/null 2>&1
  sed -n 's/^mem_heap_B=//p' "$out/massif.out" | sort -n | tail -1 |
    awk '{ printf "%.1f", $1 / 1048576 }'
}

echo "| document | IQM MB | peak RSS MiB | peak / IQM |$( ((massif)) && echo " heap peak MiB |") sha256 of the IQM |"
echo "|---|---:|---:|---:|$( ((massif)) && echo "---:|")---|"
for doc in "$grid" "$bvh"; do
  iqm=${doc%.iqe}.iqm
  options=()
  [[ $doc == "$bvh" ]] && options=(--name Motion --fps 120.00047)
  rss=$(peak_mib "$bin/iqe-compile" "$iqm" "${options[@]}" "$doc")
  mb=$(awk -v b="$(stat -c %s "$iqm")" 'BEGIN { printf "%.2f", b / 1e6 }')
  ratio=$(awk -v p="$rss" -v m="$mb" 'BEGIN { printf "%.2fx", p * 1.048576 / m }')
  heap=""
  ((massif)) && heap=" $(heap_mib "$bin/iqe-compile" "$iqm" "${options[@]}" "$doc") |"
  sum=$(sha256sum "$iqm" | cut -c1-16)
  echo "| $(basename "$doc") | $mb | $rss | $ratio |$heap $sum |"
done
