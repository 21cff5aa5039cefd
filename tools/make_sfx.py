#!/usr/bin/env python3
"""Synthesises the gameplay sounds of titanshift into data/resources/sfx/: the level's
jingles, the heroes' change sounds and the combat sounds (blows, shot, swing, the enemy's
hurt and death, the special's blast, footsteps, the health pickup), the shooters' rifle
and heavy gun, a bullet's hit, an enemy's arrival, the hero's blaster, the tornado's wind
(a seamless loop) and throw, the giant's footsteps, the swap to the next hero, the coins of
a reward, and the click of the level intro's typing.

Standard library only; the output is deterministic, so running it again gives the same
files (they are committed). Usage: python3 tools/make_sfx.py [output folder]
"""
import math
import os
import random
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


def noise_burst(seconds, volume, rng, decay=30.0, tone_hz=0.0):
    """A metallic clank: a decaying noise burst, optionally ringing at tone_hz."""
    n = int(seconds * RATE)
    out = []
    prev = 0.0
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t)
        v = rng.uniform(-1.0, 1.0)
        prev = 0.6 * prev + 0.4 * v  # a little darker than white noise
        ring = math.sin(2 * math.pi * tone_hz * t) if tone_hz else 0.0
        out.append((0.7 * prev + 0.5 * ring) * env * volume)
    return out


def at(seconds, samples):
    return silence(seconds) + samples


def change(pitch, weight, seed):
    """A mechanical fold, about 2.5 s: rising servo whines, clanks as parts lock, a bass
    hit at the end. `pitch` scales the servos (light heroes high), `weight` the metal."""
    rng = random.Random(seed)
    parts = []
    # Three servo runs, each a buzzy whine sliding up, with a slight wobble.
    for start, length, f0 in ((0.05, 0.55, 300.0), (0.6, 0.6, 380.0), (1.25, 0.75, 340.0)):
        n = int(length * RATE)
        out = []
        phase = 0.0
        for i in range(n):
            t = i / RATE
            f = pitch * (f0 + 420.0 * t / length) * (1 + 0.01 * math.sin(2 * math.pi * 23 * t))
            phase += 2 * math.pi * f / RATE
            v = 0.6 * (2 / math.pi * math.asin(math.sin(phase))) + 0.25 * (1.0 if math.sin(3 * phase) > 0 else -1.0)
            env = min(1.0, t / 0.04) * min(1.0, (length - t) / 0.08)
            out.append(v * env * 0.16)
        parts.append(at(start, out))
    # Clanks as parts lock into place.
    for start in (0.55, 0.9, 1.2, 1.6, 1.85, 2.05):
        hz = rng.uniform(600, 1400) / weight
        parts.append(at(start + rng.uniform(-0.02, 0.02), noise_burst(0.18, 0.5, rng, 26.0 / weight, hz)))
    # The bass hit when the new form settles: a falling sine thump and a last clank.
    n = int(0.45 * RATE)
    hit = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = (90.0 - 50.0 * t / 0.45) / weight
        phase += 2 * math.pi * f / RATE
        hit.append(math.sin(phase) * math.exp(-6.0 * t) * 0.9)
    parts.append(at(2.05, hit))
    parts.append(at(2.05, noise_burst(0.3, 0.45, rng, 14.0, 220.0 / weight)))
    return mix(*parts)[:int(2.5 * RATE)]


# --------------------------------------------------------------------------- combat
def env_exp(seconds, decay, attack=0.002):
    n = int(seconds * RATE)
    return [min(1.0, (i / RATE) / attack) * math.exp(-decay * i / RATE) for i in range(n)]


