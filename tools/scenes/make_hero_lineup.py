#!/usr/bin/env python3
"""Writes the hero line-up scenes: a street of the city kit where the four heroes stand
side by side, each beside its transformed body, with the giant behind them and the enemy
street brawler in front.

- data/scenes/HeroLineup.json: the line-up, framed from the front as a player first
  sees the roster.
- data/scenes/HeroLineupFold.json: the ranger held half-way through its fold into the car
  (anim/ranger/fold_hold), beside a ranger standing and its car, from close by.

The output is committed and a test regenerates it (`--check` fails when a committed file
differs).

    tools/scenes/make_hero_lineup.py          # write both scenes
    tools/scenes/make_hero_lineup.py --check  # exit 1 when a committed scene is stale
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from citylib import BUILDINGS, PROPS, ROADS, place  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
SCENES = ROOT / "data" / "scenes"

# name, robot model, form model, how far the form stands right of the robot (m), form yaw
HEROES = [
    ("Ranger", "models/hero_ranger", "models/hero_ranger_form", 3.4, 35),
    ("Bulwark", "models/hero_bulwark", "models/hero_bulwark_form", 5.4, 35),
    ("Sabre", "models/hero_sabre", "models/hero_sabre_form", 3.0, 35),
    ("Volt", "models/hero_volt", "models/hero_volt_form", 3.4, 35),
]
SPACING = 8.5


def sun():
    return {"name": "Sun", "rotation": [48, -150, 0],
            "components": [{"type": "Light", "fields": {
                "intensity": 1.3, "color": "#FFF1DC", "ambient": "#5A6682", "groundAmbient": "#40382F",
                "shadowDistance": 70, "skyZenith": "#3D7BD9", "skyHorizon": "#BFD8F0", "fog": True,
                "fogColor": "#BFD8F0", "fogStart": 80, "fogEnd": 260}}]}


def camera(pos, rot, fov):
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(pos), "rotation": list(rot),
            "components": [{"type": "Camera", "fields": {"fieldOfView": fov, "clearMode": "Sky", "farClip": 400}}]}


def street(xs):
    """A straight street along X at z = 0, pavements both sides, shops behind."""
    objs = []
    for i, x in enumerate(xs):
        objs.append(place("Road %d" % i, ROADS + ("Kit.RoadCrosswalk" if x == 0 else "Kit.RoadStraight"),
                          (x, 0, 0), 90))
        objs.append(place("Pavement Back %d" % i, ROADS + "Kit.Sidewalk", (x, 0, -10)))
        objs.append(place("Pavement Front %d" % i, ROADS + "Kit.Sidewalk", (x, 0, 10)))
    styles = ["Kit.BuildingA_6", "Kit.BuildingB_3", "Kit.BuildingC_3", "Kit.BuildingA_10", "Kit.BuildingB_4",
              "Kit.BuildingC_5", "Kit.BuildingA_3", "Kit.BuildingB_2"]
    for i, x in enumerate(xs):
        objs.append(place("Shop %d" % i, BUILDINGS + styles[i % len(styles)], (x, 0, -20)))
    for i, x in enumerate(xs):
        objs.append(place("Street Light %d" % i, PROPS + "Kit.StreetLight", (x + 4.5, 0.15, -6.2)))
        if i % 2 == 0:
            objs.append(place("Tree %d" % i, PROPS + "Kit.Tree", (x - 2.5, 0.15, -7.5)))
        else:
            objs.append(place("Bench %d" % i, PROPS + "Kit.Bench", (x - 2.0, 0.15, -7.0)))
    objs.append(place("Cone 0", PROPS + "Kit.Cone", (-21.0, 0, 3.5)))
    objs.append(place("Cone 1", PROPS + "Kit.Cone", (21.0, 0, 3.5)))
    return {"name": "Street", "components": [{"type": "StaticBatch"}], "children": objs}


def lineup():
    objs = [camera((0, 6.2, 27.5), (11.5, 180, 0), 40), sun()]
    n = len(HEROES)
    for i, (name, robot, form, gap, yaw) in enumerate(HEROES):
        # The camera looks down -Z from the front, so the world's +X is the screen's left:
        # the roster reads left to right, each robot on the left of its form.
        x = ((n - 1) / 2 - i) * SPACING
        objs.append(place(name, robot, (x + gap * 0.5, 0, 3.2), 8 * (i - (n - 1) / 2)))
        objs.append(place(name + " Form", form, (x - gap * 0.5, 0, 2.6), yaw))
    objs.append(place("Giant", "models/giant", (0, 0, -3.0)))
    # The enemy the heroes fight, in front of the giant: it must read apart from them.
    objs.append(place("Brawler", "models/enemy_brawler", (0, 0, 7.0), 0))
    objs.append(street([-30, -20, -10, 0, 10, 20, 30]))
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("Hero line-up, made by tools/scenes/make_hero_lineup.py: the ranger, the bulwark, the sabre "
                        "and the volt, each beside its transformed body, the giant behind them and a street brawler "
                        "in front, on a street of the city kit."),
            "objects": objs}


def fold():
    # Left to right on screen (the world's +X is the screen's left): standing, half-way, car.
    objs = [camera((0, 2.7, 9.0), (11, 180, 0), 50), sun()]
    objs.append(place("Ranger Standing", "models/hero_ranger", (4.2, 0, 0.5), -15))
    objs.append(place("Ranger", "models/hero_ranger", (0, 0, 0), -30,
                      components=[{"type": "Animator", "fields": {"controller": "anim/ranger/fold_hold"}}]))
    objs.append(place("Ranger Car", "models/hero_ranger_form", (-4.4, 0, 0.0), 30))
    objs.append(street([-20, -10, 0, 10, 20]))
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The ranger's fold held half-way (anim/ranger/fold_hold, 1.25 s into the 2.5 s "
                        "TransformerToCar), between a ranger standing and its car; made by "
                        "tools/scenes/make_hero_lineup.py."),
            "objects": objs}


def main():
    stale = []
    for name, doc in (("HeroLineup", lineup()), ("HeroLineupFold", fold())):
        out = SCENES / (name + ".json")
        text = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
        if "--check" in sys.argv:
            if not out.exists() or out.read_text(encoding="utf-8") != text:
                stale.append(out)
        else:
            out.write_text(text, encoding="utf-8")
    for out in stale:
        print(f"{out} is stale: run tools/scenes/make_hero_lineup.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
