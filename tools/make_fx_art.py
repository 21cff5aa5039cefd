#!/usr/bin/env python3
"""Generates the art of the effect packages: the blood vignette, particle and trail
sprites, the hit flash and the slam's shockwave ring, the shooters' muzzle flash, bullet
hit and spawn ring, the tornado's wind band and dust, and the minimap's background, marker
dot and player arrow.

Standard library only (zlib + struct write the PNGs). Run from the repository root:
    python3 tools/make_fx_art.py
The output is committed; running it again gives the same bytes.
"""

import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "resources")


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes 0..255; rows top first."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # filter: none
        for x in range(w):
            r, g, b, a = pixel(x, y)
            rows += bytes((r, g, b, a))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def clamp01(v):
    return max(0.0, min(1.0, v))


def byte(v):
    return int(round(clamp01(v) * 255))


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def centred(x, y, n):
    """Pixel centre as -1..1 coordinates."""
    return (x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1


def blood_vignette(x, y):
    # White so the overlay's colour tints it; alpha grows towards the screen edges with a
    # little uneven "splatter" so the edge does not look like a clean ring.
    u, v = centred(x, y, 256)
    d = math.sqrt(u * u * 0.9 + v * v * 1.1)
    angle = math.atan2(v, u)
    wobble = 0.06 * math.sin(angle * 7) + 0.04 * math.sin(angle * 13 + 1.3)
    a = smoothstep(0.62 + wobble, 1.3, d)
    return (255, 255, 255, byte(a))


def soft_spark(x, y):
    u, v = centred(x, y, 32)
    d = math.sqrt(u * u + v * v)
    a = clamp01(1 - d) ** 1.6
    return (255, 255, 255, byte(a))


def trail_strip(x, y):
    # Across the ribbon (v): bright core, soft edges; along it (u): a slight fade.
    v = (y + 0.5) / 16 * 2 - 1
    u = (x + 0.5) / 64
    a = clamp01(1 - abs(v)) ** 0.8 * (0.6 + 0.4 * (1 - u))
    return (255, 255, 255, byte(a))


def impact_flash(x, y):
    # A hit flash: a hot white core, eight sharp rays of uneven length and a faint halo;
    # white, so the emitter's colour tints it (yellow for fists, cyan for the sword).
    u, v = centred(x, y, 64)
    d = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    core = clamp01(1 - d / 0.4) ** 1.1
    rays = 0.0
    for i in range(8):
        a = i * math.pi / 4 + (0.18 if i % 2 else 0.0)
        reach = 0.95 if i % 2 == 0 else 0.62
        da = abs((angle - a + math.pi) % (2 * math.pi) - math.pi)
        width = 0.42 * (1 - d / reach)
        if d < reach and width > 0:
            rays = max(rays, clamp01(1 - da / width) * (1 - d / reach) ** 0.7)
    halo = 0.25 * clamp01(1 - d) ** 2
    return (255, 255, 255, byte(max(core, rays, halo)))


def shockwave_ring(x, y):
    # The slam's shockwave: a bright ring with a soft inner wash, laid flat on the ground
    # and grown by the effect.
    u, v = centred(x, y, 128)
    d = math.sqrt(u * u + v * v)
    ring_a = math.exp(-((d - 0.82) / 0.07) ** 2)
    wash = 0.22 * smoothstep(0.2, 0.8, d) * (1 - smoothstep(0.8, 0.9, d))
    return (255, 255, 255, byte(max(ring_a, wash)))


def muzzle_flash(x, y):
    # A muzzle flash seen from the side or the front: a hot core and four flame petals,
    # the forward pair longer; white, tinted by the emitter (orange for the enemies).
    u, v = centred(x, y, 64)
    d = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    core = clamp01(1 - d / 0.42) ** 0.8
    petals = 0.0
    for i, reach in enumerate((0.98, 0.55, 0.8, 0.55, 0.7, 0.45, 0.9, 0.45)):
        a = i * math.pi / 4
        da = abs((angle - a + math.pi) % (2 * math.pi) - math.pi)
        width = 0.8 * (1 - d / reach) ** 0.5 if d < reach else 0.0
        if width > 0:
            petals = max(petals, clamp01(1 - da / width) * (1 - d / reach) ** 0.5)
    halo = 0.4 * clamp01(1 - d / 0.8) ** 1.5
    return (255, 255, 255, byte(max(core, petals * 0.95, halo)))


def bullet_hit(x, y):
    # A bullet striking: a small bright puff and a spray of thin sparks of uneven length.
    u, v = centred(x, y, 64)
    d = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    puff = clamp01(1 - d / 0.28) ** 1.3
    rng = random.Random(41)
    sparks = 0.0
    for _ in range(11):
        a = rng.uniform(-math.pi, math.pi)
        reach = rng.uniform(0.55, 0.98)
        da = abs((angle - a + math.pi) % (2 * math.pi) - math.pi)
        w = 0.05 + 0.05 * (1 - d)
        if 0.12 < d < reach:
            sparks = max(sparks, clamp01(1 - da * d / (w * 0.5)) * (1 - (d - 0.12) / (reach - 0.12)) ** 0.6)
    ring = 0.35 * math.exp(-((d - 0.42) / 0.06) ** 2)
    return (255, 255, 255, byte(max(puff, sparks, ring)))


def spawn_ring(x, y):
    # The ring an enemy appears in, laid flat on the ground: a bright rim, an inner ring
    # broken into twelve dashes, a soft glow between them.
    u, v = centred(x, y, 128)
    d = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    rim = math.exp(-((d - 0.88) / 0.045) ** 2)
    dash = (angle / (2 * math.pi) * 12) % 1.0
    inner = math.exp(-((d - 0.7) / 0.03) ** 2) * (1.0 if 0.15 < dash < 0.75 else 0.0)
    ticks = 0.0
    if 0.74 < d < 0.84 and ((angle / (2 * math.pi) * 24) % 1.0) < 0.18:
        ticks = 0.8
    glow = 0.28 * smoothstep(0.35, 0.86, d) * (1 - smoothstep(0.86, 0.95, d))
    return (255, 255, 255, byte(max(rim, inner, ticks, glow)))


class WindBand:
    """The tornado's swirl: streaks of wind across a band. Along u (the band's length,
    wrapped round the column by the particles) the streaks tile; across v the band fades
    at both edges. Streak heights, lengths and strengths come from a fixed seed."""

    def __init__(self, w, h):
        rng = random.Random(57)
        self.w, self.h = w, h
        self.streaks = []
        for _ in range(30):
            self.streaks.append((rng.uniform(0.1, 0.9), rng.uniform(0.0, 1.0), rng.uniform(0.25, 0.8),
                                 rng.uniform(0.03, 0.075), rng.uniform(0.45, 1.0)))

    def __call__(self, x, y):
        u = (x + 0.5) / self.w
        v = (y + 0.5) / self.h
        a = 0.0
        for vc, u0, length, width, strength in self.streaks:
            du = (u - u0) % 1.0          # wraps: the band tiles along its length
            if du > length:
                continue
            along = du / length
            # A streak swells in, runs, and thins to a wisp at its tail.
            body = math.sin(math.pi * along ** 0.7) ** 0.8
            dv = abs(v - vc - 0.03 * math.sin(2 * math.pi * (u * 2 + vc * 3)))
            a = max(a, strength * body * clamp01(1 - dv / width))
        edge = smoothstep(0.0, 0.18, v) * (1 - smoothstep(0.82, 1.0, v))
        haze = 0.2 * edge
        return (255, 255, 255, byte(max(a * edge, haze)))


def tornado_dust(x, y):
    # A lumpy dust puff: a soft blob whose edge wobbles with a few lobes, thin in the middle
    # so puffs overlapping on the particles still show their shapes.
    u, v = centred(x, y, 64)
    d = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    edge = 0.8 + 0.05 * math.sin(angle * 5 + 0.7) + 0.04 * math.sin(angle * 9 + 2.1)
    body = clamp01(1 - d / edge) ** 0.8
    rng = random.Random(63)
    clumps = 0.0
    for _ in range(7):
        cx, cy, r = rng.uniform(-0.45, 0.45), rng.uniform(-0.45, 0.45), rng.uniform(0.18, 0.32)
        clumps = max(clumps, clamp01(1 - math.hypot(u - cx, v - cy) / r) ** 1.2)
    a = 0.6 * body + 0.4 * clumps * body ** 0.3
    return (255, 255, 255, byte(a))


def minimap_round(x, y):
    u, v = centred(x, y, 256)
    d = math.sqrt(u * u + v * v)
    inside = 1 - smoothstep(0.985, 1.0, d)
    rim = smoothstep(0.93, 0.95, d)
    grid = 0.0
    for g in (0.33, 0.66):
        grid = max(grid, 1 - smoothstep(0.004, 0.012, abs(d - g)))
    shade = 0.12 + 0.55 * rim + 0.12 * grid
    return (byte(shade), byte(shade + 0.04), byte(shade + 0.02), byte(inside * (0.75 + 0.25 * rim)))


def minimap_square(x, y):
    u, v = centred(x, y, 256)
    e = max(abs(u), abs(v))
    rim = smoothstep(0.93, 0.95, e)
    shade = 0.12 + 0.55 * rim
    return (byte(shade), byte(shade + 0.04), byte(shade + 0.02), byte(0.75 + 0.25 * rim))


def minimap_dot(x, y):
    u, v = centred(x, y, 32)
    d = math.sqrt(u * u + v * v)
    a = 1 - smoothstep(0.86, 1.0, d)
    return (255, 255, 255, byte(a))


def minimap_arrow(x, y):
    # An arrow pointing up (the player's heading on the map).
    u, v = centred(x, y, 32)
    # Triangle tip (0, -0.9), base corners (+-0.7, 0.8), notch at (0, 0.4).
    def edge(ax, ay, bx, by):
        return (bx - ax) * (v - ay) - (by - ay) * (u - ax)

    inside = (edge(0, -0.9, 0.7, 0.8) <= 0 and edge(0.7, 0.8, 0, 0.4) <= 0 and
              edge(0, 0.4, -0.7, 0.8) <= 0 and edge(-0.7, 0.8, 0, -0.9) <= 0)
    return (255, 255, 255, 255 if inside else 0)


ART = [
    ("fx/blood_vignette.png", 256, 256, blood_vignette),
    ("fx/spark.png", 32, 32, soft_spark),
    ("fx/trail.png", 64, 16, trail_strip),
    ("fx/impact.png", 64, 64, impact_flash),
    ("fx/shockwave.png", 128, 128, shockwave_ring),
    ("fx/muzzle_flash.png", 64, 64, muzzle_flash),
    ("fx/bullet_hit.png", 64, 64, bullet_hit),
    ("fx/spawn_ring.png", 128, 128, spawn_ring),
    ("fx/tornado_swirl.png", 128, 64, WindBand(128, 64)),
    ("fx/tornado_dust.png", 64, 64, tornado_dust),
    ("ui/minimap_round.png", 256, 256, minimap_round),
    ("ui/minimap_square.png", 256, 256, minimap_square),
    ("ui/minimap_dot.png", 32, 32, minimap_dot),
    ("ui/minimap_arrow.png", 32, 32, minimap_arrow),
]


def main():
    for rel, w, h, fn in ART:
        write_png(os.path.join(ROOT, rel), w, h, fn)
        print("wrote", rel)


if __name__ == "__main__":
    main()
