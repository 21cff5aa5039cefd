#!/usr/bin/env python3
"""Widget sprites of the user-interface toolkit and the hero HUD's icons, as PNG files.

Rounded rectangles in white (tinted by each image's colour at run time), anti-aliased,
with a soft one-pixel darker rim. They are meant for sliced images: the corners keep
their size while the middle stretches (slice borders are the corner radius).

The focus ring (focus_ring.png) is a white outline with a soft glow, drawn by the toolkit
around the button that keyboard or pad navigation has chosen.

The HUD icons (icon_*.png, 128 x 128) are bold white shapes with a dark outline, drawn
from signed distances so that every edge is anti-aliased; they sit on the tinted discs of
the HUD's round buttons and stay readable over sky and street alike. The joystick's ring
and the health bar's pieces are white too, tinted in the scene.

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


# ---- Icons: shapes as signed distances in a unit square (x right, y down, 0..1) ----


def d_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def d_ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def d_arc(cx, cy, r, w, a0, a1):
    """A ring from angle a0 to a1 (degrees, 0 = right, clockwise on screen), round ends."""
    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, (a0 % 360) + ((a1 - a0) % 360)
        if lo <= a <= hi or lo <= a + 360 <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        ends = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2
    return f


def d_box(cx, cy, hw, hh, round_=0.0, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def f(x, y):
        px, py = x - cx, y - cy
        px, py = px * ca + py * sa, -px * sa + py * ca
        qx, qy = abs(px) - hw + round_, abs(py) - hh + round_
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - round_
    return f


def d_segment(ax, ay, bx, by, w):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2
    return f


def d_poly(points):
    """A convex or concave polygon (even-odd inside test)."""
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            d = min(d, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        return -d if inside else d
    return f


def d_union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def d_cut(shape, *holes):
    return lambda x, y: max(shape(x, y), -min(h(x, y) for h in holes))


def icon(size, shape, outline=0.045, badge=None):
    """White where the shape is, a dark outline `outline` wide around it (unit square).
    `badge` (r, g, b): the icon sits on a disc of that colour with a dark rim, for a button
    whose own image is the icon."""
    if badge:
        return badge_icon(size, shape, outline, badge)
    rows = []
    px = 1.0 / size
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) * px, (j + 0.5) * px
            d = shape(x, y)
            fill = min(1.0, max(0.0, 0.5 - d / px))
            ring = min(1.0, max(0.0, 0.5 - (d - outline) / px))
            a = max(fill, ring * 0.92)
            if a <= 0:
                row.append((0, 0, 0, 0))
                continue
            # Dark navy outline, white fill, blended over the outline.
            v = [round(18 + (255 - 18) * fill / max(a, 1e-6) * min(1, fill + 0.0)) for _ in range(3)]
            g = fill / a if a else 0
            row.append((round(20 + 235 * g), round(24 + 231 * g), round(38 + 217 * g), round(a * 255)))
        rows.append(row)
    return rows


def badge_icon(size, shape, outline, colour):
    disc = d_circle(0.5, 0.5, 0.47)
    px = 1.0 / size
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) * px, (j + 0.5) * px
            # The icon shrunk to 62% in the middle of the disc.
            d = shape(0.5 + (x - 0.5) / 0.62, 0.5 + (y - 0.5) / 0.62) * 0.62
            fill = min(1.0, max(0.0, 0.5 - d / px))
            ring = min(1.0, max(0.0, 0.5 - (d - outline * 0.7) / px))
            dd = disc(x, y)
            a = min(1.0, max(0.0, 0.5 - dd / px))
            rim = min(1.0, max(0.0, 0.5 - (-dd - 0.03) / px))  # 1 near the disc's edge
            base = [c * (1 - 0.55 * rim) for c in colour]
            base = [b * (1 - ring) + 20 * ring for b in base]
            col = [b * (1 - fill) + 255 * fill for b in base]
            row.append((round(col[0]), round(col[1]), round(col[2]), round(a * 255)))
        rows.append(row)
    return rows


def arrow_up(cx, top, w, stem):
    head = d_poly([(cx, top), (cx + w, top + w), (cx + w * 0.42, top + w), (cx + w * 0.42, top + w + stem),
                   (cx - w * 0.42, top + w + stem), (cx - w * 0.42, top + w), (cx - w, top + w)])
    return head


def pointer(angle):
    """The tutorial's pointer: a bold arrow pointing `angle` degrees clockwise from up."""
    pts = [(0.5, 0.08), (0.86, 0.44), (0.65, 0.44), (0.65, 0.92), (0.35, 0.92), (0.35, 0.44), (0.14, 0.44)]
    a = math.radians(angle)
    c, s_ = math.cos(a), math.sin(a)
    return d_poly([(0.5 + (x - 0.5) * c - (y - 0.5) * s_, 0.5 + (x - 0.5) * s_ + (y - 0.5) * c) for x, y in pts])


