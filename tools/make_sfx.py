#!/usr/bin/env python3
"""Synthesises the gameplay sounds of titanshift into data/resources/sfx/.

Standard library only; the output is deterministic, so running it again gives the same
files (they are committed). Usage: python3 tools/make_sfx.py [output folder]
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.5, shape="sine", attack=0.01, release=0.08, slide=0.0):
    """One note with a short attack and release; `slide` bends the pitch (Hz per second)."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq + slide * t
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.6
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase) + 0.25 * math.sin(2 * phase)
        env = 1.0
        if t < attack:
            env = t / attack
        if t > seconds - release:
            env *= max(0.0, (seconds - t) / release)
        out.append(v * env * volume)
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples))


def level_complete():
    # A rising major arpeggio ending on a held chord.
    notes = [523.25, 659.25, 783.99]
    seq = []
    for f in notes:
        seq += tone(f, 0.14, 0.45, "triangle")
    chord = mix(tone(1046.5, 0.7, 0.3, "triangle", release=0.4), tone(783.99, 0.7, 0.25, release=0.4),
                tone(659.25, 0.7, 0.2, release=0.4))
    return seq + chord


def level_failed():
    # Three falling notes and a low, sliding buzz.
    seq = []
    for f in (392.0, 349.23, 311.13):
        seq += tone(f, 0.22, 0.4, "square", release=0.1)
    seq += tone(261.63, 0.8, 0.4, "square", release=0.5, slide=-90.0)
    return seq


def countdown_tick():
    # One second: a short high click on the beat, the rest silent (the source loops it).
    click = mix(tone(1760.0, 0.05, 0.5, attack=0.002, release=0.04), tone(880.0, 0.06, 0.3, attack=0.002, release=0.05))
    return click + silence(1.0 - len(click) / RATE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "resources", "sfx")
    os.makedirs(out, exist_ok=True)
    for name, make in (("level_complete", level_complete), ("level_failed", level_failed),
                       ("countdown_tick", countdown_tick)):
        write(os.path.join(out, name + ".wav"), make())
        print("wrote", os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
