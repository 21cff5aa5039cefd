#!/usr/bin/env python3
"""The game's desktop icon: a gold robot head on a red shield with a steel rim, as PNG files
in the hicolor sizes the desktop looks for.

Every size is drawn from signed distances at its own resolution, so edges stay sharp at
16 x 16 and smooth at 512 x 512; small sizes leave out the mouth grill, which would only
blur.

    tools/make_icons.py [OUT_DIR]    (default: dist/icons)

writes OUT_DIR/NxN/apps/io.titanshift.Titanshift.png for each size. The output is
deterministic; the files in dist/icons are its committed output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_art import d_box, d_circle, d_poly, d_segment, d_union, png  # noqa: E402

APP_ID = "io.titanshift.Titanshift"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]

DARK = (28, 30, 38)
STEEL = (150, 162, 176)
STEEL_LIGHT = (206, 214, 224)
RED = (196, 40, 36)
RED_DARK = (138, 24, 26)
GOLD = (244, 186, 44)
GOLD_DARK = (190, 124, 20)
EYE = (255, 246, 214)


def shield_points(inset):
    """The shield's outline: a flat top with cut corners, straight sides, a curved point."""
    top, side_end, tip = 0.07 + inset, 0.52, 0.95 - inset * 1.4
    left, right = 0.1 + inset, 0.9 - inset
    cut = 0.07
    pts = [(left + cut, top), (0.5, top + 0.035), (right - cut, top), (right, top + cut), (right, side_end)]
    # Right side bows in to the point, then the left side back up (quadratic curves).
    steps = 12
    for k in range(1, steps + 1):
        t = k / steps
        cx, cy = right - 0.02, side_end + 0.3
        x = (1 - t) ** 2 * right + 2 * (1 - t) * t * cx + t * t * 0.5
        y = (1 - t) ** 2 * side_end + 2 * (1 - t) * t * cy + t * t * tip
        pts.append((x, y))
    for k in range(1, steps):
        t = k / steps
        cx, cy = left + 0.02, side_end + 0.3
        x = (1 - t) ** 2 * 0.5 + 2 * (1 - t) * t * cx + t * t * left
        y = (1 - t) ** 2 * tip + 2 * (1 - t) * t * cy + t * t * side_end
        pts.append((x, y))
    pts += [(left, side_end), (left, top + cut)]
    return pts


def grown(shape, by):
    return lambda x, y: shape(x, y) - by


def layers(size):
    """(shape, colour) from the back to the front."""
    shield = d_poly(shield_points(0.0))
    field = d_poly(shield_points(0.06))
    # The "shift": the field's lower right half a darker red, split on a diagonal.
    split = lambda x, y: max(field(x, y), -((x - 0.5) * 0.8 + (y - 0.55)) * 1.0)  # noqa: E731
    head = d_box(0.5, 0.53, 0.2, 0.17, 0.055)
    ears = d_union(d_box(0.27, 0.54, 0.045, 0.075, 0.02), d_box(0.73, 0.54, 0.045, 0.075, 0.02))
    antenna = d_union(d_segment(0.5, 0.24, 0.5, 0.37, 0.045), d_circle(0.5, 0.22, 0.045))
    robot = d_union(head, ears, antenna)
    visor = d_box(0.5, 0.5, 0.155, 0.058, 0.035)
    eyes = d_union(d_circle(0.42, 0.5, 0.034), d_circle(0.58, 0.5, 0.034))
    brow = d_box(0.5, 0.405, 0.13, 0.018, 0.01)
    out = [
        (grown(shield, 0.022), DARK),
        (shield, STEEL),
        (d_poly([(0.1, 0.07), (0.5, 0.1), (0.9, 0.07), (0.9, 0.2), (0.1, 0.2)]), STEEL_LIGHT),
        (grown(field, 0.012), DARK),
        (field, RED),
        (split, RED_DARK),
        (grown(robot, 0.026), DARK),
        (robot, GOLD),
        (d_box(0.5, 0.64, 0.2, 0.06, 0.05), GOLD_DARK),
        (grown(visor, 0.01), DARK),
        (visor, DARK),
        (eyes, EYE),
        (brow, GOLD_DARK),
    ]
    if size >= 48:
        grill = d_union(*[d_segment(0.42 + 0.08 * k, 0.61, 0.42 + 0.08 * k, 0.66, 0.022) for k in range(3)])
        out.append((grill, DARK))
    return out


def render(size):
    ls = layers(size)
    rows = []
    px = 1.0 / size
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) * px, (j + 0.5) * px
            r = g = b = a = 0.0
            for shape, colour in ls:
                cover = min(1.0, max(0.0, 0.5 - shape(x, y) * size))
                if cover <= 0.0:
                    continue
                # "over" in premultiplied colour
                r = colour[0] * cover + r * (1 - cover)
                g = colour[1] * cover + g * (1 - cover)
                b = colour[2] * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                px_ = (round(r / a), round(g / a), round(b / a), round(a * 255))
            else:
                px_ = (0, 0, 0, 0)
            row.append(px_)
        rows.append(row)
    return rows


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons")
    for size in SIZES:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, APP_ID + ".png"), size, size, render(size))
        print(f"{size}x{size}")


if __name__ == "__main__":
    main()
