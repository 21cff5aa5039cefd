#!/usr/bin/env python3
"""Sequences and synthesises the game's two music loops into data/resources/music/
(22050 Hz, 16-bit mono WAV):

    menu_theme.wav      D major, 112 beats a minute, 16 bars (34.3 s): a bright fanfare hook
                        over I-vi-IV-V, then a soaring second half that climbs to the top D
                        and turns back on the dominant into the start.
    gameplay_theme.wav  E minor, 140 beats a minute, 28 bars (48 s): a driving riff over
                        four-on-the-floor drums, a higher chorus, a four-bar breakdown with a
                        snare build, and the riff again an octave up with a counter line.

    tools/make_music.py            write both loops
    tools/make_music.py --check    exit 1 when a committed file differs from what this makes
    tools/make_music.py --stats    print each loop's length, peak, RMS and loop-point step

Each loop is rendered into a circular buffer: a note or an echo that rings past the last
bar lands at the start, so the file's end runs straight into its beginning with no click
when the source loops it. Standard library only; the noise of the drums is seeded, so the
output is the same on every run.
"""

import math
import os
import random
import sys

from wavfile import mono16, write_or_check

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "resources", "music")
TWO_PI = 2.0 * math.pi

NOTE_INDEX = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7,
              "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def hz(name):
    """"F#5" -> 739.99 Hz (A4 = 440)."""
    pitch, octave = name[:-1], int(name[-1])
    midi = 12 * (octave + 1) + NOTE_INDEX[pitch]
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def phrase(text):
    """"A4:1 D5:.5 r:1" -> [(beat, beats, name or None)], one note after another."""
    out, beat = [], 0.0
    for tok in text.split():
        name, length = tok.split(":")
        out.append((beat, float(length), None if name == "r" else name))
        beat += float(length)
    return out, beat


# ---- A loop being rendered: a circular buffer per bus ----


class Loop:
    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.bars = bars
        self.n = int(round(bars * 4 * self.beat * RATE))
        self.dry = [0.0] * self.n    # drums, bass, pads
        self.wet = [0.0] * self.n    # lead and arpeggio: these go through the echo

    def at(self, bar, beat=0.0):
        return int(round(((bar * 4) + beat) * self.beat * RATE))

    def add(self, bus, start, samples):
        n = self.n
        for k, s in enumerate(samples):
            bus[(start + k) % n] += s


def adsr(n, attack, decay, sustain, release):
    """Envelope over n samples; the release runs after the note's length (so the list is
    n + release samples long)."""
    a, d, r = max(1, int(attack * RATE)), max(1, int(decay * RATE)), max(1, int(release * RATE))
    env = []
    for i in range(n):
        if i < a:
            env.append(i / a)
        elif i < a + d:
            env.append(1.0 - (1.0 - sustain) * (i - a) / d)
        else:
            env.append(sustain)
    last = env[-1] if env else 0.0
    env += [last * (1.0 - i / r) ** 2 for i in range(r)]
    return env


def lead(freq, seconds, volume):
    """A warm brass-like lead: two detuned saws and a square an octave down, through a
    one-pole low-pass, with a delayed vibrato."""
    env = adsr(int(seconds * RATE), 0.012, 0.12, 0.7, 0.12)
    out, p1, p2, p3, y = [], 0.0, 0.0, 0.0, 0.0
    for i, e in enumerate(env):
        t = i / RATE
        vib = 1.0 + 0.004 * min(1.0, t / 0.25) * math.sin(TWO_PI * 5.5 * t)
        f = freq * vib
        p1 = (p1 + f * 1.003 / RATE) % 1.0
        p2 = (p2 + f * 0.997 / RATE) % 1.0
        p3 = (p3 + f * 0.5 / RATE) % 1.0
        x = (2.0 * p1 - 1.0) + (2.0 * p2 - 1.0) + 0.5 * (1.0 if p3 < 0.5 else -1.0)
        y += (0.18 + 0.25 * e) * (x - y)  # brighter at the attack
        out.append(y * e * volume)
    return out


