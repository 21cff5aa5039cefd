#!/usr/bin/env python3
"""The shooting enemies' body looks: a tiling armour pattern per look and its material.

Writes data/resources/textures/enemy_body_<k>.png (128 x 128, tiles on both axes) and
data/resources/materials/enemy_body_<k>.mat.json for k = urban, desert, night, hazard.
The enemy models carry the urban pattern in their "body" material; an enemy area swaps
the main texture for one of the others. Every look keeps the same armour seams (dark
panel lines on a 32 px grid, staggered like plates) so the variants read as one faction
in different paint, and stays bold enough to read on the street at 30 m.

Standard library only; deterministic (fixed seeds), so running it again gives the same
bytes. Run from anywhere:
    python3 tools/make_enemy_textures.py
The Blender scripts of the enemies (tools/art/enemy_rifle.py, enemy_gunner.py) read the
urban PNG, so run this first when the patterns change.
"""

import json
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.normpath(os.path.join(HERE, "..", "data", "resources"))
SIZE = 128
LOOKS = ("urban", "desert", "night", "hazard")


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b) bytes 0..255; rows top first; opaque RGB."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(pixel(x, y))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


class Noise:
    """Periodic value noise: a grid of `cells` x `cells` random values, smoothly
    interpolated, wrapping at the image's edges so the pattern tiles."""

    def __init__(self, cells, seed):
        rng = random.Random(seed)
        self.n = cells
        self.v = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def __call__(self, x, y):
        u = x / SIZE * self.n
        v = y / SIZE * self.n
        i, j = int(math.floor(u)), int(math.floor(v))
        fu, fv = u - i, v - j
        fu, fv = fu * fu * (3 - 2 * fu), fv * fv * (3 - 2 * fv)
        n = self.n
        a = self.v[j % n][i % n]
        b = self.v[j % n][(i + 1) % n]
        c = self.v[(j + 1) % n][i % n]
        d = self.v[(j + 1) % n][(i + 1) % n]
        return (a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + d * fu) * fv


def seams(x, y):
    """0..1 darkness of the armour seams: plates 32 px tall, rows staggered by half a plate,
    each seam a pixel wide with a one-pixel light bevel below it."""
    row = y // 32
    sx = (x + (16 if row % 2 else 0)) % 32
    sy = y % 32
    if sy == 0 or sx == 0:
        return 1.0, 0.0
    if sy == 1 or sx == 1:
        return 0.0, 1.0
    return 0.0, 0.0


def rivet(x, y):
    """Small rivets at the plates' corners."""
    row = y // 32
    sx = (x + (16 if row % 2 else 0)) % 32
    sy = y % 32
    for cx, cy in ((6, 6), (26, 6), (6, 26), (26, 26)):
        if (sx - cx) ** 2 + (sy - cy) ** 2 <= 2:
            return True
    return False


def shade(c, k):
    return tuple(max(0, min(255, int(round(v * k)))) for v in c)


def camo(colours, cuts, n1, n2, block=0):
    """A camouflage of len(cuts) + 1 colours from two octaves of noise; block > 0 snaps the
    lookups to blocks of that many pixels (a digital pattern)."""
    def pixel(x, y):
        bx, by = (x - x % block + block / 2, y - y % block + block / 2) if block else (x, y)
        v = 0.65 * n1(bx, by) + 0.35 * n2(bx, by)
        k = sum(1 for c in cuts if v > c)
        return colours[k]
    return pixel


def look(name):
    if name == "urban":
        # Cold greys with slate-blue blocks: a digital city camouflage.
        base = camo([hexrgb(c) for c in ("#e6e9ed", "#b3bbc5", "#7c8796", "#465060")], (0.42, 0.56, 0.68),
                    Noise(8, 101), Noise(16, 102), block=4)
    elif name == "desert":
        # Sand, tan and brown blots, soft edges read as blobs.
        base = camo([hexrgb(c) for c in ("#ecd29a", "#cfa565", "#9a6a3a", "#5e3f22")], (0.4, 0.54, 0.66),
                    Noise(6, 201), Noise(12, 202))
    elif name == "night":
        # Navy and black with a cold violet mid tone.
        base = camo([hexrgb(c) for c in ("#4c5c96", "#33407a", "#212850", "#12152c")], (0.4, 0.54, 0.66),
                    Noise(8, 301), Noise(16, 302), block=4)
    else:
        # Hazard: signal yellow with black diagonal bars, 16 px wide, 45 degrees (tiles).
        yellow, black = hexrgb("#ffc21a"), hexrgb("#1b1b1f")
        grime = Noise(16, 401)

        def base(x, y):
            c = black if ((x + y) // 16) % 2 else yellow
            return shade(c, 0.86 + 0.18 * grime(x, y))
    seam_col = {"urban": "#1a1e25", "desert": "#3a2814", "night": "#04050a", "hazard": "#101013"}[name]
    glint = {"urban": 1.18, "desert": 1.12, "night": 1.6, "hazard": 1.15}[name]
    dark = hexrgb(seam_col)

    def pixel(x, y):
        c = base(x, y)
        s, light = seams(x, y)
        if s:
            return dark
        if light:
            return shade(c, glint)
        if rivet(x, y):
            return shade(c, 0.55)
        return c
    return pixel


def main():
    for k in LOOKS:
        tex = os.path.join(RES, "textures", "enemy_body_%s.png" % k)
        write_png(tex, SIZE, SIZE, look(k))
        mat = os.path.join(RES, "materials", "enemy_body_%s.mat.json" % k)
        os.makedirs(os.path.dirname(mat), exist_ok=True)
        with open(mat, "w", encoding="utf-8") as f:
            f.write(json.dumps({"name": "enemy_body_%s" % k, "color": "#FFFFFF",
                                "texture": "textures/enemy_body_%s" % k}, indent=1) + "\n")
        print("wrote", os.path.relpath(tex, RES), os.path.relpath(mat, RES))


if __name__ == "__main__":
    main()
