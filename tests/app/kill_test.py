#!/usr/bin/env python3
"""Saves that outlast a kill: runs the headless game again and again on one data folder,
through runs that save (levels won by the bot and through the developer panel, heroes
bought in the selection screen, the music volume stepped in the settings screen), and kills
it with SIGKILL at a random moment of most runs. Before and after every run it checks:

- SavedGame.json is whole and its digest holds;
- it holds at least the progress of the last save the log reported done ("Progress saved
  --> ..."): the level, the experience and the unlocked heroes never go back, and when no
  save was under way at the kill it is exactly that save (coins too);
- settings.json is a whole JSON object, and the music volume is the last stored step or
  the one being written;
- the next start loads that save ("Game Load Successful") without a reset, a restored copy
  or a damaged-file warning, and clears the temporaries the kill left.

Usage: kill_test.py TITANSHIFT SOURCE_DIR [KILLS] [SEED] [KINDS]  (defaults: 200 kills, seed 1,
every kind of run: bot,panel,hero,settings).
The seed fixes the order of the runs and the kill moments (the moments are fractions of
each kind of run's measured length, so the exact instants still vary with the machine).
"""

import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BIN, SRC = sys.argv[1], sys.argv[2]
KILLS = int(sys.argv[3]) if len(sys.argv) > 3 else 200
SEED = int(sys.argv[4]) if len(sys.argv) > 4 else 1
ONLY = sys.argv[5].split(",") if len(sys.argv) > 5 else None
rng = random.Random(SEED)

# The folder lives on the build's disk, not a memory file system, so that the flushes are real.
work = tempfile.mkdtemp(prefix="kill_test.", dir=os.environ.get("KILL_TEST_DIR", os.getcwd()))
data = os.path.join(work, "data")
save_path = os.path.join(data, "SavedGame.json")
settings_path = os.path.join(data, "settings.json")

SAVED = re.compile(r"^I Progress saved --> .*\(Level (-?\d+), Coins (-?\d+), XP (-?\d+), heroes unlocked (\d+)\)$")
BAD_START = ("Resetting your progress", "restored the last good copy", "Save file could not be read",
             "Save file missing", "is damaged", "Saving progress failed", "settings not saved")


def fail(msg, log=None):
    print("FAIL: " + msg)
    if log:
        print("---- log of the run ----")
        print(log[-4000:])
    print("(the data folder is kept: %s)" % work)
    sys.exit(1)


def digest_holds(doc):
    text = dict(doc)
    text["hashOfSaveData"] = ""
    body = json.dumps(text, indent=4, ensure_ascii=False)
    return hashlib.sha256(body.encode()).hexdigest() == doc.get("hashOfSaveData")


def read_json(path):
    """The file's JSON document and text, (None, None) when there is no file; a file that is
    not whole JSON fails the test."""
    if not os.path.exists(path):
        return None, None
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        return json.loads(text), text
    except ValueError as e:
        fail("%s is not whole JSON (%s):\n%s" % (os.path.basename(path), e, text[:400]))


def read_save():
    """The save on disk as (Level, Coins, XP, unlocked hero names), None when there is none."""
    doc, text = read_json(save_path)
    if doc is None:
        return None
    if not isinstance(doc, dict) or not digest_holds(doc):
        fail("SavedGame.json's digest does not hold:\n" + text[:400])
    unlocked = frozenset(p["Name"] for p in doc["players"] if not p["Locked"])
    return (doc["Level"], doc["Coins"], doc["XP"], unlocked, [p["Locked"] for p in doc["players"]])


def read_settings():
    doc, _ = read_json(settings_path)
    if doc is None:
        return {}
    if not isinstance(doc, dict):
        fail("settings.json is not an object")
    return doc


def tears_settings(lines):
    """Whether the run ended inside a settings write: its temporary is still there."""
    return any(n.startswith("settings.json.tmp") for n in temporaries())


def temporaries():
    return sorted(n for n in os.listdir(data) if ".tmp" in n) if os.path.isdir(data) else []


def script(events):
    path = os.path.join(work, "run.jsonl")
    with open(path, "w") as f:
        for t, path_ in events:
            f.write(json.dumps({"t": round(t, 3), "click": path_}) + "\n")
    return path


# ---- The kinds of run: each returns (arguments, music step) ----

def run_bot(save):
    level = rng.randint(1, 3)  # the shorter levels: the developer panel plays the others
    return ["--scene", "GamePlay", "--level", str(level), "--bot", "--seed", str(rng.randint(1, 3)),
            "--seconds", "200"], None


