#!/usr/bin/env bash
# How close the win32 iqe-export (under Wine) comes to the Linux one: converts
# each model with both and compares the documents (compare_iqe.py, beside
# this script).
#   scripts/win32/compare.sh [MODEL...]   (default: the models below)
# Needs the linux-x64 and win32 builds (cmake --build --preset ...), the
# latter linked with Assimp (scripts/build-assimp-win32.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
models=/usr/share/assimp/models
linux_tool=$root/build/linux-x64/bin/iqe-export
win32_tool=$root/build/win32/bin/iqe-export.exe
wine_run() { "$root/cmake/wine-run.sh" "$root/build/win32/wineprefix" "$@"; }

if (($# == 0)); then
  set -- "$models/X/Testwuson.X" "$models/glTF2/simple_skin/simple_skin.gltf" \
    "$models/Collada/box_nested_animation.dae" "$models/SMD/WusonSMD.smd" \
    "$models/FBX/animation_with_skeleton.fbx" "$models/FBX/huesitos.fbx" \
    "$models/3MF/box.3mf" "$models/Collada/duck.zae" "$models/MDL/MDL (HL1)/man.mdl"
fi
for tool in "$linux_tool" "$win32_tool"; do
  [[ -x $tool ]] || { echo "scripts/win32/compare.sh: no $tool; build it first" >&2; exit 2; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

# Runs both tools on a model into linux.iqe and win32.iqe; sets the exit
# codes and reports where the messages differ (the file names and the byte
# counts aside, which the documents' last digits change).
convert_with_both() {
  local model=$1 name=$2
  rm -f "$out"/*.iqe
  linux_code=0 win32_code=0
  # Wine takes a path that starts with / for one on the current drive; Z: is
  # the Linux root, so the win32 tool gets the model as Z:/...
  (cd "$out" && "$linux_tool" "$model" -o linux.iqe 2>linux.log) || linux_code=$?
  (cd "$out" && wine_run "$win32_tool" "Z:$model" -o win32.iqe 2>win32.log) || win32_code=$?
  local normal='s/\r$//; s#Z:/#/#g; s/\(linux\|win32\)\.iqe/OUT.iqe/g; s/, [0-9]* bytes$/, N bytes/'
  if ! diff <(sed "$normal" "$out/linux.log") <(sed "$normal" "$out/win32.log") >"$out/diff"; then
    echo "$name: the messages differ:"
    cat "$out/diff"
    status=1
  fi
}

for model in "$@"; do
  name=$(basename "$model")
  convert_with_both "$model" "$name"
  if [[ ! -f $out/linux.iqe || ! -f $out/win32.iqe ]]; then
    echo "$name: no document (exit $linux_code on linux, $win32_code on win32)"
    status=1
    continue
  fi
  echo "$name: $(python3 "$here/compare_iqe.py" "$out/linux.iqe" "$out/win32.iqe")" ||
    status=1
done

# Damaged files: both refuse them with the same message and exit code 3.
head -c 20000 "$models/X/Testwuson.X" >"$out/cut-short.x"
for model in "$out/cut-short.x" "$models/invalid/malformed.obj" "$models/invalid/empty.x"; do
  name=$(basename "$model")
  convert_with_both "$model" "$name"
  echo "$name (damaged): exit $linux_code on linux, $win32_code on win32: $(tr -d '\r' <"$out/win32.log")"
  if ((linux_code != 3 || win32_code != 3)) || [[ -f $out/win32.iqe ]]; then status=1; fi
done
exit $status
