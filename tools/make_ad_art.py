#!/usr/bin/env python3
"""Makes the ad layer's artwork (data/resources/ads/*.png): the toast plate, the notice
panels and close buttons of each channel, the placeholder ad pictures and the test screen's
buttons. Standard library only; the output is committed. Run: python3 tools/make_ad_art.py"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "resources", "ads")


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a), 0..255."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            r, g, b, a = pixel(x, y)
            rows += bytes((clamp(r), clamp(g), clamp(b), clamp(a)))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def rounded_cover(x, y, w, h, radius):
    """Coverage 0..1 of pixel (x, y) by a rounded rectangle filling w x h."""
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, radius), w - radius)
    cy = min(max(py, radius), h - radius)
    d = math.hypot(px - cx, py - cy)
    return max(0.0, min(1.0, radius - d + 0.5))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def toast_plate():
    w = h = 64
    write_png(os.path.join(OUT, "toast_plate.png"), w, h,
              lambda x, y: (24, 26, 32, 215 * rounded_cover(x, y, w, h, 24)))


# Each channel's notice look: backdrop top and bottom colours, header band, text colour on it.
CHANNELS = {
    "HUAWEI": ((236, 240, 246), (212, 220, 232), (200, 40, 48)),
    "XIAOMI": ((250, 244, 236), (240, 226, 210), (244, 110, 20)),
    "VIVO": ((232, 240, 255), (206, 220, 250), (40, 90, 220)),
    "OPPO": ((232, 248, 240), (204, 236, 220), (20, 150, 90)),
    "P_4399": ((44, 48, 70), (26, 28, 44), (250, 190, 40)),
}


def panel(name, top, bottom, band):
    w, h = 640, 820
    r = 36

    def px(x, y):
        c = rounded_cover(x, y, w, h, r)
        if c <= 0:
            return (0, 0, 0, 0)
        col = mix(top, bottom, y / h)
        if y < 96:  # header band with a soft lower edge
            col = mix(band, col, max(0.0, (y - 90) / 6.0))
        # A thin frame line inside the border.
        inner = rounded_cover(x - 6, y - 6, w - 12, h - 12, r - 6)
        if 0 < inner < 1 or (inner == 0 and c == 1):
            col = mix(col, band, 0.6)
        return col + (255 * c,)

    write_png(os.path.join(OUT, "panel_%s.png" % name.lower()), w, h, px)


def close_button(name, band):
    s = 72

    def px(x, y):
        cx = cy = s / 2
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        disc = max(0.0, min(1.0, s / 2 - 2 - d + 0.5))
        if disc <= 0:
            return (0, 0, 0, 0)
        # The cross: distance to the two diagonals, inside a radius.
        u, v = x + 0.5 - cx, y + 0.5 - cy
        dd = min(abs(u - v), abs(u + v)) / math.sqrt(2)
        cross = max(0.0, min(1.0, 4.0 - dd)) if d < s * 0.26 else 0.0
        col = mix(band, (255, 255, 255), cross)
        return col + (255 * disc,)

    write_png(os.path.join(OUT, "close_%s.png" % name.lower()), s, s, px)


PLACEHOLDERS = [
    ((40, 120, 220), (120, 200, 255), "stripes"),
    ((230, 90, 60), (255, 190, 90), "circles"),
    ((60, 170, 110), (190, 240, 150), "checks"),
    ((140, 70, 200), (240, 150, 230), "waves"),
]


def placeholder(i, a, b, pattern):
    w, h = 480, 270

    def px(x, y):
        t = 0.0
        if pattern == "stripes":
            t = 1.0 if ((x + y) // 24) % 2 else 0.0
        elif pattern == "circles":
            d = math.hypot(x - w * 0.7, y - h * 0.45)
            t = 1.0 if int(d // 22) % 2 else 0.0
        elif pattern == "checks":
            t = 1.0 if ((x // 30) + (y // 30)) % 2 else 0.0
        else:
            t = 1.0 if (y + 18 * math.sin(x / 26.0)) // 27 % 2 else 0.0
        col = mix(a, b, 0.35 + 0.65 * t * (1 - y / h * 0.4))
        # A white "AD" corner tag.
        if x > w - 74 and y < 40:
            col = mix(col, (255, 255, 255), 0.85)
        edge = 1.0 if x < 4 or y < 4 or x >= w - 4 or y >= h - 4 else 0.0
        col = mix(col, (255, 255, 255), edge * 0.9)
        return col + (255,)

    write_png(os.path.join(OUT, "placeholder_%d.png" % i), w, h, px)


def button():
    w, h = 96, 48
    write_png(os.path.join(OUT, "button.png"), w, h,
              lambda x, y: mix((250, 250, 252), (214, 220, 230), y / h) + (255 * rounded_cover(x, y, w, h, 16),))


def main():
    os.makedirs(OUT, exist_ok=True)
    toast_plate()
    for name, (top, bottom, band) in CHANNELS.items():
        panel(name, top, bottom, band)
        close_button(name, band)
    for i, (a, b, p) in enumerate(PLACEHOLDERS):
        placeholder(i, a, b, p)
    button()


if __name__ == "__main__":
    main()