def car_shape(y=0.0):
    body = d_box(0.5, 0.56 + y, 0.36, 0.1, 0.05)
    cabin = d_poly([(0.3, 0.47 + y), (0.38, 0.32 + y), (0.64, 0.32 + y), (0.74, 0.47 + y)])
    window = d_poly([(0.37, 0.45 + y), (0.42, 0.36 + y), (0.49, 0.36 + y), (0.49, 0.45 + y)])
    window2 = d_poly([(0.53, 0.45 + y), (0.53, 0.36 + y), (0.62, 0.36 + y), (0.68, 0.45 + y)])
    wheels = d_union(d_circle(0.31, 0.67 + y, 0.09), d_circle(0.69, 0.67 + y, 0.09))
    hubs = d_union(d_circle(0.31, 0.67 + y, 0.035), d_circle(0.69, 0.67 + y, 0.035))
    return d_cut(d_union(body, cabin, wheels), window, window2, hubs)


def robot_shape(scale=1.0, cy=0.52):
    def s(v):
        return 0.5 + (v - 0.5) * scale

    def sy(v):
        return cy + (v - 0.52) * scale
    head = d_box(0.5, sy(0.27), 0.11 * scale, 0.09 * scale, 0.03 * scale)
    visor = d_box(0.5, sy(0.27), 0.07 * scale, 0.025 * scale)
    torso = d_poly([(s(0.26), sy(0.4)), (s(0.74), sy(0.4)), (s(0.66), sy(0.66)), (s(0.34), sy(0.66))])
    chest = d_box(0.5, sy(0.49), 0.05 * scale, 0.035 * scale)
    arms = d_union(d_box(s(0.2), sy(0.52), 0.055 * scale, 0.13 * scale, 0.03 * scale),
                   d_box(s(0.8), sy(0.52), 0.055 * scale, 0.13 * scale, 0.03 * scale))
    legs = d_union(d_box(s(0.41), sy(0.78), 0.055 * scale, 0.12 * scale, 0.02 * scale),
                   d_box(s(0.59), sy(0.78), 0.055 * scale, 0.12 * scale, 0.02 * scale))
    return d_cut(d_union(head, torso, arms, legs), visor, chest)


