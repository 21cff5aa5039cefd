"""City kit, streets: 10 m x 10 m road tiles and pavement tiles.

    blender -b -P tools/art/city_roads.py

Every piece is one top-level node `Kit.<Piece>`, origin at the tile's centre, the road
surface on y = 0 (pavements stand 0.15 m above it). Straight roads run along the tile's
Z axis (glTF); the corner joins the -Z edge to the +X edge; the T joins the through road
(along Z) with a branch to +X. Markings are flat faces 1 cm above the asphalt.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import KitBuilder as Builder  # noqa: E402

ASPHALT, WHITE, YELLOW = "Street.Asphalt", "Street.White", "Street.Yellow"
CURB, PAVING, PAVING_DARK, GRASS = "Street.Curb", "Street.Paving", "Street.PavingDark", "Street.Grass"

T = 5.0            # half a tile
KERB = 0.15        # pavement height above the road
Z = 0.01           # markings above the asphalt

# Blender axes: glTF +Z (the tile's forward) is Blender -Y, glTF +X is Blender +X.


def slab(b):
    b.box((2 * T, 2 * T, 0.2), (0, 0, -0.1), ASPHALT, bevel=0.0)


def centre_dashes(b, a, c, axis="y"):
    """Yellow dashes 2 m long with 1.33 m gaps, matching across tiles."""
    period = 10.0 / 3.0
    k = math.floor(a / period)
    while k * period <= c + 1e-6:
        m = k * period
        lo, hi = max(a, m - 1.0), min(c, m + 1.0)
        if hi - lo > 0.2:
            if axis == "y":
                b.strip((0, lo), (0, hi), 0.15, Z, YELLOW)
            else:
                b.strip((lo, 0), (hi, 0), 0.15, Z, YELLOW)
        k += 1


def edge_lines_y(b, y0=-T, y1=T, sides=(1, -1)):
    for s in sides:
        b.strip((s * 4.4, y0), (s * 4.4, y1), 0.15, Z, WHITE)


def zebra(b, centre, along, half_len, depth, x_range):
    """Zebra crossing: stripes 0.45 m wide across a band `depth` deep."""
    cx, cy = centre
    n = int((x_range[1] - x_range[0]) / 0.9)
    start = (x_range[0] + x_range[1]) / 2 - (n - 1) * 0.9 / 2
    for i in range(n):
        u = start + i * 0.9
        if along == "y":   # stripes run along y, set side by side across x
            b.strip((cx + u, cy - depth / 2), (cx + u, cy + depth / 2), 0.45, Z, WHITE)
        else:
            b.strip((cx - depth / 2, cy + u), (cx + depth / 2, cy + u), 0.45, Z, WHITE)


def road_straight():
    b = Builder()
    slab(b)
    edge_lines_y(b)
    centre_dashes(b, -T, T)
    return b.finish("Kit.RoadStraight")


def road_crosswalk():
    b = Builder()
    slab(b)
    edge_lines_y(b)
    zebra(b, (0, 0), "y", 0, 2.6, (-4.0, 4.0))
    for s in (1, -1):
        b.strip((-4.2, s * 2.2), (4.2, s * 2.2), 0.3, Z, WHITE)  # stop lines
        centre_dashes(b, 2.6, T) if s > 0 else centre_dashes(b, -T, -2.6)
    return b.finish("Kit.RoadCrosswalk")


def road_cross():
    b = Builder()
    slab(b)
    for s in (1, -1):
        zebra(b, (0, s * 4.0), "y", 0, 1.8, (-3.2, 3.2))
        zebra(b, (s * 4.0, 0), "x", 0, 1.8, (-3.2, 3.2))
    # Corner arcs of the kerb lines, so the four roads read as meeting.
    for sx in (1, -1):
        for sy in (1, -1):
            pts = []
            for i in range(7):
                a = math.radians(90 * i / 6)
                pts.append((sx * (T - 0.6 * math.cos(a)) , sy * (T - 0.6 * math.sin(a))))
            for p, q in zip(pts, pts[1:]):
                b.strip(p, q, 0.15, Z, WHITE)
    return b.finish("Kit.RoadCross")


def road_t():
    b = Builder()
    slab(b)
    edge_lines_y(b, sides=(-1,))
    centre_dashes(b, -T, T)
    b.strip((4.4, -T), (4.4, -4.4), 0.15, Z, WHITE)
    b.strip((4.4, 4.4), (4.4, T), 0.15, Z, WHITE)
    b.strip((1.4, 0.2), (1.4, 4.2), 0.3, Z, WHITE)   # give-way line of the branch
    zebra(b, (3.4, 0), "x", 0, 1.6, (-3.6, 3.6))
    return b.finish("Kit.RoadT")


def corner_outline(r, n=12):
    """Arc of radius r about the tile corner (+X, +Y), from the +Y edge to the +X edge."""
    pts = []
    for i in range(n + 1):
        a = math.radians(180 + 90 * i / n)
        pts.append((T + r * math.cos(a), T + r * math.sin(a)))
    return pts


def road_corner():
    b = Builder()
    slab(b)
    for r, key, w in ((T, YELLOW, 0.15), (0.6, WHITE, 0.15), (2 * T - 0.6, WHITE, 0.15)):
        pts = corner_outline(r, 16)
        for i, (p, q) in enumerate(zip(pts, pts[1:])):
            if key == YELLOW and i % 2:
                continue
            b.strip(p, q, w, Z, key)
    # The pavement filling the outer corner, with its kerb stone along the arc.
    arc = corner_outline(2 * T, 12)
    outline = [(-T, -T), (T, -T)] + list(reversed(arc))[1:-1] + [(-T, T)]
    b.prism(outline, KERB + 0.2, (0, 0, (KERB - 0.2) / 2), PAVING, bevel=0.0, axis="Z")
    def on_tile(pts):
        return [(max(-T, min(T, x)), max(-T, min(T, y))) for (x, y) in pts]

    kerb_in = on_tile(corner_outline(2 * T, 12))
    kerb_out = on_tile(corner_outline(2 * T + 0.3, 12))
    for (p, q), (p2, q2) in zip(zip(kerb_in, kerb_in[1:]), zip(kerb_out, kerb_out[1:])):
        b.quad([(p[0], p[1], KERB + 0.005), (p2[0], p2[1], KERB + 0.005), (q2[0], q2[1], KERB + 0.005),
                (q[0], q[1], KERB + 0.005)], CURB)
    return b.finish("Kit.RoadCorner")


def paving(b, top_key=PAVING, checker=True):
    b.box((2 * T, 2 * T, KERB + 0.2), (0, 0, (KERB - 0.2) / 2), top_key, bevel=0.04)
    z = KERB + 0.004
    if checker:
        s = 2.35
        for i in range(4):
            for j in range(4):
                if (i + j) % 2:
                    x0, y0 = -4.7 + i * s, -4.7 + j * s
                    b.quad([(x0, y0, z), (x0 + s, y0, z), (x0 + s, y0 + s, z), (x0, y0 + s, z)], PAVING_DARK)
    for s in (1, -1):   # kerb stones along the four edges
        b.quad([(-T + 0.04, s * (T - 0.3), z), (T - 0.04, s * (T - 0.3), z), (T - 0.04, s * (T - 0.04), z),
                (-T + 0.04, s * (T - 0.04), z)], CURB)
        b.quad([(s * (T - 0.3), -T + 0.3, z), (s * (T - 0.04), -T + 0.3, z), (s * (T - 0.04), T - 0.3, z),
                (s * (T - 0.3), T - 0.3, z)], CURB)


def sidewalk():
    b = Builder()
    paving(b)
    return b.finish("Kit.Sidewalk")


def grass():
    b = Builder()
    paving(b, PAVING, checker=False)
    b.box((2 * T - 0.6, 2 * T - 0.6, 0.06), (0, 0, KERB + 0.02), GRASS, bevel=0.02)
    return b.finish("Kit.Grass")


def main():
    artlib.reset()
    road_straight()
    road_crosswalk()
    road_cross()
    road_t()
    road_corner()
    sidewalk()
    grass()
    artlib.export("city_roads")


main()
