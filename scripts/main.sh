#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and the tool,
# and exports the built-in sample (or the model given) to an .iqe file.
# Run as root: scripts/main.sh [iqe-export arguments]   (default: --sample -o sample.iqe)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset linux-x64 >/dev/null &&
  cmake --build --preset linux-x64 --target iqe-export kestrove >/dev/null)
if (($# == 0)); then set -- --sample -o sample.iqe; fi
"$root/build/linux-x64/bin/iqe-export" "$@"