def star(cx, cy, r_out, r_in, points=5, turn=-90):
    pts = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(turn + k * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return d_poly(pts)


def icons():
    """Name -> shape of every HUD icon."""
    fist = d_cut(d_union(d_box(0.5, 0.55, 0.22, 0.2, 0.07),            # knuckles and back of the hand
                         d_box(0.3, 0.62, 0.09, 0.12, 0.05),             # thumb
                         d_box(0.52, 0.83, 0.14, 0.09, 0.03)),           # wrist
                 d_segment(0.4, 0.36, 0.4, 0.5, 0.025), d_segment(0.5, 0.36, 0.5, 0.5, 0.025),
                 d_segment(0.6, 0.36, 0.6, 0.5, 0.025))
    hammer = d_union(d_box(0.5, 0.3, 0.28, 0.12, 0.03, angle=-35), d_segment(0.48, 0.36, 0.72, 0.86, 0.1))
    claws = d_union(*[d_poly([(0.3 + k * 0.18, 0.12), (0.4 + k * 0.18, 0.18), (0.28 + k * 0.18, 0.88),
                              (0.19 + k * 0.18, 0.8)]) for k in range(3)])
    bolt = d_poly([(0.58, 0.08), (0.24, 0.56), (0.46, 0.56), (0.38, 0.92), (0.76, 0.4), (0.53, 0.4), (0.64, 0.08)])
    jump = d_union(arrow_up(0.5, 0.1, 0.3, 0.36), d_box(0.5, 0.86, 0.3, 0.05, 0.03))
    special = d_union(star(0.5, 0.52, 0.42, 0.19, 5), )
    swap = d_union(d_arc(0.5, 0.5, 0.3, 0.11, 200, 330),
                   d_poly([(0.86, 0.28), (0.86, 0.52), (0.64, 0.44)]),
                   d_arc(0.5, 0.5, 0.3, 0.11, 20, 150),
                   d_poly([(0.14, 0.72), (0.14, 0.48), (0.36, 0.56)]))
    giant = d_union(robot_shape(0.92, 0.6), d_poly([(0.5, 0.03), (0.72, 0.2), (0.6, 0.2), (0.5, 0.12),
                                                    (0.4, 0.2), (0.28, 0.2)]))
    handbrake = d_union(d_ring(0.5, 0.5, 0.25, 0.09), d_arc(0.5, 0.5, 0.39, 0.08, 130, 230),
                        d_arc(0.5, 0.5, 0.39, 0.08, -50, 50), d_box(0.5, 0.44, 0.045, 0.12, 0.02),
                        d_circle(0.5, 0.63, 0.05))
    swap_attack = d_union(d_segment(0.22, 0.2, 0.78, 0.8, 0.1), d_segment(0.78, 0.2, 0.22, 0.8, 0.1),
                          d_box(0.31, 0.7, 0.13, 0.04, 0.02, angle=45), d_box(0.69, 0.7, 0.13, 0.04, 0.02, angle=-45))
    stomp = d_union(star(0.5, 0.62, 0.44, 0.2, 8, -90), d_box(0.5, 0.34, 0.13, 0.16, 0.04))
    heart = d_union(d_circle(0.36, 0.4, 0.17), d_circle(0.64, 0.4, 0.17),
                    d_poly([(0.2, 0.47), (0.8, 0.47), (0.5, 0.84)]))
    # The gun's aim: four ticks round an open middle and a centre dot (the crosshair drawn
    # over the view); the aim button's faces: a blaster when not aiming, a reticle while aiming.
    crosshair = d_union(d_segment(0.5, 0.12, 0.5, 0.36, 0.07), d_segment(0.5, 0.64, 0.5, 0.88, 0.07),
                        d_segment(0.12, 0.5, 0.36, 0.5, 0.07), d_segment(0.64, 0.5, 0.88, 0.5, 0.07),
                        d_circle(0.5, 0.5, 0.045))
    reticle = d_union(d_ring(0.5, 0.5, 0.3, 0.08), d_segment(0.5, 0.08, 0.5, 0.3, 0.08),
                      d_segment(0.5, 0.7, 0.5, 0.92, 0.08), d_segment(0.08, 0.5, 0.3, 0.5, 0.08),
                      d_segment(0.7, 0.5, 0.92, 0.5, 0.08), d_circle(0.5, 0.5, 0.07))
    blaster = d_cut(d_union(d_box(0.46, 0.4, 0.3, 0.1, 0.03),                 # body
                            d_box(0.84, 0.4, 0.08, 0.05, 0.015),              # barrel
                            d_poly([(0.24, 0.46), (0.4, 0.46), (0.34, 0.8), (0.18, 0.8)]),   # grip
                            d_box(0.34, 0.26, 0.1, 0.05, 0.02)),              # sight
                    d_ring(0.5, 0.62, 0.09, 0.035), d_box(0.58, 0.4, 0.1, 0.025))        # trigger guard, slot
    missile = d_union(d_poly([(0.84, 0.16), (0.78, 0.36), (0.42, 0.72), (0.28, 0.58), (0.64, 0.22)]),   # body, nose up-right
                      d_poly([(0.36, 0.5), (0.2, 0.5), (0.12, 0.62), (0.3, 0.6)]),     # fins
                      d_poly([(0.5, 0.64), (0.5, 0.8), (0.38, 0.88), (0.4, 0.7)]),
                      d_poly([(0.3, 0.66), (0.36, 0.72), (0.16, 0.92), (0.1, 0.86)]))   # flame
    return {
        "icon_jump": jump,
        "icon_attack_ranger": fist,
        "icon_attack_bulwark": hammer,
        "icon_attack_sabre": claws,
        "icon_attack_volt": bolt,
        "icon_special": special,
        "icon_to_car": car_shape(0.02),
        "icon_to_robot": robot_shape(),
        "icon_swap": swap,
        "icon_giant": giant,
        "icon_giant_special": stomp,
        "icon_swap_attack": swap_attack,
        "icon_handbrake": handbrake,
        "icon_health": heart,
        "crosshair": crosshair,
        "aim_on": reticle,
        "aim_off": blaster,
        "missile": missile,
        # The tutorial's pointers at the controls: down to the left (the stick), down to the
        # right (the buttons) and right (the transform button, the look pad).
        "pointer_down_left": pointer(225),
        "pointer_down_right": pointer(135),
        "pointer_right": pointer(90),
    }


def ring_sprite(size, r, w):
    shape = d_ring(0.5, 0.5, r, w)
    px = 1.0 / size
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            d = shape((i + 0.5) * px, (j + 0.5) * px)
            a = min(1.0, max(0.0, 0.5 - d / px))
            row.append((255, 255, 255, round(a * 255)))
        rows.append(row)
    return rows


def focus_ring(size, radius, line, glow):
    """The keyboard and pad focus outline: a crisp white rounded line with a soft glow on
    both sides, transparent inside, so it frames a button of any colour. The line's centre
    runs `glow + line / 2` pixels inside the edge; sliced with a border of radius + glow."""
    inset = glow + line / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cover = 0.0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4
                    py = y + (sy + 0.5) / 4
                    # Distance from the line's centre (a rounded rectangle inset by `inset`).
                    cx = min(max(px, inset + radius), size - inset - radius)
                    cy = min(max(py, inset + radius), size - inset - radius)
                    d = abs(math.hypot(px - cx, py - cy) - radius)
                    if d <= line / 2:
                        a = 1.0
                    else:
                        t = (d - line / 2) / glow
                        a = 0.45 * max(0.0, 1.0 - t) ** 2
                    cover += a
            row.append((255, 255, 255, round(cover / 16 * 255)))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "resources", "ui")
    os.makedirs(out, exist_ok=True)
    # Panels: 64x64, radius 16 (slice border 16 on every side).
    png(os.path.join(out, "panel_rounded.png"), 64, 64, rounded(64, 64, 16, 2.0, 60))
    # Buttons: 48x48, radius 12, a slightly heavier rim.
    png(os.path.join(out, "button_rounded.png"), 48, 48, rounded(48, 48, 12, 3.0, 80))
    # The focus outline drawn around the button a keyboard or pad has chosen: 64x64, slice
    # border 24 (line radius 12, 4 pixels of line, 8 of glow each side).
    png(os.path.join(out, "focus_ring.png"), 64, 64, focus_ring(64, 12, 4.0, 8.0))
    # A plain disc for knobs and round buttons.
    png(os.path.join(out, "disc.png"), 64, 64, rounded(64, 64, 32, 2.0, 60))
    # The joystick's base: a ring with a faint inside (tinted in the scene).
    png(os.path.join(out, "joystick_ring.png"), 128, 128, ring_sprite(128, 0.45, 0.06))
    for name, shape in icons().items():
        png(os.path.join(out, name + ".png"), 128, 128, icon(128, shape))
    # The transform button's two faces: its own image is the icon, so the disc is baked in.
    for name, shape in (("button_to_car", car_shape(0.02)), ("button_to_robot", robot_shape())):
        png(os.path.join(out, name + ".png"), 128, 128, icon(128, shape, badge=(236, 142, 32)))


if __name__ == "__main__":
    main()
