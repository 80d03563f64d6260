#!/usr/bin/env bash
# Builds the plug-in and the three tools without running the tests:
#   scripts/build.sh [PRESET]    (default linux-x64; win32 builds Assimp for
#                                  Windows first, once, into its cache folder,
#                                  and win32 and linux-x86 meshoptimizer)
# Installs what is missing first, so run it as root on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-linux-x64}

scripts/install-deps.sh
extra=()
if [[ $preset == win32 ]]; then
  extra+=("-DKESTROVE_ASSIMP_WIN32_DIR=$(scripts/build-assimp-win32.sh)")
fi
# The 32-bit builds link meshoptimizer built from Debian's source.
case $preset in
  win32 | linux-x86 | fuzz-x86)
    target=$([[ $preset == win32 ]] && echo win32 || echo linux-x86)
    extra+=("-DKESTROVE_MESHOPTIMIZER_DIR=$(scripts/build-meshoptimizer.sh "$target")")
    ;;
esac
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset"
echo "built: build/$preset/bin/"
