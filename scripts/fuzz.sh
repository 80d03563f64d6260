#!/usr/bin/env bash
# Builds the fuzz preset (clang, ASan, UBSan, libFuzzer) and fuzzes the
# plug-in's model export for the given number of seconds, starting from the
# seeds in fuzz/corpus.  Any sanitizer report, mismatch, crash, leak, timeout
# or memory blow-up fails the script; the input is kept under
# build/PRESET/findings/ (replay one: build/PRESET/bin/export_fuzzer FILE;
# once fixed, copy it into fuzz/corpus, whose every input the robustness
# tests replay).  Prints the executions run.
#
# Usage: scripts/fuzz.sh [--jobs N] [--x86] SECONDS [extra libFuzzer flags]
#   --jobs N  fuzz in N processes at once (libFuzzer's fork mode), one core each
#   --x86     the 32-bit build (the fuzz-x86 preset, -m32)
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh [--jobs N] [--x86] SECONDS [libFuzzer flags]"
jobs=1
preset=fuzz
while (($# > 0)); do
  case $1 in
    --jobs) jobs=${2:?$usage}; shift 2 ;;
    --x86) preset=fuzz-x86; shift ;;
    *) break ;;
  esac
done
seconds=${1:?$usage}
shift

echo "=== fuzz ($preset): build"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target export_fuzzer

build=build/$preset
work=$build/corpus      # grows as the fuzzer finds new coverage; seeds stay small
findings=$build/findings
mkdir -p "$work" "$findings"

parallel=()
if ((jobs > 1)); then parallel=(-fork="$jobs"); fi

echo "=== fuzz ($preset): ${seconds} s, $jobs process(es)"
log=$build/fuzz.log
set +e
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
  "$build/bin/export_fuzzer" "${parallel[@]}" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
  "$work" fuzz/corpus >"$log" 2>&1
status=$?
set -e

if ((jobs > 1)); then
  # Fork mode prints running totals over all processes: "#N: cov: ... oom/timeout/crash: a/b/c".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  executions=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
  faults=$(sed -n 's/.*oom\/timeout\/crash: \([0-9/]*\) .*/\1/p' <<<"$last")
  echo "executions: ${executions:-unknown} in ${seconds} s on $jobs processes" \
    "($(( ${executions:-0} / seconds )) per second; oom/timeout/crash ${faults:-?})," \
    "corpus now $(find "$work" -type f | wc -l) inputs"
else
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  echo "executions: ${executions:-unknown} in ${seconds} s (${rate:-?} per second)," \
    "corpus now $(find "$work" -type f | wc -l) inputs"
fi
if ((status != 0)); then
  grep -E -A40 'ERROR:|export mismatch|runtime error|SUMMARY' "$log" | head -80 || tail -40 "$log"
  echo "fuzz: FAILED (exit $status); inputs kept in $findings/:"
  ls -1 "$findings" >&2
  exit 1
fi
echo "fuzz: no findings"
