#!/usr/bin/env python3
"""Generates the art of the effect packages: the blood vignette, particle and trail
sprites, the hit flash and the slam's shockwave ring, and the minimap's background, marker dot and player arrow.

Standard library only (zlib + struct write the PNGs). Run from the repository root:
    python3 tools/make_fx_art.py
The output is committed; running it again gives the same bytes.
"""

import math
import os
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
