#!/usr/bin/env python3
"""Icons of the cross promotion's catalogue: one 96 x 96 app icon per promoted app.

Each icon is a rounded square in the app's colour with a bold white emblem and a soft
darker rim, drawn from signed distances so that every edge is anti-aliased (the same way
as the HUD icons of tools/ui_art.py). The apps are the studio's own invented titles listed
in data/resources/CrossPromotion/Developers/KivStudio.xml; an icon's file name is the
app's bundle identifier.

    tools/make_promo_art.py [OUT_DIR]    (default: data/resources/CrossPromotion/Icons/KivStudio)

The output is deterministic; the files in the default folder are its committed output.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 96


def png(path, w, h, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) bytes."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# ---- Shapes as signed distances in a unit square (x right, y down, 0..1; negative inside) ----


def d_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def d_ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def d_box(cx, cy, hw, hh, round_=0.0):
    def f(x, y):
        qx = abs(x - cx) - hw + round_
        qy = abs(y - cy) - hh + round_
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - round_
    return f


def d_poly(points):
    """A convex polygon, points clockwise on screen."""
    def f(x, y):
        worst = -1e9
        for i, (ax, ay) in enumerate(points):
            bx, by = points[(i + 1) % len(points)]
            ex, ey = bx - ax, by - ay
            n = math.hypot(ex, ey)
            # Outward normal of a clockwise (screen) edge.
            worst = max(worst, ((x - ax) * -ey + (y - ay) * ex) / n * -1)
        return worst
    return f


def d_union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def d_cut(shape, *holes):
    return lambda x, y: max(shape(x, y), *(-h(x, y) for h in holes))


def gear(cx, cy, r, teeth):
    hub = d_circle(cx, cy, r)
    cogs = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        tx, ty = cx + math.cos(a) * r, cy + math.sin(a) * r

        def tooth(x, y, tx=tx, ty=ty, a=a):
            # A small box turned to point out from the hub.
            lx = (x - tx) * math.cos(a) + (y - ty) * math.sin(a)
            ly = -(x - tx) * math.sin(a) + (y - ty) * math.cos(a)
            return d_box(0, 0, 0.07, 0.05, 0.015)(lx, ly)
        cogs.append(tooth)
    return d_cut(d_union(hub, *cogs), d_circle(cx, cy, r * 0.38))


# The apps: bundle identifier -> (background colour, emblem).
APPS = {
    # A frog's lily pad: a disc with a notch, and a drop above it.
    "com.kivstudio.puddlehop": ((46, 160, 96), d_union(
        d_cut(d_circle(0.5, 0.6, 0.24), d_poly([(0.5, 0.6), (0.62, 0.33), (0.74, 0.42)])),
        d_circle(0.36, 0.28, 0.07))),
    # A lantern: a body, a cap and a ring to hold it by.
    "com.kivstudio.lanternlane": ((214, 120, 40), d_union(
        d_box(0.5, 0.58, 0.15, 0.2, 0.05),
        d_box(0.5, 0.34, 0.2, 0.04, 0.02),
        d_ring(0.5, 0.22, 0.07, 0.04))),
    # A gear.
    "com.kivstudio.geargarden": ((70, 110, 190), gear(0.5, 0.52, 0.24, 8)),
    # A comet: a ball and its tail.
    "com.kivstudio.marblecomet": ((120, 64, 170), d_union(
        d_circle(0.6, 0.4, 0.15),
        d_poly([(0.2, 0.8), (0.5, 0.36), (0.64, 0.5)]))),
}


def icon(size, colour, emblem):
    px = 1.0 / size
    back = d_box(0.5, 0.5, 0.48, 0.48, 0.16)
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) * px, (j + 0.5) * px
            db = back(x, y)
            a = min(1.0, max(0.0, 0.5 - db / px))
            # The rim: darker within 3 pixels of the edge.
            rim = min(1.0, max(0.0, (db + 3 * px) / (3 * px)))
            r, g, b = (round(c * (1.0 - 0.35 * rim)) for c in colour)
            de = emblem(x, y)
            w = min(1.0, max(0.0, 0.5 - de / px))
            r, g, b = (round(c + (255 - c) * w) for c in (r, g, b))
            row.append((r, g, b, round(a * 255)))
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "data", "resources", "CrossPromotion", "Icons", "KivStudio")
    os.makedirs(out, exist_ok=True)
    for bundle, (colour, emblem) in APPS.items():
        png(os.path.join(out, bundle + ".png"), SIZE, SIZE, icon(SIZE, colour, emblem))


if __name__ == "__main__":
    main()