def thump(seconds, f0, f1, decay, volume=1.0):
    """A falling sine: the body of a blow."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = f1 + (f0 - f1) * math.exp(-t * 18.0)
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * math.exp(-decay * t) * min(1.0, t / 0.002) * volume)
    return out


def noise(seconds, rng, decay, volume=1.0, dark=0.5, attack=0.001):
    """Filtered noise with an exponential decay; `dark` 0 is white, near 1 a rumble."""
    n = int(seconds * RATE)
    out = []
    prev = 0.0
    for i in range(n):
        t = i / RATE
        prev = dark * prev + (1 - dark) * rng.uniform(-1.0, 1.0)
        out.append(prev * math.exp(-decay * t) * min(1.0, t / attack) * volume)
    return out


def ring(seconds, freqs, decay, volume=1.0):
    """Inharmonic partials ringing down: struck metal."""
    n = int(seconds * RATE)
    return [sum(math.sin(2 * math.pi * f * i / RATE) * math.exp(-decay * (1 + k * 0.6) * i / RATE)
                for k, f in enumerate(freqs)) * volume / len(freqs) for i in range(n)]


def sweep_noise(seconds, rng, lo, hi, volume=1.0):
    """A whoosh: noise through a one-pole low-pass opening from lo to hi Hz and back, under
    a rise-and-fall envelope."""
    n = int(seconds * RATE)
    out = []
    prev = 0.0
    for i in range(n):
        w = i / n
        shape = math.sin(math.pi * w) ** 2
        f = lo + (hi - lo) * shape
        a = 1 - math.exp(-2 * math.pi * f / RATE)
        prev += a * (rng.uniform(-1.0, 1.0) - prev)
        out.append(prev * shape * volume)
    return out


def hit_punch():
    rng = random.Random(21)
    return mix(thump(0.22, 190.0, 70.0, 22.0), noise(0.06, rng, 70.0, 0.7, 0.3))


def hit_kick():
    rng = random.Random(22)
    return mix(thump(0.3, 130.0, 48.0, 14.0), noise(0.09, rng, 45.0, 0.6, 0.6), noise(0.02, rng, 150.0, 0.4, 0.1))


def hit_sword():
    rng = random.Random(23)
    return mix(noise(0.05, rng, 90.0, 0.8, 0.05), ring(0.45, (1730.0, 2560.0, 3910.0, 5230.0), 9.0, 0.9),
               thump(0.12, 240.0, 120.0, 30.0, 0.4))


def gun_shot():
    rng = random.Random(24)
    return mix(noise(0.3, rng, 22.0, 1.0, 0.35), thump(0.3, 160.0, 55.0, 13.0, 0.9), noise(0.015, rng, 300.0, 0.6, 0.0))


def swing():
    rng = random.Random(25)
    return sweep_noise(0.24, rng, 300.0, 3800.0, 0.9)


def enemy_hit():
    rng = random.Random(26)
    buzz = tone(180.0, 0.16, 0.25, "square", attack=0.002, release=0.1, slide=-500.0)
    return mix(thump(0.2, 150.0, 60.0, 20.0, 0.8), ring(0.28, (610.0, 947.0, 1420.0), 14.0, 0.6),
               noise(0.08, rng, 50.0, 0.6, 0.4), buzz)


def enemy_dead():
    rng = random.Random(27)
    whine = tone(620.0, 0.8, 0.3, "square", attack=0.005, release=0.4, slide=-680.0)
    parts = [whine, thump(0.5, 110.0, 40.0, 7.0, 0.9), noise(0.25, rng, 16.0, 0.5, 0.5)]
    for start in (0.18, 0.33, 0.5):  # parts falling off
        parts.append(at(start, mix(noise(0.12, rng, 40.0, 0.5, 0.3), ring(0.2, (rng.uniform(700, 1300),), 18.0, 0.4))))
    parts.append(at(0.62, mix(thump(0.3, 90.0, 35.0, 10.0, 1.0), noise(0.3, rng, 14.0, 0.6, 0.7))))
    return mix(*parts)[:int(0.95 * RATE)]


def special_blast():
    rng = random.Random(28)
    return mix(noise(0.03, rng, 120.0, 0.9, 0.0), thump(1.5, 95.0, 28.0, 2.6, 1.0),
               noise(1.5, rng, 2.8, 0.8, 0.92), at(0.04, noise(0.6, rng, 7.0, 0.4, 0.6)),
               at(0.02, ring(0.8, (220.0, 331.0, 497.0), 5.0, 0.3)))


def footstep(seed, pitch):
    rng = random.Random(seed)
    return mix(thump(0.14, 120.0 * pitch, 55.0 * pitch, 32.0, 0.8), noise(0.05, rng, 80.0, 0.45, 0.55),
               ring(0.1, (900.0 * pitch, 1370.0 * pitch), 45.0, 0.25))


def pickup_health():
    seq = []
    for f in (659.25, 783.99, 987.77):
        seq += tone(f, 0.07, 0.4, "triangle", attack=0.003, release=0.03)
    chord = mix(tone(1318.5, 0.3, 0.35, "triangle", attack=0.003, release=0.25),
                tone(1975.5, 0.3, 0.15, attack=0.003, release=0.25))
    return seq + chord


def rifle_shot():
    # A sharp crack, a short bright body and a little echo off the street.
    rng = random.Random(51)
    crack = noise(0.012, rng, 260.0, 1.0, 0.0)
    body = mix(noise(0.18, rng, 30.0, 0.8, 0.2), thump(0.16, 420.0, 140.0, 26.0, 0.6))
    echo = at(0.09, noise(0.2, rng, 22.0, 0.22, 0.55))
    return mix(crack, body, echo)[:int(0.34 * RATE)]


def heavy_shot():
    # The heavy gun: a deep boom, a punchy low thump and the breech's clank.
    rng = random.Random(52)
    boom = mix(thump(0.45, 110.0, 38.0, 8.5, 1.0), noise(0.35, rng, 12.0, 0.85, 0.7),
               noise(0.02, rng, 180.0, 0.7, 0.05))
    clank = at(0.07, mix(ring(0.16, (820.0, 1310.0, 2050.0), 24.0, 0.5), noise(0.04, rng, 90.0, 0.3, 0.2)))
    return mix(boom, clank)[:int(0.5 * RATE)]


def bullet_hit():
    # A bullet striking: a short tick and thud, and a thin ricochet ping sliding down.
    rng = random.Random(53)
    n = int(0.22 * RATE)
    ping = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (3200.0 - 5200.0 * t) / RATE
        ping.append(math.sin(phase) * math.exp(-14.0 * t) * min(1.0, t / 0.004) * 0.35)
    return mix(noise(0.03, rng, 120.0, 0.9, 0.15), thump(0.09, 260.0, 120.0, 40.0, 0.6), at(0.01, ping))


def enemy_spawn():
    # An enemy beamed in: a rising shimmer of detuned tones, a swelling hiss, a zap at the end.
    rng = random.Random(54)
    seconds = 1.1
    n = int(seconds * RATE)
    shimmer = []
    phases = [0.0, 0.0, 0.0]
    for i in range(n):
        t = i / RATE
        w = t / seconds
        v = 0.0
        for k, base in enumerate((220.0, 331.0, 442.0)):
            f = base * (1.0 + 2.2 * w * w) * (1 + 0.02 * math.sin(2 * math.pi * (7 + k) * t))
            phases[k] += 2 * math.pi * f / RATE
            v += math.sin(phases[k]) / 3
        trem = 0.6 + 0.4 * math.sin(2 * math.pi * 18 * t)
        shimmer.append(v * trem * min(1.0, w / 0.2) * max(0.0, min(1.0, (seconds - t) / 0.12)) * 0.5)
    hiss = sweep_noise(0.95, rng, 400.0, 5200.0, 0.35)
    zap = at(0.92, mix(tone(1500.0, 0.16, 0.35, "square", attack=0.002, release=0.12, slide=-6000.0),
                       noise(0.08, rng, 40.0, 0.5, 0.1), thump(0.2, 200.0, 70.0, 16.0, 0.6)))
    return mix(shimmer, hiss, zap)


def tornado_loop():
    # The tornado's roar, 4 s that loop without a seam: wind noise through a low-pass whose
    # opening sways with the gusts, a low rumble, and a whistle that rises and falls. The
    # gusts and the whistle repeat exactly in 4 s, and the last half second is faded into
    # the sound that follows the loop's start, so its end runs straight into its beginning.
    rng = random.Random(55)
    seconds, fade = 4.0, 0.5
    n, nf = int(seconds * RATE), int(fade * RATE)
    total = n + nf
    out = []
    low = band = rumble = 0.0
    phase = 0.0
    for i in range(total):
        t = i / RATE
        gust = 0.55 + 0.25 * math.sin(2 * math.pi * t / seconds) + 0.2 * math.sin(2 * math.pi * 3 * t / seconds + 1.1)
        cut = 300.0 + 1500.0 * gust
        a = 1 - math.exp(-2 * math.pi * cut / RATE)
        x = rng.uniform(-1.0, 1.0)
        low += a * (x - low)
        band += 0.2 * (low - band)
        rumble += 0.01 * (x - rumble)
        phase += 2 * math.pi * (520.0 + 180.0 * math.sin(2 * math.pi * 2 * t / seconds)) / RATE
        whistle = math.sin(phase) * 0.05 * (0.5 + 0.5 * math.sin(2 * math.pi * 2 * t / seconds + 0.4))
        out.append((low - band) * (0.6 + 0.5 * gust) + 6.0 * rumble + whistle)
    loop = out[:n]
    for i in range(nf):  # equal-power: the two noises are unrelated, so no dip in loudness
        w = 0.5 * math.pi * i / nf
        loop[i] = out[i] * math.sin(w) + out[n + i] * math.cos(w)
    return loop


def tornado_throw():
    # The thrown tornado: a big whoosh that sweeps up and away, over a low roar.
    rng = random.Random(56)
    whoosh = sweep_noise(0.9, rng, 180.0, 4200.0, 1.0)
    roar = noise(0.9, rng, 3.5, 0.45, 0.9)
    return mix(whoosh, roar, thump(0.5, 90.0, 40.0, 7.0, 0.5))[:int(0.9 * RATE)]


def gun_fire():
    # The hero's blaster: a bright falling zap over a short punch, clean next to the
    # enemies' gunpowder.
    rng = random.Random(57)
    n = int(0.22 * RATE)
    zap = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (1800.0 * math.exp(-t * 16.0) + 220.0) / RATE
        saw = (phase / math.pi) % 2.0 - 1.0
        zap.append((0.6 * saw + 0.4 * math.sin(phase)) * math.exp(-11.0 * t) * min(1.0, t / 0.002) * 0.6)
    return mix(zap, thump(0.14, 240.0, 90.0, 24.0, 0.6), noise(0.03, rng, 110.0, 0.35, 0.2))


def type_click():
    # The intro text's typing: a dry, soft key tick, shorter than the pause between two
    # letters so a quick line clicks cleanly.
    rng = random.Random(61)
    return mix(tone(2400.0, 0.025, 0.35, attack=0.001, release=0.02), noise(0.02, rng, 260.0, 0.4, 0.3))


def footstep_giant(seed, pitch):
    # The giant's stomp: a deep thump that shakes the street, a dull crunch of the paving
    # and a heavy clank of the foot's armour, three times the robot's weight.
    rng = random.Random(seed)
    return mix(thump(0.5, 85.0 * pitch, 32.0 * pitch, 9.0, 1.0), noise(0.4, rng, 10.0, 0.5, 0.9),
               noise(0.07, rng, 60.0, 0.45, 0.5), at(0.01, ring(0.25, (420.0 * pitch, 655.0 * pitch), 16.0, 0.3)))


def hero_swap():
    # The swap to the next hero: the old one beams out on a falling sweep, the new one
    # beams in on a rising one, and a bright chime says who is on.
    rng = random.Random(58)
    out_sweep = tone(900.0, 0.18, 0.3, "triangle", attack=0.005, release=0.08, slide=-2500.0)
    in_sweep = at(0.16, tone(500.0, 0.22, 0.3, "triangle", attack=0.01, release=0.08, slide=3200.0))
    hiss = sweep_noise(0.42, rng, 600.0, 6000.0, 0.3)
    chime = at(0.36, mix(tone(1318.5, 0.2, 0.25, attack=0.003, release=0.15),
                         tone(1975.5, 0.2, 0.12, attack=0.003, release=0.15)))
    return mix(out_sweep, in_sweep, hiss, chime)


def coin_reward():
    # Coins paid out: a cascade of bright two-tone coin pings climbing the major scale, the
    # last one ringing.
    seq = []
    for k, f in enumerate((987.77, 1174.66, 1318.51, 1567.98, 1975.53)):
        last = k == 4
        ping = mix(tone(f, 0.3 if last else 0.09, 0.32, attack=0.002, release=0.25 if last else 0.05),
                   tone(f * 1.5, 0.3 if last else 0.09, 0.14, attack=0.002, release=0.2 if last else 0.05))
        seq.append(at(0.075 * k, ping))
    return mix(*seq)


COMBAT = (("hit_punch", hit_punch), ("hit_kick", hit_kick), ("hit_sword", hit_sword), ("gun_shot", gun_shot),
          ("swing", swing), ("enemy_hit", enemy_hit), ("enemy_dead", enemy_dead), ("special_blast", special_blast),
          ("footstep_l", lambda: footstep(31, 1.0)), ("footstep_r", lambda: footstep(32, 0.92)),
          ("pickup_health", pickup_health), ("rifle_shot", rifle_shot), ("heavy_shot", heavy_shot),
          ("bullet_hit", bullet_hit), ("enemy_spawn", enemy_spawn), ("tornado_loop", tornado_loop),
          ("tornado_throw", tornado_throw), ("gun_fire", gun_fire),
          ("footstep_giant_l", lambda: footstep_giant(33, 1.0)), ("footstep_giant_r", lambda: footstep_giant(34, 0.9)),
          ("hero_swap", hero_swap), ("coin_reward", coin_reward))


CHANGES = (
    ("change_ranger", 1.15, 1.0, 11),
    ("change_bulwark", 0.8, 1.4, 12),
    ("change_sabre", 1.3, 0.9, 13),
    ("change_volt", 1.0, 1.1, 14),
    ("change_giant", 0.55, 1.9, 15),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "resources", "sfx")
    os.makedirs(out, exist_ok=True)
    for name, make in (("level_complete", level_complete), ("level_failed", level_failed),
                       ("countdown_tick", countdown_tick), ("type_click", type_click)) + COMBAT:
        write(os.path.join(out, name + ".wav"), make())
        print("wrote", os.path.join(out, name + ".wav"))
    for name, pitch, weight, seed in CHANGES:
        write(os.path.join(out, name + ".wav"), change(pitch, weight, seed))
        print("wrote", os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
