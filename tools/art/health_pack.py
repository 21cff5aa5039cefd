"""The health pack: a glowing green crate with a white cross on every side, 0.6 m.

    blender -b -P tools/art/health_pack.py

One mesh on the top node `HealthPack`, origin on the ground under its centre; the game
spins and bobs it (no clips).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import Builder  # noqa: E402

GREEN, CROSS, TRIM = "Pickup.Green", "Pickup.Cross", "Pickup.Trim"
S = 0.6


def cross(b, centre, normal_axis, sign):
    """A white cross standing proud of one face."""
    x, y, z = centre
    t = 0.03
    arm, width = 0.36, 0.12
    if normal_axis == "Y":
        b.box((arm, t, width), (x, y + sign * t / 2, z), CROSS, bevel=0.008)
        b.box((width, t, arm), (x, y + sign * t / 2, z), CROSS, bevel=0.008)
    elif normal_axis == "X":
        b.box((t, arm, width), (x + sign * t / 2, y, z), CROSS, bevel=0.008)
        b.box((t, width, arm), (x + sign * t / 2, y, z), CROSS, bevel=0.008)
    else:
        b.box((arm, width, t), (x, y, z + sign * t / 2), CROSS, bevel=0.008)
        b.box((width, arm, t), (x, y, z + sign * t / 2), CROSS, bevel=0.008)


def main():
    artlib.reset()
    b = Builder()
    h = S / 2
    b.box((S, S, S), (0, 0, h), GREEN, bevel=0.05, segments=2)
    # Dark corner posts and rims so the crate reads as a crate.
    for x in (-1, 1):
        for y in (-1, 1):
            b.box((0.08, 0.08, S + 0.02), (x * (h - 0.02), y * (h - 0.02), h), TRIM, bevel=0.015)
    for z in (0.02, S - 0.02):
        for x in (-1, 1):
            b.box((0.06, S + 0.02, 0.06), (x * (h - 0.01), 0, z), TRIM, bevel=0.012)
            b.box((S + 0.02, 0.06, 0.06), (0, x * (h - 0.01), z), TRIM, bevel=0.012)
    for sgn in (-1, 1):
        cross(b, (0, sgn * h, h), "Y", sgn)
        cross(b, (sgn * h, 0, h), "X", sgn)
    cross(b, (0, 0, S), "Z", 1)
    b.finish("HealthPack")
    artlib.export("health_pack")


main()