def run_panel(save):
    # The developer panel finishes objectives at once; the end panel's Next plays on.
    first = level = min(save[0], 6) if save else 1
    events, t = [], 0.3
    for n in range(2 if level < 6 else 1):  # the last level has no next one
        for _ in range(9):  # more than any level's objectives; late ones are ignored
            events.append((t, "Canvas/Demo/ObjectiveBtn"))
            t += 0.2
        t += 3.5
        if n == 0 and level < 6:
            events.append((t, "Canvas/LevelComplete/NextBtn"))
            t += 0.5
        level += 1
    return ["--scene", "GamePlay", "--level", str(first), "--dev", "--input", script(events),
            "--seconds", str(t + 1)], None


PRICES = [0, 600, 900, 1500]  # the heroes' cash prices in the selection screen


def menus_to_settings(t):
    return [(t, "Canvas/MainMenu/Buttons/SettingsBtn"), (t + 0.3, "Canvas/SettingsMenu/Window/Tabs/AudioTab")], t + 0.6


def run_hero(save):
    # Buys the first locked hero the coins pay for, then steps the music volume.
    coins = save[1] if save else 0
    locked = save[4] if save else []
    events, t = [(3.0, "Canvas/MainMenu/Buttons/PlayBtn"), (3.3, "Canvas/LevelSelection/LevelsPanel/1")], 3.6
    pick = next((i for i, l in enumerate(locked) if l and i < len(PRICES) and PRICES[i] <= coins), None)
    if pick is not None:
        for _ in range(pick):
            events.append((t, "Canvas/PlayerSelection/NextBtn"))
            t += 0.3
        events += [(t, "Canvas/PlayerSelection/BuyBtn"), (t + 0.3, "Canvas/PlayerSelection/BuyDialog/Box/BuyWithCash")]
        t += 0.6
    events += [(t, "Canvas/PlayerSelection/BackBtn"), (t + 0.3, "Canvas/LevelSelection/BackBtn")]
    more, t = menus_to_settings(t + 0.6)
    events += more
    return music_steps(events, t)


def run_settings(save):
    events, t = menus_to_settings(3.0)
    return music_steps(events, t)


def music_steps(events, t):
    volume = read_settings().get("MusicVolume", 1.0)
    step = -0.1 if volume >= 0.55 else 0.1
    button = "Less" if step < 0 else "More"
    for _ in range(4):
        events.append((t, "Canvas/SettingsMenu/Window/Pages/Audio/Music/" + button))
        t += 0.25
    return ["--scene", "Menus", "--input", script(events), "--seconds", str(t + 0.5)], (volume, step)


KINDS = [("bot", run_bot, 1), ("panel", run_panel, 4), ("hero", run_hero, 3), ("settings", run_settings, 2)]
KINDS = [k for k in KINDS if ONLY is None or k[0] in ONLY]


