#!/usr/bin/env bash
# Writes the check fuzzer's seeds, fuzz/check_corpus/: real exports by the
# linux-x64 iqe-export of the built-in sample and of small models of
# assimp-testmodels (skinned and animated, nested, static, MD5), each under
# 64 KB, libFuzzer's longest input for that target.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target iqe-export >/dev/null
tool=build/linux-x64/bin/iqe-export
models=/usr/share/assimp/models
seeds=fuzz/check_corpus
mkdir -p "$seeds"
"$tool" -o "$seeds/sample.iqe"
"$tool" "$models/glTF2/simple_skin/simple_skin.gltf" --fps 2 -o "$seeds/simple_skin.iqe"
"$tool" "$models/Collada/box_nested_animation.dae" --fps 4 -o "$seeds/box_nested.iqe"
"$tool" "$models/OBJ/box.obj" -o "$seeds/box_obj.iqe"
"$tool" "$models/MD5/SimpleCube.md5mesh" --up z --scale 2 -o "$seeds/md5_cube_z_up.iqe"
ls -l "$seeds"
