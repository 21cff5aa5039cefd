#!/usr/bin/env python3
"""Widget sprites of the user-interface toolkit, written as PNG files.

Rounded rectangles in white (tinted by each image's colour at run time), anti-aliased,
with a soft one-pixel darker rim. They are meant for sliced images: the corners keep
their size while the middle stretches (slice borders are the corner radius).

    tools/ui_art.py [OUT_DIR]    (default: data/resources/ui)

The output is deterministic; the files in data/resources/ui are its committed output.
"""
import math
import os
import struct
import sys
import zlib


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


def rounded(w, h, radius, rim, shade):
    """Coverage of a rounded rectangle, 4x4 supersampled; the rim is `shade` darker."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            inside = 0
            rimmed = 0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4
                    py = y + (sy + 0.5) / 4
                    # Distance outside the rounded rectangle (negative inside).
                    cx = min(max(px, radius), w - radius)
                    cy = min(max(py, radius), h - radius)
                    d = math.hypot(px - cx, py - cy) - radius
                    if d <= 0:
                        inside += 1
                        if d > -rim:
                            rimmed += 1
            a = inside / 16
            v = 255 - round(shade * (rimmed / inside)) if inside else 255
            row.append((v, v, v, round(a * 255)))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "resources", "ui")
    os.makedirs(out, exist_ok=True)
    # Panels: 64x64, radius 16 (slice border 16 on every side).
    png(os.path.join(out, "panel_rounded.png"), 64, 64, rounded(64, 64, 16, 2.0, 60))
    # Buttons: 48x48, radius 12, a slightly heavier rim.
    png(os.path.join(out, "button_rounded.png"), 48, 48, rounded(48, 48, 12, 3.0, 80))
    # A plain disc for knobs and round buttons.
    png(os.path.join(out, "disc.png"), 64, 64, rounded(64, 64, 32, 2.0, 60))


if __name__ == "__main__":
    main()
