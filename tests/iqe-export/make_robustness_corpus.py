#!/usr/bin/env python3
"""Writes damaged copies of Assimp's test models for the tool's robustness test.

    make_robustness_corpus.py MODELS_DIR OUT_DIR

For each model below: the first 8 KB of it unchanged, cut at a third and at
two thirds of that, and three copies with four bits flipped.  Each keeps its
extension, so the same loader reads it.  The same input always gives the same
files.  Prints the number of files written.
"""
import os
import random
import sys

SOURCES = [
    "3DS/CameraRollAnim.3ds",
    "3MF/box.3mf",
    "AC/closedLine.ac",
    "AMF/test1.amf",
    "ASE/ThreeCubesGreen.ASE",
    "B3D/WusonBlitz.b3d",
    "BVH/01_01.bvh",
    "Collada/ConcavePolygon.dae",
    "DXF/lineTest.dxf",
    "FBX/phong_cube.fbx",
    "HMP/terrain.hmp",
    "LWO/LWO2/MappingModes/earth_cylindrical_x.lwo",
    "M3D/cube_usemtl.m3d",
    "MD5/SimpleCube.md5mesh",
    "MDL/MDL (HL1)/blend_additive.mdl",
    "MDL/MDL (HL1)/duplicate_submodels.mdl",
    "MS3D/twospheres.ms3d",
    "NFF/NFF/WithCamera.nff",
    "OBJ/box.obj",
    "OFF/Cube.off",
    "OpenGEX/Example.ogex",
    "PLY/cube.ply",
    "PLY/cube_binary.ply",
    "RAW/WithColor.raw",
    "RAW/WithTexture.raw",
    "SMD/triangle.smd",
    "STL/triangle_with_two_solids.stl",
    "X/anim_test.x",
    "X/test_cube_binary.x",
    "X/test_cube_text.x",
    "X3D/HelloX3dTrademark.x3d",
    "XGL/sample_official.xgl",
    "glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb",
]

PREFIX_BYTES = 8192
FLIPPED_COPIES = 3
FLIPPED_BITS = 4


def variants(data, seed):
    base = data[:PREFIX_BYTES]
    yield "whole", base
    yield "cut1", base[: len(base) // 3]
    yield "cut2", base[: 2 * len(base) // 3]
    random_bits = random.Random(seed)
    for copy in range(FLIPPED_COPIES):
        flipped = bytearray(base)
        for _ in range(FLIPPED_BITS):
            at = random_bits.randrange(len(flipped))
            flipped[at] ^= 1 << random_bits.randrange(8)
        yield "flip%d" % (copy + 1), bytes(flipped)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    models, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    written = 0
    for source in SOURCES:
        path = os.path.join(models, source)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        stem, extension = os.path.splitext(os.path.basename(path))
        for name, content in variants(data, source):
            with open(os.path.join(out, "%s.%s%s" % (stem, name, extension)), "wb") as f:
                f.write(content)
            written += 1
    print(written)


if __name__ == "__main__":
    main()
