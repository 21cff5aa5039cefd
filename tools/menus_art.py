#!/usr/bin/env python3
"""Icons of the menus scene, drawn like the HUD's (tools/ui_art.py): bold white shapes with a
dark outline from signed distances, 128 x 128, tinted in the scene.

    icon_lock      the lock over levels and heroes not yet open
    icon_coin      the coin balance and the coin price
    icon_video     the rewarded-video offers (a play triangle in a screen)
    icon_prev, icon_next   the hero stand's browse arrows

    tools/menus_art.py [OUT_DIR]    (default: data/resources/ui)

The output is deterministic; the files in data/resources/ui are its committed output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_art import d_box, d_circle, d_cut, d_poly, d_ring, d_segment, d_union, icon, png  # noqa: E402


def shapes():
    lock = d_union(d_box(0.5, 0.64, 0.3, 0.23, 0.06),
                   d_cut(d_ring(0.5, 0.38, 0.17, 0.09), d_box(0.5, 0.56, 0.3, 0.16)),
                   d_segment(0.33, 0.38, 0.33, 0.46, 0.09), d_segment(0.67, 0.38, 0.67, 0.46, 0.09))
    lock = d_cut(lock, d_circle(0.5, 0.6, 0.055), d_box(0.5, 0.69, 0.025, 0.07))
    coin = d_cut(d_circle(0.5, 0.5, 0.4), d_ring(0.5, 0.5, 0.3, 0.045), d_box(0.5, 0.5, 0.05, 0.17, 0.02))
    video = d_cut(d_box(0.5, 0.5, 0.4, 0.3, 0.08), d_poly([(0.41, 0.34), (0.41, 0.66), (0.66, 0.5)]))
    prev = d_union(d_segment(0.64, 0.18, 0.34, 0.5, 0.16), d_segment(0.34, 0.5, 0.64, 0.82, 0.16))
    nxt = d_union(d_segment(0.36, 0.18, 0.66, 0.5, 0.16), d_segment(0.66, 0.5, 0.36, 0.82, 0.16))
    return {"icon_lock": lock, "icon_coin": coin, "icon_video": video, "icon_prev": prev, "icon_next": nxt}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "resources", "ui")
    os.makedirs(out, exist_ok=True)
    for name, shape in shapes().items():
        png(os.path.join(out, name + ".png"), 128, 128, icon(128, shape))


if __name__ == "__main__":
    main()