def main():
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    log_path = os.path.join(work, "log.txt")
    lengths = {}  # kind -> seconds a whole run took
    last = None  # the last completed save: (Level, Coins, XP, unlocked)
    in_flight = False  # a save began after it and was not reported done (it may be on disk)
    kills = runs = mid_save = saves_done = 0
    started = time.monotonic()
    while kills < KILLS:
        save = read_save()
        before_tmp = temporaries()
        kind, make, _ = rng.choices(KINDS, weights=[k[2] for k in KINDS])[0]
        args, music = make(save)
        # One in eight runs whole. Of the others, half are cut at a random moment of the run's
        # length, half just after a save or a settings write begins, where a write a kill
        # could tear is most likely under way.
        length = lengths.get(kind)
        whole = length is None or rng.random() < 0.125
        at_write = not whole and rng.random() < 0.5
        kill_at = None if whole or at_write else rng.uniform(0.0, 1.05 * length)
        nth_write, write_delay = rng.randint(1, 3), rng.uniform(0.0, 0.003)
        cmd = [BIN, "--headless", "--data-dir", data, "--log", log_path] + args
        if os.path.exists(log_path):
            os.remove(log_path)
        t0 = time.monotonic()
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=SRC)
        killed = False
        if at_write:
            while p.poll() is None and time.monotonic() - t0 < 600:
                try:
                    with open(log_path, encoding="utf-8", errors="replace") as f:
                        text = f.read()
                except FileNotFoundError:
                    text = ""
                if text.count("I Saving progress --> ") + text.count("I settings saved --> ") >= nth_write:
                    time.sleep(write_delay)
                    break
                time.sleep(0.0002)
            if p.poll() is None:
                os.kill(p.pid, signal.SIGKILL)
                killed = True
            p.wait()
        else:
            try:
                p.wait(timeout=kill_at if kill_at is not None else 600)
            except subprocess.TimeoutExpired:
                if kill_at is None:
                    p.kill()
                    p.wait()
                    fail("a %s run did not end within 600 s" % kind)
                os.kill(p.pid, signal.SIGKILL)
                p.wait()
                killed = True
        runs += 1
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                log = f.read()
        except FileNotFoundError:  # killed before it opened its log
            log = ""
        lines = log.splitlines()
        if not killed:
            lengths[kind] = time.monotonic() - t0
            if p.returncode not in (0, 3):
                fail("a whole %s run exited %d: %s" % (kind, p.returncode, " ".join(cmd)), log)
        else:
            kills += 1

        # The start of this run found the save (and the settings) as the last run left them.
        if save is not None and any(l.startswith("I New Game Creation Successful") for l in lines):
            fail("a start with a save on disk began new progress", log)
        for bad in BAD_START:
            if bad in log:
                fail("the start met a damaged or lost save (\"%s\")" % bad, log)
        loaded = any(l.startswith(("I Game Load Successful", "I New Game Creation Successful")) for l in lines)
        if loaded:
            # The save's and the settings' leftovers go at every start; the games service's
            # file is opened (and its leftovers cleared) only once a level signs in.
            for name in before_tmp:
                if name.startswith(("SavedGame.json", "settings.json")) and os.path.exists(os.path.join(data, name)):
                    fail("the leftover %s of a killed write is still there after a start" % name, log)

        # Saves this run reported done, and whether one was under way at the end.
        for l in lines:
            if l.startswith("I Saving progress --> "):
                in_flight = True
            m = SAVED.match(l)
            if m:
                in_flight = False
                saves_done += 1
                last = tuple(int(x) for x in m.groups())
        if killed and (in_flight or tears_settings(lines)):
            mid_save += 1

        now = read_save()
        if last is not None:
            if now is None:
                fail("SavedGame.json is gone after a completed save", log)
            level, coins, xp, unlocked = now[0], now[1], now[2], len(now[3])
            if level < last[0] or xp < last[2] or unlocked < last[3]:
                fail("the save went back: on disk Level %d XP %d heroes %d, last completed save Level %d XP %d heroes %d"
                     % (level, xp, unlocked, last[0], last[2], last[3]), log)
            if not in_flight and (level, coins, xp, unlocked) != last:
                fail("the save on disk %s is not the last completed save %s" % ((level, coins, xp, unlocked), last), log)

        if os.environ.get("KILL_TEST_VERBOSE"):
            print("%-8s %s at %s: %s, on disk %s" % (kind, "killed" if killed else "whole", kill_at, last,
                                                   now[:4] if now else None))
        settings = read_settings()
        if music is not None and "Menus: GotoSettings" in log:
            volume, step = music
            after = log[log.index("Menus: GotoSettings"):]
            done = after.count("I settings saved --> " + settings_path)
            allowed = [min(1.0, max(0.0, volume + step * n)) for n in (done, done + 1)]
            got = settings.get("MusicVolume", 1.0)
            if all(abs(got - a) > 0.01 for a in allowed):
                fail("the music volume on disk is %.2f after %d stored steps from %.2f (allowed %s)"
                     % (got, done, volume, allowed), log)

    # One last whole start, into a level (where the games service opens its file too): it
    # loads the last save, clears every leftover and changes nothing.
    final = read_save()
    p = subprocess.run([BIN, "--headless", "--data-dir", data, "--log", log_path, "--scene", "GamePlay", "--level", "1",
                        "--seconds", "2"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=SRC)
    with open(log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    if p.returncode != 0 or "Game Load Successful" not in log or any(b in log for b in BAD_START):
        fail("the start after the last kill did not load the save cleanly", log)
    if temporaries():
        fail("temporaries left after a whole start: %s" % temporaries())
    if read_save()[:4] != final[:4]:
        fail("a start without a save changed the save")
    print("kill test: %d kills in %d runs (%d of them while a save or a settings write was under way), %d saves completed, "
          "%.0f s; every start loaded a whole save holding the last completed progress "
          "(at the end Level %d, Coins %d, XP %d, heroes unlocked %d)"
          % (kills, runs, mid_save, saves_done, time.monotonic() - started, final[0], final[1], final[2], len(final[3])))
    shutil.rmtree(work)


main()
