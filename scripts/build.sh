#!/usr/bin/env bash
# Builds the plug-in and the three tools without running the tests:
#   scripts/build.sh [PRESET]    (default linux-x64; win32 builds Assimp for
#                                  Windows first, once, into its cache folder)
# Installs what is missing first, so run it as root on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-linux-x64}

scripts/install-deps.sh
extra=()
if [[ $preset == win32 ]]; then
  extra+=("-DKESTROVE_ASSIMP_WIN32_DIR=$(scripts/build-assimp-win32.sh)")
fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset"
echo "built: build/$preset/bin/"
