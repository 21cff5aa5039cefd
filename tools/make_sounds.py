#!/usr/bin/env python3
"""Synthesises the game's sound effects into data/resources/sounds/ (16-bit mono WAV).

    tools/make_sounds.py            write every sound
    tools/make_sounds.py --check    exit 1 when a committed file differs from what this makes

Standard library only; every noise source is seeded, so the output is the same each run.
"""

import math
import os
import random
import sys

from wavfile import mono16, write_or_check

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "resources", "sounds")


def seconds(n):
    return int(n * RATE)


def env_decay(i, n, power=2.0):
    return (1.0 - i / n) ** power


def tone(freq, i):
    return math.sin(2.0 * math.pi * freq * i / RATE)


def noise(rng):
    return rng.uniform(-1.0, 1.0)


def lowpass(samples, alpha):
    out, y = [], 0.0
    for s in samples:
        y += alpha * (s - y)
        out.append(y)
    return out


def click():
    n = seconds(0.05)
    return [tone(1800, i) * env_decay(i, n, 4) * 0.6 for i in range(n)]


def tick():
    n = seconds(0.08)
    return [(tone(1200, i) + 0.5 * tone(2400, i)) * env_decay(i, n, 6) * 0.5 for i in range(n)]


def type_blip():
    n = seconds(0.04)
    return [(1.0 if tone(900, i) > 0 else -1.0) * env_decay(i, n, 2) * 0.25 for i in range(n)]


def footstep():
    rng = random.Random(11)
    n = seconds(0.12)
    thump = [tone(70 - 30 * i / n, i) * env_decay(i, n, 3) for i in range(n)]
    grit = lowpass([noise(rng) * env_decay(i, n, 5) for i in range(n)], 0.3)
    return [0.7 * a + 0.4 * b for a, b in zip(thump, grit)]


def swing():
    rng = random.Random(12)
    n = seconds(0.3)
    out, y = [], 0.0
    for i in range(n):
        # The filter opens and closes: a rising then falling whoosh.
        a = 0.05 + 0.35 * math.sin(math.pi * i / n)
        y += a * (noise(rng) - y)
        out.append(y * math.sin(math.pi * i / n) * 1.4)
    return out


def punch_hit():
    rng = random.Random(13)
    n = seconds(0.2)
    body = [tone(110 * (1 - 0.5 * i / n), i) * env_decay(i, n, 3) for i in range(n)]
    crack = [noise(rng) * env_decay(i, n, 12) for i in range(n)]
    return [0.7 * a + 0.5 * b for a, b in zip(body, crack)]


def gunshot():
    rng = random.Random(14)
    n = seconds(0.25)
    burst = lowpass([noise(rng) * env_decay(i, n, 5) for i in range(n)], 0.5)
    boom = [tone(60, i) * env_decay(i, n, 4) for i in range(n)]
    return [0.9 * a + 0.4 * b for a, b in zip(burst, boom)]


def explosion():
    rng = random.Random(15)
    n = seconds(0.9)
    rumble = lowpass([noise(rng) for _ in range(n)], 0.08)
    return [r * 3.0 * env_decay(i, n, 2) for i, r in enumerate(rumble)]


def tornado_loop():
    rng = random.Random(16)
    n = seconds(2.0)
    out, y = [], 0.0
    for i in range(n):
        # Whole cycles of the gust so the loop point is seamless.
        gust = 0.6 + 0.4 * math.sin(2.0 * math.pi * 2 * i / n)
        y += (0.04 + 0.06 * gust) * (noise(rng) - y)
        out.append(y * 2.2 * gust)
    fade = seconds(0.02)
    for i in range(fade):  # cross-fade the ends
        w = i / fade
        out[i] = out[i] * w + out[n - fade + i] * (1 - w)
    return out[: n - fade]


def transform():
    rng = random.Random(17)
    n = seconds(1.2)
    out = []
    for i in range(n):
        t = i / n
        sweep = tone(200 + 600 * t, i) * 0.3
        servo = (1.0 if tone(40 + 80 * t, i) > 0 else -1.0) * 0.12
        clank = noise(rng) * 0.6 * max(0.0, 1.0 - ((i % seconds(0.3)) / seconds(0.03)))
        out.append((sweep + servo + clank) * (1.0 - t * 0.5))
    return out


def notes(seq, note_len, shape=3):
    out = []
    n = seconds(note_len)
    for f in seq:
        for i in range(n):
            out.append((tone(f, i) + 0.3 * tone(2 * f, i)) * env_decay(i, n, shape) * 0.5 if f else 0.0)
    return out


def music_loop():
    # Four bars at 120 beats per minute: bass on the beats, a square-wave riff on eighths.
    beat = seconds(0.5)
    bars = [(110.0, [440, 523, 659, 523]), (87.31, [349, 440, 523, 440]),
            (98.0, [392, 494, 587, 494]), (82.41, [330, 415, 494, 415])]
    out = []
    for root, riff in bars:
        for b in range(4):
            for i in range(beat):
                bass = tone(root, i) * env_decay(i, beat, 1.5) * 0.45
                f = riff[(b * 2 + (i * 2) // beat) % 4]
                j = i % (beat // 2)
                lead = (1.0 if tone(f, i) > 0 else -1.0) * env_decay(j, beat // 2, 2) * 0.12
                out.append(bass + lead)
    return out


SOUNDS = {
    "click": click,
    "tick": tick,
    "type_blip": type_blip,
    "footstep": footstep,
    "swing": swing,
    "punch_hit": punch_hit,
    "gunshot": gunshot,
    "explosion": explosion,
    "tornado_loop": tornado_loop,
    "transform": transform,
    "music_loop": music_loop,
}


def wav_bytes(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 / peak if peak > 0.9 else 1.0
    return mono16([s * scale for s in samples], RATE)


def main():
    made = ((name, wav_bytes(make())) for name, make in SOUNDS.items())
    return write_or_check("make_sounds", OUT, made, "sounds", "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
