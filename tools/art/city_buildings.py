"""City kit, buildings: three district styles in several heights.

    blender -b -P tools/art/city_buildings.py

`Kit.Building<Style>_<Storeys>`: A downtown towers (steel blue, teal glass), B old-town
brick houses (cream trim, slate gable roofs, warm windows), C harbour sheds and blocks
(signal yellow, dark bands, orange doors). Each fits a 10 m x 10 m tile: origin at the
footprint's centre on the ground, entrance on the front (glTF +Z).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import KitBuilder as Builder  # noqa: E402

# Blender axes: the front (glTF +Z) is Blender -Y.


def windows(b, w, d, z0, floors, fh, per_x, per_y, ww, wh, glass, frame=None, sill=None, sides="fblr", margin=0.0):
    """Rows of windows on the four walls of a w x d box, floors from z0 up, fh apart,
    spread over each wall less `margin` at both ends. Frames and glass are flat faces
    where the slabs' fronts were (their 5-8 cm sides do not read from the street); sills
    stay ledges."""
    for k in range(floors):
        zc = z0 + k * fh + fh * 0.52
        for side in sides:
            if side in "fb":
                n, span, s = per_x, w - 2 * margin, (-1 if side == "f" else 1)
                for i in range(n):
                    x = -span / 2 + (i + 0.5) * span / n
                    y = s * (d / 2 + 0.03)
                    if frame:
                        b.panel((ww + 0.18, 0.08, wh + 0.18), (x, s * (d / 2 + 0.015), zc), frame, (0, s, 0))
                    b.panel((ww, 0.08, wh), (x, y, zc), glass, (0, s, 0))
                    if sill:
                        b.box((ww + 0.3, 0.2, 0.1), (x, s * (d / 2 + 0.08), zc - wh / 2 - 0.08), sill, bevel=0.0)
            else:
                n, span, s = per_y, d - 2 * margin, (-1 if side == "l" else 1)
                for i in range(n):
                    y = -span / 2 + (i + 0.5) * span / n
                    x = s * (w / 2 + 0.03)
                    if frame:
                        b.panel((0.08, ww + 0.18, wh + 0.18), (s * (w / 2 + 0.015), y, zc), frame, (s, 0, 0))
                    b.panel((0.08, ww, wh), (x, y, zc), glass, (s, 0, 0))
                    if sill:
                        b.box((0.2, ww + 0.3, 0.1), (s * (w / 2 + 0.08), y, zc - wh / 2 - 0.08), sill, bevel=0.0)


def parapet(b, w, d, z, h, t, key):
    b.box((w + 0.1, t, h), (0, -d / 2 + t / 2 - 0.05, z + h / 2), key, bevel=0.04)
    b.box((w + 0.1, t, h), (0, d / 2 - t / 2 + 0.05, z + h / 2), key, bevel=0.04)
    b.box((t, d - 2 * t + 0.1, h), (-w / 2 + t / 2 - 0.05, 0, z + h / 2), key, bevel=0.04)
    b.box((t, d - 2 * t + 0.1, h), (w / 2 - t / 2 + 0.05, 0, z + h / 2), key, bevel=0.04)


def downtown(storeys):
    """Style A: a tower of glass floors between white floor bands and corner piers."""
    WALL, ACC, TRIM, GLASS = "Downtown.Wall", "Downtown.Accent", "Downtown.Trim", "Downtown.Glass"
    b = Builder()
    fh, w = 3.2, 9.0
    h = storeys * fh
    b.box((9.6, 9.6, 0.5), (0, 0, 0.25), TRIM, bevel=0.06)
    b.box((w, w, h - 0.5), (0, 0, 0.5 + (h - 0.5) / 2), WALL, bevel=0.1, segments=2)
    for sx in (1, -1):
        for sy in (1, -1):
            b.box((0.7, 0.7, h + 0.2), (sx * 4.35, sy * 4.35, (h + 0.2) / 2), ACC, bevel=0.06)
    for k in range(1, storeys):
        b.box((w + 0.16, w + 0.16, 0.22), (0, 0, k * fh), ACC, bevel=0.0)   # thin bands: no chamfer
    windows(b, w, w, fh, storeys - 1, fh, 3, 3, 1.9, 2.0, GLASS, frame=TRIM, margin=0.6)
    # Lobby: a wide glass front, doors and a canopy.
    front = (0, -1, 0)
    b.panel((6.4, 0.1, 2.4), (0, -w / 2 - 0.02, 1.75), GLASS, front)
    b.panel((6.8, 0.1, 2.8), (0, -w / 2 + 0.01, 1.75), TRIM, front)
    b.box((1.8, 0.14, 2.2), (0, -w / 2 - 0.05, 1.6), TRIM, bevel=0.0)
    b.box((7.4, 1.6, 0.25), (0, -w / 2 - 0.8, 3.1), ACC, bevel=0.05)
    for s in (1, -1):
        b.panel((2.6, 0.1, 1.8), (s * 3.0, w / 2 + 0.02, 1.7), GLASS, (0, 1, 0))
        b.panel((0.1, 5.0, 1.8), (s * (w / 2 + 0.02), 0, 1.7), GLASS, (s, 0, 0))
    parapet(b, w, w, h, 0.7, 0.35, TRIM)
    b.box((3.2, 3.2, 2.2), (1.2, 1.0, h + 1.1), ACC, bevel=0.08)
    b.box((1.4, 1.0, 0.9), (-2.4, -1.8, h + 0.45), TRIM, bevel=0.05)
    b.box((1.4, 1.0, 0.9), (-2.4, 2.2, h + 0.45), TRIM, bevel=0.05)
    if storeys >= 6:
        b.cyl(0.12, 4.0 + storeys * 0.3, (1.2, 1.0, h + 2.2 + (4.0 + storeys * 0.3) / 2), TRIM, verts=8, bevel=0.0)
        b.box((0.3, 0.3, 0.3), (1.2, 1.0, h + 2.2 + 4.0 + storeys * 0.3), "Props.Taillight", bevel=0.0)
    return b


def oldtown(storeys):
    """Style B: brick house, cream cornices and window frames, shop front, gable roof."""
    BRICK, CREAM, ROOF, DOOR, GLASS = "OldTown.Brick", "OldTown.Cream", "OldTown.Roof", "OldTown.Door", "OldTown.Glass"
    b = Builder()
    fh, w, d = 3.0, 9.0, 8.0
    h = storeys * fh
    b.box((w, d, h), (0, 0, h / 2), BRICK, bevel=0.08, segments=2)
    b.box((w + 0.2, d + 0.2, 0.45), (0, 0, 0.22), CREAM, bevel=0.05)
    for k in range(1, storeys + 1):
        b.box((w + 0.24, d + 0.24, 0.26 if k < storeys else 0.4), (0, 0, k * fh), CREAM,
              bevel=0.0 if k < storeys else 0.04)   # the cornice keeps its chamfer
    for sx in (1, -1):
        for sy in (1, -1):
            b.box((0.5, 0.5, h), (sx * (w / 2 - 0.2), sy * (d / 2 - 0.2), h / 2), CREAM, bevel=0.05)
    windows(b, w, d, fh, storeys - 1, fh, 3, 2, 1.1, 1.7, GLASS, frame=CREAM, sill=CREAM)
    # Shop front with a striped awning.
    front = (0, -1, 0)
    b.panel((6.6, 0.1, 2.1), (-0.6, -d / 2 - 0.03, 1.55), GLASS, front)
    b.panel((7.0, 0.12, 2.5), (-0.6, -d / 2 - 0.0, 1.55), CREAM, front)
    b.box((1.3, 0.16, 2.3), (3.4, -d / 2 - 0.04, 1.35), DOOR, bevel=0.0)
    b.box((0.8, 0.2, 0.08), (3.4, -d / 2 - 0.1, 2.6), CREAM, bevel=0.0)
    for i in range(6):
        key = DOOR if i % 2 == 0 else CREAM
        b.prism([(0.0, 0.0), (-1.3, -0.5), (-1.3, -0.35), (0.0, 0.15)], 1.1, (-3.35 + i * 1.1, -d / 2, 2.75), key,
                rot=(0, 0, 0), bevel=0.0, axis="X")
    for s in (1, -1):
        windows(b, w, d, 0.0, 1, fh, 1, 2, 1.1, 1.6, GLASS, frame=CREAM, sill=CREAM, sides="lr")
    # Slate gable roof along X, brick gables and a chimney.
    top = h + 0.2
    b.prism([(-d / 2 - 0.4, 0.0), (d / 2 + 0.4, 0.0), (0.0, 2.8)], w + 0.5, (0, 0, top), ROOF, bevel=0.05, axis="X")
    b.prism([(-d / 2 + 0.1, 0.0), (d / 2 - 0.1, 0.0), (0.0, 2.45)], w - 0.1, (0, 0, top), BRICK, bevel=0.0, axis="X")
    b.box((0.9, 0.9, 2.6), (2.6, 1.2, top + 2.2), BRICK, bevel=0.05)
    b.box((1.1, 1.1, 0.2), (2.6, 1.2, top + 3.55), CREAM, bevel=0.04)
    b.box((1.6, 1.2, 1.2), (-1.8, -2.0, top + 0.9), CREAM, bevel=0.05)          # dormer
    b.panel((0.9, 0.08, 0.8), (-1.8, -2.62, top + 0.95), GLASS, (0, -1, 0))
    b.prism([(-0.7, 0.0), (0.7, 0.0), (0.0, 0.6)], 1.8, (-1.8, -2.0, top + 1.5), ROOF, rot=(0, 0, 90), bevel=0.02,
            axis="X")
    return b


def harbour(storeys):
    """Style C: 2 = a shed with a roller door; more = a block with ribbon windows."""
    WALL, BAND, DOOR, ROOF, GLASS = "Harbour.Wall", "Harbour.Band", "Harbour.Door", "Harbour.Roof", "Harbour.Glass"
    b = Builder()
    w, d = 9.6, 9.6
    if storeys <= 2:
        h = 7.0
        b.box((w, d, h), (0, 0, h / 2), WALL, bevel=0.08, segments=2)
        for z in (0.35, 3.2, h - 0.3):
            b.box((w + 0.12, d + 0.12, 0.3 if z > 0.4 else 0.7), (0, 0, z), BAND, bevel=0.0)
        for sx in (1, -1):
            for sy in (1, -1):
                b.box((0.5, 0.5, h + 0.1), (sx * (w / 2 - 0.1), sy * (d / 2 - 0.1), (h + 0.1) / 2), BAND, bevel=0.04)
        b.box((5.4, 0.2, 4.9), (-1.2, -d / 2 - 0.02, 2.75), BAND, bevel=0.04)
        b.box((5.0, 0.22, 4.6), (-1.2, -d / 2 - 0.04, 2.6), DOOR, bevel=0.03)
        for z in range(8):
            b.panel((5.0, 0.24, 0.06), (-1.2, -d / 2 - 0.05, 0.55 + z * 0.55), BAND, (0, -1, 0))
        b.box((1.1, 0.2, 2.2), (3.3, -d / 2 - 0.04, 1.1), DOOR, bevel=0.03)
        b.box((1.6, 0.6, 0.15), (3.3, -d / 2 - 0.3, 2.45), BAND, bevel=0.0)
        for side in (-1, 1):
            b.panel((0.08, d - 2.0, 0.9), (side * (w / 2 + 0.03), 0, 5.1), GLASS, (side, 0, 0))
        b.panel((w - 2.0, 0.08, 0.9), (0, d / 2 + 0.03, 5.1), GLASS, (0, 1, 0))
        b.prism([(-d / 2 - 0.3, 0.0), (d / 2 + 0.3, 0.0), (0.0, 1.6)], w + 0.4, (0, 0, h), ROOF, bevel=0.05, axis="X")
        b.box((0.8, 0.8, 1.2), (2.5, 1.5, h + 1.3), BAND, bevel=0.05)
        b.cyl(0.35, 0.3, (2.5, 1.5, h + 2.0), ROOF, verts=8, bevel=0.03)
        return b
    fh = 3.4
    h = storeys * fh
    b.box((w, d, h), (0, 0, h / 2), WALL, bevel=0.08, segments=2)
    for k in range(storeys):
        zc = k * fh + fh * 0.55
        if k > 0:
            for s in (1, -1):
                b.panel((w - 1.4, 0.1, 1.3), (0, s * (d / 2 + 0.03), zc), GLASS, (0, s, 0))
                b.panel((0.1, d - 1.4, 1.3), (s * (w / 2 + 0.03), 0, zc), GLASS, (s, 0, 0))
        b.box((w + 0.14, d + 0.14, 0.45), (0, 0, k * fh + 0.22), BAND, bevel=0.0)
    for sx in (1, -1):
        for sy in (1, -1):
            b.box((0.6, 0.6, h + 0.5), (sx * (w / 2 - 0.15), sy * (d / 2 - 0.15), (h + 0.5) / 2), BAND, bevel=0.05)
    b.box((3.4, 0.22, 2.7), (-2.0, -d / 2 - 0.04, 1.6), DOOR, bevel=0.03)
    b.panel((2.0, 0.1, 1.6), (2.6, -d / 2 - 0.03, 1.9), GLASS, (0, -1, 0))
    parapet(b, w, d, h, 0.6, 0.3, BAND)
    # Water tank on legs and a vent stack.
    for sx in (1, -1):
        for sy in (1, -1):
            b.box((0.15, 0.15, 1.6), (1.6 + sx * 0.8, 1.6 + sy * 0.8, h + 0.8), BAND, bevel=0.0)
    b.cyl(1.2, 2.0, (1.6, 1.6, h + 2.6), DOOR, verts=10, bevel=0.05)
    b.cyl(1.3, 0.5, (1.6, 1.6, h + 3.75), ROOF, verts=10, radius2=0.2, bevel=0.03)
    b.cyl(0.35, 3.0 + storeys * 0.4, (-2.5, -2.0, h + (3.0 + storeys * 0.4) / 2), ROOF, verts=8, bevel=0.03)
    b.cyl(0.4, 0.3, (-2.5, -2.0, h + 3.0 + storeys * 0.4), BAND, verts=8, bevel=0.03)
    return b


def main():
    artlib.reset()
    for n in (3, 6, 10):
        downtown(n).finish("Kit.BuildingA_%d" % n)
    for n in (2, 3, 4):
        oldtown(n).finish("Kit.BuildingB_%d" % n)
    for n in (2, 3, 5):
        harbour(n).finish("Kit.BuildingC_%d" % n)
    artlib.export("city_buildings")


main()
