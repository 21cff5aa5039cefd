"""The heroes' sword: a broad robot blade with a glowing edge, 1.3 m in all.

    blender -b -P tools/art/hero_sword.py

One mesh on the top node `Sword`, grip at the origin, the blade along +Y (glTF; Blender
+Z), its flats facing +-X and its glowing edge on the +Z side (glTF). The game puts it in
the hand (`Hand.R/Socket.Weapon`: the blade sticks out forward of the fist, the edge the
way the fingers point) or on the back (`Chest/Socket.Back`: the grip over the right
shoulder); both sockets hold it at their origin, blade along their +Y.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import Builder  # noqa: E402

STEEL, EDGE, GRIP, GUARD = "Sword.Steel", "Sword.Edge", "Sword.Grip", "Sword.Guard"


def main():
    artlib.reset()
    b = Builder()
    b.cyl(0.035, 0.26, (0, 0, 0.02), GRIP, verts=8, bevel=0.008)             # grip
    for z in (-0.06, 0.02, 0.1):
        b.cyl(0.039, 0.025, (0, 0, z), GUARD, verts=8, bevel=0.004)          # grip rings
    b.cyl(0.055, 0.06, (0, 0, -0.14), GUARD, verts=8, bevel=0.01)            # pommel
    b.box((0.07, 0.34, 0.06), (0, 0, 0.18), GUARD, bevel=0.015)             # cross guard
    b.box((0.09, 0.12, 0.1), (0, 0, 0.19), GRIP, bevel=0.015)
    # The blade: a thick spine and a bevelled edge plate, wide at the guard, to a point.
    prof = [(-0.07, 0.22), (0.05, 0.22), (0.06, 0.98), (0.0, 1.16), (-0.08, 1.0)]
    b.prism(prof, 0.035, (0, 0, 0), STEEL, bevel=0.008, axis="X")
    b.prism([(-0.09, 0.26), (-0.07, 0.26), (-0.085, 1.0), (-0.005, 1.14), (-0.1, 1.0)], 0.02, (0, 0, 0), EDGE,
            bevel=0.0, axis="X")
    b.box((0.045, 0.025, 0.66), (0, 0.02, 0.6), GRIP, bevel=0.006)           # fuller
    b.finish("Sword")
    artlib.export("hero_sword")


main()
