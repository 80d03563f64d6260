# shellcheck shell=bash
# What bench-e2e.sh and bench-pipeline.sh share, sourced from the repository's
# root: the iqe-export builds they time and the folder on disk their outputs
# go to.

# Builds iqe-export and the plug-in in this tree and, where $1 names a git
# revision, at that revision too (its tree unpacked under build/baseline/,
# built without the tests and the benchmark).  Sets `tools`, the executables,
# and `labels`, their names in the tables: the revision's first, then "this".
bench_tools() {
  local baseline=$1 commit tree
  cmake --preset linux-x64 >/dev/null
  cmake --build --preset linux-x64 --target iqe-export kestrove >/dev/null
  tools=("$PWD/build/linux-x64/bin/iqe-export")
  labels=(this)
  [[ -n $baseline ]] || return 0
  commit=$(git rev-parse --short "$baseline^{commit}")
  tree=$PWD/build/baseline/$commit
  [[ -d $tree ]] || { mkdir -p "$tree" && git archive "$commit" | tar -x -C "$tree"; }
  (cd "$tree" && cmake --preset linux-x64 -DKESTROVE_BUILD_TESTS=OFF -DKESTROVE_BUILD_BENCH=OFF >/dev/null &&
    cmake --build --preset linux-x64 --target iqe-export kestrove >/dev/null)
  tools=("$tree/build/linux-x64/bin/iqe-export" "${tools[@]}")
  labels=("$commit" "${labels[@]}")
}

# Sets `out` to a fresh folder for this run's outputs, removed when the
# script exits, under KESTROVE_BENCH_DIR (default build/$1): on disk, as a
# user's outputs are, since a tmpfs would never wait for the disk.
bench_run_folder() {
  out=${KESTROVE_BENCH_DIR:-$PWD/build/$1}
  mkdir -p "$out"
  out=$(mktemp -d "$out/run.XXXXXX")
  trap 'rm -rf "$out"' EXIT
}
