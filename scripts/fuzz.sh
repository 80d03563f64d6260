#!/usr/bin/env bash
# Builds the fuzz preset (clang, ASan, UBSan, libFuzzer) and fuzzes the
# plug-in's model export for the given number of seconds, starting from the
# seeds in fuzz/corpus.  Any sanitizer report, mismatch, crash, leak, timeout
# or memory blow-up fails the script; the input is kept under
# build/fuzz/findings/ (replay one: build/fuzz/bin/export_fuzzer FILE; once
# fixed, copy it into fuzz/corpus, whose every input the robustness tests
# replay).  Prints the executions run.
# Usage: scripts/fuzz.sh SECONDS [extra libFuzzer flags]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [libFuzzer flags]}
shift

echo "=== fuzz: build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target export_fuzzer

build=build/fuzz
work=$build/corpus      # grows as the fuzzer finds new coverage; seeds stay small
findings=$build/findings
mkdir -p "$work" "$findings"

echo "=== fuzz: ${seconds} s"
log=$build/fuzz.log
set +e
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
  "$build/bin/export_fuzzer" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
  "$work" fuzz/corpus >"$log" 2>&1
status=$?
set -e

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
echo "executions: ${executions:-unknown} in ${seconds} s (${rate:-?} per second)," \
  "corpus now $(find "$work" -type f | wc -l) inputs"
if ((status != 0)); then
  grep -E -A40 'ERROR:|export mismatch|runtime error|SUMMARY' "$log" | head -80 || tail -40 "$log"
  echo "fuzz: FAILED (exit $status); inputs kept in $findings/:"
  ls -1 "$findings" >&2
  exit 1
fi
echo "fuzz: no findings"