def pluck(freq, seconds, volume):
    """An arpeggio pluck: a triangle with a fast decay."""
    n = int(seconds * RATE)
    out, p = [], 0.0
    for i in range(n + int(0.05 * RATE)):
        p = (p + freq / RATE) % 1.0
        tri = 4.0 * abs(p - 0.5) - 1.0
        e = math.exp(-9.0 * i / RATE) * min(1.0, i / 40.0)
        out.append(tri * e * volume)
    return out


def bass(freq, seconds, volume):
    """A round synth bass: a saw through a low-pass that closes after the attack, and a sine
    under it."""
    env = adsr(int(seconds * RATE), 0.005, 0.08, 0.75, 0.04)
    out, p, y = [], 0.0, 0.0
    for i, e in enumerate(env):
        p = (p + freq / RATE) % 1.0
        cut = 0.05 + 0.25 * math.exp(-30.0 * i / RATE)
        y += cut * ((2.0 * p - 1.0) - y)
        out.append((0.8 * y + 0.6 * math.sin(TWO_PI * p)) * e * volume)
    return out


def pad(freqs, seconds, volume):
    """A soft chord: detuned triangles per chord tone, slow attack and release."""
    env = adsr(int(seconds * RATE), 0.35, 0.3, 0.8, 0.6)
    phases = [0.0] * (2 * len(freqs))
    steps = []
    for f in freqs:
        steps += [f * 1.004 / RATE, f * 0.996 / RATE]
    out = []
    for e in env:
        v = 0.0
        for k, st in enumerate(steps):
            phases[k] = (phases[k] + st) % 1.0
            v += 2.0 * abs(2.0 * phases[k] - 1.0) - 1.0
        out.append(v * e * volume / len(steps))
    return out


