#!/usr/bin/env bash
# Runs the linux-x64 test suite (build/linux-x64, as scripts/test.sh built it)
# under valgrind memcheck, leaving out the tests labelled "heavy" (too slow)
# or "no-valgrind" (they count allocations, which valgrind takes over).  Fails on
# any memcheck error or any definite, indirect or possible leak; prints the
# tests run, the errors and the leaked bytes.  Children the tests spawn (the
# iqe-export tool) are not traced.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux-x64
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 >/dev/null

# GoogleTest describes a test parameter that has no printer by dumping its
# bytes, padding included; that read of padding is the framework's, not the
# code under test's, so it alone is suppressed.
suppressions=$build/gtest-bytes.supp
cat >"$suppressions" <<'SUPP'
{
   gtest_prints_parameter_padding
   Memcheck:Cond
   ...
   fun:*PrintBytesInObjectTo*
}
{
   gtest_prints_parameter_padding_value8
   Memcheck:Value8
   ...
   fun:*PrintBytesInObjectTo*
}
SUPP

echo "=== valgrind memcheck (linux-x64, without \"heavy\" tests)"
rm -f "$build"/Testing/Temporary/MemoryChecker.*.log
options="--error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible"
options+=" --show-leak-kinds=definite,indirect,possible --trace-children=no --num-callers=30"
options+=" --suppressions=$(pwd)/$suppressions"
set +e
ctest --test-dir "$build" -T memcheck -LE "^(heavy|no-valgrind)$" -j "$(nproc)" --output-on-failure \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite MemoryCheckCommandOptions="$options" >"$build/valgrind.log" 2>&1
status=$?
set -e

logs=("$build"/Testing/Temporary/MemoryChecker.*.log)
tests_run=$(grep -cE '^ *[0-9]+/[0-9]+ (MemCheck|Test) +#' "$build/valgrind.log" || true)
errors=$(cat "${logs[@]}" 2>/dev/null | sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' |
  tr -d , | awk '{s += $1} END {print s + 0}')
leaked() {  # total bytes of one leak kind over all logs
  cat "${logs[@]}" 2>/dev/null | sed -n "s/.*$1: \([0-9,]*\) bytes.*/\1/p" | tr -d , |
    awk '{s += $1} END {print s + 0}'
}
definite=$(leaked "definitely lost")
indirect=$(leaked "indirectly lost")
possible=$(leaked "possibly lost")
suppressed=$(cat "${logs[@]}" 2>/dev/null | sed -n 's/.*ERROR SUMMARY:.*suppressed: \([0-9,]*\) from.*/\1/p' |
  tr -d , | awk '{s += $1} END {print s + 0}')

tail -3 "$build/valgrind.log"
echo "valgrind: tests run: $tests_run, errors: $errors," \
  "leaked bytes: definite $definite, indirect $indirect, possible $possible" \
  "(suppressed gtest parameter dumps: $suppressed)"
if ((status != 0 || errors != 0 || definite != 0 || indirect != 0 || possible != 0)); then
  grep -B2 -A30 -E 'Invalid|uninitialised|definitely lost in|indirectly lost in|possibly lost in|Failed|\*\*\*' \
    "$build/valgrind.log" | head -120 || true
  echo "valgrind: FAILED (see $build/valgrind.log and $build/Testing/Temporary/)"
  exit 1
fi
echo "valgrind: clean"
