#!/usr/bin/env bash
# Builds the fuzz preset (clang, ASan, UBSan, libFuzzer) and runs each fuzz
# target for the given number of seconds: export_fuzzer (the plug-in's model
# export, seeds in fuzz/corpus) and check_fuzzer (iqe-check's reader and
# drawing, seeds in fuzz/check_corpus, real exports).  Any sanitizer report,
# mismatch, crash, leak, timeout or memory blow-up fails the script; the
# input is kept under build/PRESET/findings/ (replay one:
# build/PRESET/bin/TARGET FILE; once fixed, copy it into the target's seed
# folder; the robustness tests replay every input of fuzz/corpus).  Prints
# each target's executions.
#
# Usage: scripts/fuzz.sh [--jobs N] [--x86] [--target NAME] SECONDS [extra libFuzzer flags]
#   --jobs N       fuzz in N processes at once (libFuzzer's fork mode), one core each
#   --x86          the 32-bit build (the fuzz-x86 preset, -m32)
#   --target NAME  only this target (export_fuzzer or check_fuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh [--jobs N] [--x86] [--target NAME] SECONDS [libFuzzer flags]"
jobs=1
preset=fuzz
targets=(export_fuzzer check_fuzzer)
while (($# > 0)); do
  case $1 in
    --jobs) jobs=${2:?$usage}; shift 2 ;;
    --x86) preset=fuzz-x86; shift ;;
    --target) targets=("${2:?$usage}"); shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:?$usage}
shift

echo "=== fuzz ($preset): build"
configure=()
# The 32-bit build links meshoptimizer from a cache folder.
[[ $preset == fuzz-x86 ]] &&
  configure=(-DKESTROVE_MESHOPTIMIZER_DIR="$(scripts/build-meshoptimizer.sh linux-x86)")
cmake --preset "$preset" "${configure[@]}" >/dev/null
cmake --build --preset "$preset" --target "${targets[@]}"

build=build/$preset
findings=$build/findings
mkdir -p "$findings"
parallel=()
if ((jobs > 1)); then parallel=(-fork="$jobs"); fi

# Fuzzes target $1 from the seeds in $2, inputs up to $3 bytes; its corpus
# grows in $4 (the seeds stay small).  Answers libFuzzer's status.
fuzz() {
  local target=$1 seeds=$2 longest=$3 work=$4
  local log=$build/$target.log
  mkdir -p "$work"
  echo "=== fuzz ($preset): $target, ${seconds} s, $jobs process(es)"
  set +e
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$build/bin/$target" "${parallel[@]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="$longest" \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "${extra[@]}" \
    "$work" "$seeds" >"$log" 2>&1
  local status=$?
  set -e
  if ((jobs > 1)); then
    # Fork mode prints running totals over all processes: "#N: cov: ... oom/timeout/crash: a/b/c".
    local last executions faults
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
    executions=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    faults=$(sed -n 's/.*oom\/timeout\/crash: \([0-9/]*\) .*/\1/p' <<<"$last")
    echo "$target: executions: ${executions:-unknown} in ${seconds} s on $jobs processes" \
      "($(( ${executions:-0} / seconds )) per second; oom/timeout/crash ${faults:-?})," \
      "corpus now $(find "$work" -type f | wc -l) inputs"
  else
    local executions rate
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    echo "$target: executions: ${executions:-unknown} in ${seconds} s (${rate:-?} per second)," \
      "corpus now $(find "$work" -type f | wc -l) inputs"
  fi
  if ((status != 0)); then
    grep -E -A40 'ERROR:|mismatch|runtime error|SUMMARY' "$log" | head -80 || tail -40 "$log"
    echo "$target: FAILED (exit $status); inputs kept in $findings/:"
    ls -1 "$findings" >&2
  fi
  return "$status"
}

extra=("$@")
failed=0
for target in "${targets[@]}"; do
  case $target in
    export_fuzzer) fuzz export_fuzzer fuzz/corpus 4096 "$build/corpus" || failed=1 ;;
    check_fuzzer) fuzz check_fuzzer fuzz/check_corpus 65536 "$build/check_corpus" || failed=1 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
if ((failed != 0)); then
  echo "fuzz: FAILED"
  exit 1
fi
echo "fuzz: no findings"