def kick(volume):
    n = int(0.32 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TWO_PI * (48.0 + 110.0 * math.exp(-t * 28.0)) / RATE
        out.append(math.sin(ph) * math.exp(-t * 11.0) * min(1.0, i / 20.0) * volume)
    return out


def snare(rng, volume):
    n = int(0.22 * RATE)
    out, y = [], 0.0
    for i in range(n):
        t = i / RATE
        x = rng.uniform(-1.0, 1.0)
        y += 0.55 * (x - y)
        body = math.sin(TWO_PI * 185.0 * t) * math.exp(-t * 30.0)
        out.append((0.75 * y * math.exp(-t * 16.0) + 0.5 * body) * min(1.0, i / 30.0) * volume)
    return out


def hat(rng, volume, seconds=0.05):
    n = int(seconds * RATE)
    out, y = [], 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        y += 0.35 * (x - y)
        out.append((x - y) * math.exp(-i / RATE / seconds * 3.0) * min(1.0, i / 30.0) * volume)  # high-passed
    return out


def crash(rng, volume):
    n = int(1.6 * RATE)
    out, y = [], 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        y += 0.5 * (x - y)
        out.append((x - 0.6 * y) * math.exp(-i / RATE * 2.6) * min(1.0, i / 60.0) * volume)
    return out


def riser(rng, seconds, volume):
    """Noise swelling into the next section: a low-pass opening as it grows."""
    n = int(seconds * RATE)
    out, y = [], 0.0
    for i in range(n):
        w = i / n
        x = rng.uniform(-1.0, 1.0)
        y += (0.02 + 0.5 * w * w) * (x - y)
        out.append(y * w * w * volume)
    return out


# ---- Effects on a whole circular bus ----


def circular_echo(x, delay, feedback, mix):
    """A feedback delay that wraps: run twice, so the echoes of the last bars ring into the
    first ones as they will when the file loops."""
    n, d = len(x), delay
    y = [0.0] * n
    for _ in range(2):
        for i in range(n):
            y[i] = x[i] + feedback * y[i - d]  # i - d < 0 reads the wrapped end
    return [a + mix * (b - a) for a, b in zip(x, y)]


def circular_room(x, mix):
    """A small room: three damped combs in parallel, wrapped like the echo."""
    n = len(x)
    wet = [0.0] * n
    for delay, fb in ((int(0.0297 * RATE), 0.72), (int(0.0371 * RATE), 0.7), (int(0.0411 * RATE), 0.68)):
        y = [0.0] * n
        damp = 0.0
        for _ in range(2):
            for i in range(n):
                damp += 0.45 * (y[i - delay] - damp)
                y[i] = x[i] + fb * damp
        for i in range(n):
            wet[i] += y[i] - x[i]
    return [a + mix * b / 3.0 for a, b in zip(x, wet)]


def chord_tones(root, quality, octave=3):
    base = hz(root + str(octave))
    third = 3 if quality == "m" else 4
    return [base, base * 2 ** (third / 12.0), base * 2 ** (7 / 12.0), base * 2.0]


def place_phrase(song, bus, bar, text, voice, volume, octave_up=False):
    notes, _ = phrase(text)
    for beat, length, name in notes:
        if name is None:
            continue
        f = hz(name) * (2.0 if octave_up else 1.0)
        song.add(bus, song.at(bar, beat), voice(f, length * song.beat * 0.94, volume))


# ---- The menu theme ----

MENU_CHORDS = [("D", ""), ("B", "m"), ("G", ""), ("A", ""), ("D", ""), ("B", "m"), ("G", ""), ("A", ""),
               ("G", ""), ("A", ""), ("F#", "m"), ("B", "m"), ("G", ""), ("A", ""), ("D", ""), ("A", "")]

MENU_MELODY = [
    # The hook: a rising fanfare and an answer falling to the sixth.
    "A4:1 D5:.5 E5:.5 F#5:1.5 A5:.5", "F#5:1 E5:.5 D5:.5 B4:2",
    "B4:.5 D5:.5 G5:1 F#5:.5 E5:.5 D5:1", "E5:1.5 C#5:.5 A4:2",
    "A4:1 D5:.5 E5:.5 F#5:1.5 A5:.5", "B5:1 A5:.5 F#5:.5 D5:2",
    "G5:.5 F#5:.5 E5:.5 D5:.5 E5:1 G5:1", "A5:3 r:1",
    # The second half climbs to the top D and falls back to the pick-up of the hook.
    "B5:1.5 A5:.5 G5:1 D5:1", "C#5:1 E5:1 A5:1.5 G5:.5",
    "F#5:1.5 E5:.5 C#5:1 A4:1", "B4:1 D5:1 F#5:2",
    "G5:1 B5:1 A5:.5 G5:.5 F#5:1", "E5:1 F#5:.5 G5:.5 A5:2",
    "F#5:1 A5:1 D6:2", "C#6:1 A5:1 E5:1 C#5:1",
]


def menu_theme():
    song = Loop(112, 16)
    rng = random.Random(71)
    beat = song.beat
    for bar, (root, q) in enumerate(MENU_CHORDS):
        tones = chord_tones(root, q)
        song.add(song.dry, song.at(bar), pad(tones[:3] + [tones[0] * 2], 4 * beat * 0.97, 0.16))
        low = hz(root + "2")
        if bar < 4:  # the opening: roots and fifths on the beats
            for b in range(4):
                f = low if b % 2 == 0 else low * 1.5
                song.add(song.dry, song.at(bar, b), bass(f, beat * 0.8, 0.32))
        else:  # then driving eighths that jump the octave on the off-beat of two and four
            for e in range(8):
                f = low * (2.0 if e in (3, 7) else 1.0)
                song.add(song.dry, song.at(bar, e * 0.5), bass(f, beat * 0.42, 0.3))
        if bar >= 4:  # a sixteenth arpeggio sparkles over the chords after the opening
            arp = [tones[0] * 2, tones[1] * 2, tones[2] * 2, tones[3] * 2, tones[2] * 2, tones[1] * 2]
            for s in range(16):
                song.add(song.wet, song.at(bar, s * 0.25), pluck(arp[s % len(arp)], beat * 0.22,
                                                                  0.07 if s % 4 else 0.1))
        # Drums: light in the opening, a full beat after it.
        for b in range(4):
            if b in (0, 2):
                song.add(song.dry, song.at(bar, b), kick(0.8))
            if bar >= 4 and b in (1, 3):
                song.add(song.dry, song.at(bar, b), snare(rng, 0.45))
            for h in range(2):
                song.add(song.dry, song.at(bar, b + h * 0.5), hat(rng, 0.12 if h else 0.16))
        if bar >= 4:
            song.add(song.dry, song.at(bar, 2.5), kick(0.55))
        place_phrase(song, song.wet, bar, MENU_MELODY[bar], lead, 0.19)
    song.add(song.dry, song.at(0), crash(rng, 0.22))
    song.add(song.dry, song.at(8), crash(rng, 0.26))
    for s in range(4):  # a snare fill into the loop's start
        song.add(song.dry, song.at(15, 3 + s * 0.25), snare(rng, 0.25 + 0.07 * s))
    song.add(song.dry, song.at(7), riser(rng, 4 * beat, 0.1))
    return finish(song, echo_beats=0.75)


# ---- The gameplay theme ----

PLAY_CHORDS = ([("E", "m"), ("E", "m"), ("C", ""), ("D", ""), ("E", "m"), ("E", "m"), ("C", ""), ("B", "")] +
               [("A", "m"), ("C", ""), ("G", ""), ("D", ""), ("A", "m"), ("C", ""), ("B", ""), ("B", "")] +
               [("E", "m"), ("C", ""), ("A", "m"), ("B", "")] +
               [("E", "m"), ("E", "m"), ("C", ""), ("D", ""), ("E", "m"), ("E", "m"), ("C", ""), ("B", "")])

RIFF = ["E5:.75 E5:.25 G5:.5 E5:.5 B5:1 A5:.5 G5:.5", "F#5:.75 G5:.25 F#5:.5 E5:.5 D5:1 E5:1",
        "E5:.5 G5:.5 C6:1 B5:.5 A5:.5 G5:1", "F#5:.5 A5:.5 D6:1 C6:.5 B5:.5 A5:1",
        "E5:.75 E5:.25 G5:.5 E5:.5 B5:1 A5:.5 G5:.5", "F#5:.75 G5:.25 F#5:.5 E5:.5 D5:1 E5:1",
        "G5:.5 A5:.5 B5:1 C6:.5 B5:.5 A5:1", "B5:1.5 A5:.25 G5:.25 F#5:1 D#5:1"]
CHORUS = ["A5:1.5 C6:.5 B5:1 A5:1", "G5:1.5 E5:.5 G5:1 C6:1", "B5:1.5 D6:.5 B5:1 G5:1", "A5:2 F#5:1 D5:1",
          "E5:1 A5:1 C6:1 E6:1", "D6:1.5 C6:.5 B5:1 G5:1", "F#5:1 B5:1 D#6:2", "B5:2 F#5:1 D#5:1"]
# Under the last riff: a lower line in long notes.
COUNTER = ["B4:2 G4:2", "A4:2 B4:2", "C5:2 E5:2", "D5:2 F#5:2", "G5:2 E5:2", "F#5:2 B4:2", "C5:2 E5:2",
           "D#5:2 F#5:2"]


def gameplay_theme():
    song = Loop(140, 28)
    rng = random.Random(72)
    beat = song.beat
    for bar, (root, q) in enumerate(PLAY_CHORDS):
        section = "A" if bar < 8 else "B" if bar < 16 else "C" if bar < 20 else "D"
        tones = chord_tones(root, q)
        song.add(song.dry, song.at(bar), pad(tones, 4 * beat * 0.97, 0.2 if section == "C" else 0.12))
        low = hz(root + ("2" if root in "CDEF" or root.startswith("F#") else "1"))
        if section == "C":
            song.add(song.dry, song.at(bar), bass(low, 4 * beat * 0.95, 0.3))
        else:
            for e in range(8):  # driving eighths, the octave on the last off-beat
                f = low * (2.0 if e == 7 else 1.0)
                song.add(song.dry, song.at(bar, e * 0.5), bass(f, beat * 0.4, 0.34 if e % 2 == 0 else 0.27))
        # Drums
        if section in ("A", "D"):
            for b in range(4):
                song.add(song.dry, song.at(bar, b), kick(0.85))
        elif section == "B":
            for b in (0, 1.5, 2, 3.5):
                song.add(song.dry, song.at(bar, b), kick(0.85))
        else:
            song.add(song.dry, song.at(bar), kick(0.7))
        if section != "C":
            for b in (1, 3):
                song.add(song.dry, song.at(bar, b), snare(rng, 0.5))
        for s in range(16):
            accent = s % 4 == 2
            if section != "C" or s % 2 == 0:
                song.add(song.dry, song.at(bar, s * 0.25), hat(rng, 0.14 if accent else 0.07))
        if section == "C":  # arpeggio over the breakdown
            arp = [tones[0] * 2, tones[2] * 2, tones[3] * 2, tones[1] * 4]
            for s in range(8):
                song.add(song.wet, song.at(bar, s * 0.5), pluck(arp[s % 4], beat * 0.45, 0.11))
        if section == "A":
            place_phrase(song, song.wet, bar, RIFF[bar], lead, 0.17)
        elif section == "B":
            place_phrase(song, song.wet, bar, CHORUS[bar - 8], lead, 0.17)
        elif section == "D":
            place_phrase(song, song.wet, bar, RIFF[bar - 20], lead, 0.15)
            place_phrase(song, song.wet, bar, COUNTER[bar - 20], lead, 0.08)
    for s in range(16):  # the build at the end of the breakdown
        song.add(song.dry, song.at(19, s * 0.25), snare(rng, 0.12 + 0.025 * s))
    song.add(song.dry, song.at(18), riser(rng, 8 * beat, 0.16))
    for bar in (0, 8, 20):
        song.add(song.dry, song.at(bar), crash(rng, 0.24))
    return finish(song, echo_beats=0.75)


def finish(song, echo_beats):
    wet = circular_echo(song.wet, int(round(echo_beats * song.beat * RATE)), 0.32, 0.35)
    mix = [a + b for a, b in zip(song.dry, wet)]
    return circular_room(mix, 0.25)


MUSIC = {"menu_theme": menu_theme, "gameplay_theme": gameplay_theme}


def normalise(samples):
    """Peak at 0.89 of full scale: loud, never clipped."""
    peak = max(1e-9, max(abs(s) for s in samples))
    return [s * 0.89 / peak for s in samples]


def stats(name, samples):
    n = len(samples)
    peak = max(abs(s) for s in samples)
    rms = math.sqrt(sum(s * s for s in samples) / n)
    steps = [abs(samples[i] - samples[i - 1]) for i in range(1, n)]
    seam = abs(samples[0] - samples[-1])
    print("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS, loop step %.4f (mean step %.4f, largest %.4f)" % (
        name, n / RATE, 20 * math.log10(peak), 20 * math.log10(rms), seam, sum(steps) / len(steps), max(steps)))


def main():
    args = sys.argv[1:]

    def made():
        for name, make in MUSIC.items():
            samples = normalise(make())
            if "--stats" in args:
                stats(name, samples)
            yield name, mono16(samples, RATE)

    return write_or_check("make_music", OUT, made(), "loops", "--check" in args)


if __name__ == "__main__":
    sys.exit(main())
