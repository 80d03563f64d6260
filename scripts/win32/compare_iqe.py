#!/usr/bin/env python3
"""Compares two IQE documents of one model, as two builds of the tool wrote them.

    compare_iqe.py REFERENCE.iqe OTHER.iqe

Prints one line: whether the two hold the same commands in the same order
with the same words (names, indices, counts), and the largest difference of
the vertex positions (vp) and of the poses' translations (pq/pm/pa) as a
share of the model's size (the diagonal of the reference's positions' box),
and the largest absolute difference of the poses' rotations and scales and of
every other value (normals, texture coordinates, weights).
Exits 1 when the commands or words differ.
"""
import math
import sys

POSITIONS = {"vp"}
POSES = {"pq", "pm", "pa"}


def is_number(word):
    try:
        float(word)
    except ValueError:
        return False
    return True


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1").splitlines()


def box_diagonal(lines):
    low = [math.inf] * 3
    high = [-math.inf] * 3
    for line in lines:
        words = line.split()
        if words and words[0] == "vp":
            for axis in range(3):
                value = float(words[1 + axis])
                low[axis] = min(low[axis], value)
                high[axis] = max(high[axis], value)
    if low[0] == math.inf:
        return 1.0
    return math.sqrt(sum((h - l) ** 2 for l, h in zip(low, high))) or 1.0


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    reference, other = read(sys.argv[1]), read(sys.argv[2])
    size = box_diagonal(reference)
    counts = {}
    largest = {"positions": 0.0, "translations": 0.0, "rotations": 0.0, "other": 0.0}
    mismatch = None
    if len(reference) != len(other):
        mismatch = f"{len(reference)} lines against {len(other)}"
    for number, (a, b) in enumerate(zip(reference, other), start=1):
        if mismatch:
            break
        wa, wb = a.split(), b.split()
        if len(wa) != len(wb) or (wa and wa[0] != wb[0]):
            mismatch = f"line {number}: {a!r} against {b!r}"
            break
        kind = wa[0] if wa else ""
        counts[kind] = counts.get(kind, 0) + 1
        for index, (x, y) in enumerate(zip(wa[1:], wb[1:])):
            if kind in POSITIONS:
                group = "positions"
            elif kind in POSES:
                group = "translations" if index < 3 else "rotations"
            else:
                group = "other"
            if is_number(x) and is_number(y) and not (x.isdigit() and y.isdigit()):
                largest[group] = max(largest[group], abs(float(x) - float(y)))
            elif x != y:
                mismatch = f"line {number}: {a!r} against {b!r}"
                break
    if mismatch:
        print(f"different: {mismatch}")
        return 1
    shown = ", ".join(f"{counts[k]} {k}" for k in ("joint", "mesh", "vp", "fm", "frame") if k in counts)
    print(
        f"same commands ({shown}); largest difference, as a share of the size {size:.6g}: "
        f"positions {largest['positions'] / size:.2g}, pose translations "
        f"{largest['translations'] / size:.2g}; absolute: pose rotations and scales "
        f"{largest['rotations']:.2g}, other values {largest['other']:.2g}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
