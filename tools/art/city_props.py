"""City kit, props: street furniture, obstacles, parked cars, trees and a ramp.

    blender -b -P tools/art/city_props.py

Each piece is one top-level node `Kit.<Piece>`, origin on the ground under its centre,
its front to glTF +Z (a car's bonnet, a bench's seat side, a street light's arm). The
ramp rises from its low edge at -Z to 1.6 m at +Z.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import KitBuilder as Builder  # noqa: E402

METAL, DARK, WOOD, WOOD_DARK = "Props.Metal", "Props.Dark", "Props.Wood", "Props.WoodDark"
GREEN, RED, LAMP, GLASS, TYRE = "Props.Green", "Props.Red", "Props.Lamp", "Props.Glass", "Props.Tyre"
LEAF, LEAF_LIGHT, BARK, HAZARD, ORANGE = "Props.Leaf", "Props.LeafLight", "Props.Bark", "Props.Hazard", "Props.Orange"
HEAD, TAIL, WHITE = "Props.Headlight", "Props.Taillight", "Street.White"

# Blender axes: the front (glTF +Z) is Blender -Y.
# Chamfers stay on the big shapes (bases, bodies, cabins, tyres, lamp heads); parts a few
# centimetres thick (poles, slats, rails, beams, hoops, lamps) are plain boxes and cylinders.


def street_light():
    b = Builder()
    b.cyl(0.22, 0.5, (0, 0, 0.25), DARK, verts=8, bevel=0.04)
    b.cyl(0.09, 6.2, (0, 0, 3.3), METAL, verts=8, bevel=0.0, radius2=0.07)
    b.box((0.12, 1.8, 0.12), (0, -0.85, 6.25), METAL, bevel=0.0)
    b.box((0.5, 0.9, 0.22), (0, -1.75, 6.2), DARK, bevel=0.05)
    b.box((0.36, 0.7, 0.06), (0, -1.75, 6.07), LAMP, bevel=0.0)
    b.box((0.3, 0.3, 0.1), (0, 0, 1.2), HAZARD, bevel=0.0)
    return b.finish("Kit.StreetLight")


def bench():
    b = Builder()
    for x in (-0.75, 0.75):
        b.box((0.08, 0.55, 0.45), (x, -0.02, 0.225), DARK, bevel=0.0)
        b.box((0.08, 0.08, 0.5), (x, 0.22, 0.7), DARK, rot=(12, 0, 0), bevel=0.0)
        b.box((0.1, 0.5, 0.06), (x, -0.05, 0.7), DARK, bevel=0.0)      # arm rests
    for i in range(3):
        b.box((1.8, 0.14, 0.05), (0, -0.2 + i * 0.17, 0.47), WOOD, bevel=0.0)
    for i in range(2):
        b.box((1.8, 0.05, 0.14), (0, 0.22 + i * 0.03, 0.65 + i * 0.2), WOOD, rot=(12, 0, 0), bevel=0.0)
    return b.finish("Kit.Bench")


def bin_():
    b = Builder()
    b.cyl(0.3, 0.85, (0, 0, 0.45), GREEN, verts=8, bevel=0.03, radius2=0.33)
    b.cyl(0.35, 0.08, (0, 0, 0.9), DARK, verts=8, bevel=0.0)
    b.cyl(0.2, 0.1, (0, 0, 0.98), DARK, verts=8, bevel=0.0)
    b.cyl(0.27, 0.06, (0, 0, 0.03), DARK, verts=8, bevel=0.0)
    b.box((0.22, 0.04, 0.22), (0, -0.31, 0.55), WHITE, bevel=0.0)
    return b.finish("Kit.Bin")


def crate():
    b = Builder()
    s = 1.0
    b.box((s - 0.04, s - 0.04, s - 0.04), (0, 0, s / 2), WOOD, bevel=0.02)
    for ax in range(3):
        for u in (-1, 1):
            for v in (-1, 1):
                pos = [0, 0, s / 2]
                size = [0.12, 0.12, 0.12]
                size[ax] = s
                others = [i for i in range(3) if i != ax]
                pos[others[0]] += u * (s / 2 - 0.06)
                pos[others[1]] += v * (s / 2 - 0.06)
                b.box(tuple(size), tuple(pos), WOOD_DARK, bevel=0.0)
    for side, rot in ((-1, (0, 45, 0)), (1, (0, -45, 0))):
        b.box((1.15, 0.06, 0.12), (0, side * 0.49, s / 2), WOOD_DARK, rot=rot, bevel=0.0)
    for side, rot in ((-1, (45, 0, 0)), (1, (-45, 0, 0))):
        b.box((0.06, 1.15, 0.12), (side * 0.49, 0, s / 2), WOOD_DARK, rot=rot, bevel=0.0)
    return b.finish("Kit.Crate")


def barrel():
    b = Builder()
    b.cyl(0.3, 0.9, (0, 0, 0.45), RED, verts=12, bevel=0.03)
    for z in (0.12, 0.45, 0.78):
        b.cyl(0.315, 0.06, (0, 0, z), DARK, verts=12, bevel=0.0)
    b.cyl(0.08, 0.04, (0.12, 0.05, 0.91), DARK, verts=6, bevel=0.0)
    b.box((0.3, 0.02, 0.18), (0, -0.31, 0.6), HAZARD, bevel=0.0)
    return b.finish("Kit.Barrel")


def fence():
    """A 2.5 m panel along X: posts at both ends, rails, pickets."""
    b = Builder()
    for x in (-1.25, 1.25):
        b.box((0.12, 0.12, 1.25), (x, 0, 0.625), DARK, bevel=0.0)
        b.box((0.16, 0.16, 0.06), (x, 0, 1.27), METAL, bevel=0.0)
    for z in (0.25, 1.05):
        b.box((2.5, 0.05, 0.07), (0, 0, z), DARK, bevel=0.0)
    for i in range(11):
        x = -1.05 + i * 0.21
        b.box((0.04, 0.04, 1.1), (x, 0, 0.6), DARK, bevel=0.0)
        b.cyl(0.035, 0.08, (x, 0, 1.19), METAL, verts=4, radius2=0.0, bevel=0.0)
    return b.finish("Kit.Fence")


def car(name, paint, taxi=False):
    """A 4.2 m saloon, bonnet to +Z (Blender -Y)."""
    b = Builder()
    b.box((1.8, 4.2, 0.55), (0, 0, 0.58), paint, bevel=0.08, segments=2)
    b.box((1.84, 4.24, 0.16), (0, 0, 0.34), DARK, bevel=0.04)
    prof = [(-1.0, 0.85), (1.2, 0.85), (0.85, 1.38), (-0.4, 1.4)]
    b.prism(prof, 1.56, (0, 0, 0), GLASS, bevel=0.03, axis="X")
    b.box((1.5, 1.25, 0.08), (0, 0.23, 1.41), paint, bevel=0.03)
    for s in (1, -1):
        b.box((0.07, 0.12, 0.52), (s * 0.77, 0.25, 1.12), paint, bevel=0.0)
        b.box((0.22, 0.32, 0.1), (s * 0.72, -1.98, 0.66), HEAD, bevel=0.0)
        b.box((0.3, 0.06, 0.12), (s * 0.65, 2.11, 0.66), TAIL, bevel=0.0)
        for y in (-1.35, 1.35):
            b.cyl(0.34, 0.24, (s * 0.86, y, 0.34), TYRE, rot=(0, 90, 0), verts=12, bevel=0.04)
            b.cyl(0.2, 0.25, (s * 0.86, y, 0.34), METAL, rot=(0, 90, 0), verts=8, bevel=0.0)
    b.box((1.0, 0.06, 0.22), (0, -2.1, 0.5), DARK, bevel=0.0)
    if taxi:
        b.box((0.7, 0.3, 0.2), (0, 0.25, 1.54), HAZARD, bevel=0.03)
        b.box((1.82, 0.5, 0.06), (0, 0.2, 0.7), DARK, bevel=0.0)
    return b.finish(name)


def tree():
    b = Builder()
    b.cyl(0.2, 2.6, (0, 0, 1.3), BARK, verts=7, bevel=0.03, radius2=0.14)
    b.box((0.12, 0.12, 0.9), (0.3, 0, 2.2), BARK, rot=(0, -40, 0), bevel=0.0)
    rnd = random.Random(7)
    for i, (x, y, z, r) in enumerate(((0, 0, 3.4, 1.5), (0.9, 0.3, 2.9, 1.0), (-0.7, -0.5, 3.0, 1.05),
                                       (0.2, -0.2, 4.4, 1.0))):
        b.ico(r, (x, y, z), LEAF if i % 2 == 0 else LEAF_LIGHT, subdiv=1,
              rot=(rnd.uniform(0, 40), rnd.uniform(0, 40), rnd.uniform(0, 90)), scale=(1, 1, 0.85))
    return b.finish("Kit.Tree")


def pine():
    b = Builder()
    b.cyl(0.16, 1.2, (0, 0, 0.6), BARK, verts=6, bevel=0.02)
    for i, (r, z) in enumerate(((1.5, 1.0), (1.15, 2.1), (0.8, 3.1))):
        b.cyl(r, 1.6, (0, 0, z + 0.8), LEAF if i % 2 == 0 else LEAF_LIGHT, verts=7, radius2=0.05, bevel=0.0)
    return b.finish("Kit.TreePine")


def ramp():
    """Stunt ramp: 4 m wide, 6 m long, 1.6 m high at its top (glTF +Z) edge."""
    b = Builder()
    L, H, W = 6.0, 1.6, 4.0
    prof = [(L / 2, 0.0), (-L / 2, 0.0), (-L / 2, H), (-L / 2 + 0.5, H)]
    b.prism(prof, W, (0, 0, 0), HAZARD, bevel=0.05, axis="X")
    slope = math.degrees(math.atan2(H, L - 0.5))
    for i in range(5):
        u = L / 2 - 0.8 - i * 1.05
        z = H * (L / 2 - u) / (L - 0.5)
        b.box((W + 0.02, 0.4, 0.04), (0, u, z), DARK, rot=(-slope, 0, 0), bevel=0.0)
    for s in (1, -1):
        b.prism([(p[0], p[1]) for p in prof], 0.1, (s * (W / 2 + 0.04), 0, 0), DARK, bevel=0.02, axis="X")
    return b.finish("Kit.Ramp")


def hydrant():
    b = Builder()
    b.cyl(0.2, 0.1, (0, 0, 0.05), DARK, verts=8, bevel=0.02)
    b.cyl(0.14, 0.6, (0, 0, 0.4), RED, verts=8, bevel=0.02)
    b.cyl(0.17, 0.12, (0, 0, 0.72), RED, verts=8, radius2=0.08, bevel=0.02)
    for s in (1, -1):
        b.cyl(0.06, 0.14, (s * 0.16, 0, 0.5), METAL, rot=(0, 90, 0), verts=6, bevel=0.0)
    b.cyl(0.08, 0.12, (0, -0.16, 0.45), METAL, rot=(90, 0, 0), verts=6, bevel=0.0)
    return b.finish("Kit.Hydrant")


def cone():
    b = Builder()
    b.box((0.5, 0.5, 0.05), (0, 0, 0.025), DARK, bevel=0.015)
    b.cyl(0.2, 0.7, (0, 0, 0.4), ORANGE, verts=8, radius2=0.04, bevel=0.0)
    b.cyl(0.145, 0.12, (0, 0, 0.42), WHITE, verts=8, radius2=0.12, bevel=0.0)
    return b.finish("Kit.Cone")


def barrier():
    """Road barrier 2 m long along X, red and white."""
    b = Builder()
    prof = [(-0.35, 0.0), (0.35, 0.0), (0.12, 0.8), (-0.12, 0.8)]
    for i in range(4):
        b.prism(prof, 0.5, (-0.75 + i * 0.5, 0, 0), RED if i % 2 == 0 else WHITE, bevel=0.02, axis="X")
    return b.finish("Kit.Barrier")


def main():
    artlib.reset()
    street_light()
    bench()
    bin_()
    crate()
    barrel()
    fence()
    car("Kit.ParkedCar", "Props.Blue")
    car("Kit.ParkedCarRed", RED)
    car("Kit.Taxi", "Props.Taxi", taxi=True)
    tree()
    pine()
    ramp()
    hydrant()
    cone()
    barrier()
    artlib.export("city_props")


main()
