#!/usr/bin/env python3
"""Rewrites the city street behind the start screen of data/scenes/Menus.json: the
"Backdrop" object (a street of the city kit at dusk) and the showcase ranger that folds
into its car on the turntable. Everything else in the scene is left as it is.

    tools/scenes/make_menus_backdrop.py          # rewrite the backdrop in place
    tools/scenes/make_menus_backdrop.py --check  # exit 1 when the committed scene is stale
"""
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCENE = ROOT / "data" / "scenes" / "Menus.json"
rng = random.Random(11)

STYLES = ["Kit.BuildingA_6", "Kit.BuildingA_10", "Kit.BuildingB_3", "Kit.BuildingB_4",
          "Kit.BuildingC_3", "Kit.BuildingC_5", "Kit.BuildingA_3", "Kit.BuildingB_2"]


def piece(name, model, pos, yaw=0):
    o = {"name": name, "model": model, "position": list(pos)}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def backdrop():
    kids = []
    # The street runs away from the camera; the ranger stands on a crossing in front.
    for i, z in enumerate(range(0, 91, 10)):
        tile = "Kit.RoadCross" if z == 40 else ("Kit.RoadCrosswalk" if z == 0 else "Kit.RoadStraight")
        kids.append(piece(f"Road {i}", "models/city_roads#" + tile, (0, 0, z)))
    for i, x in enumerate((-10, 10)):
        for j, z in enumerate(range(0, 91, 10)):
            if z != 40:
                kids.append(piece(f"Sidewalk {i}.{j}", "models/city_roads#Kit.Sidewalk", (x, 0, z)))
    n = 0
    for side in (-1, 1):
        for z in range(10, 91, 10):
            if z == 40:
                continue
            kids.append(piece(f"Building {n}", "models/city_buildings#" + STYLES[rng.randrange(len(STYLES))],
                              (side * 20, 0, z), 90 if side < 0 else -90))
            n += 1
        for z in range(10, 91, 10):
            kids.append(piece(f"Lamp {n}", "models/city_props#Kit.StreetLight", (side * 6.2, 0, z + 3),
                              90 if side < 0 else -90))
            n += 1
        for z in (14, 32, 58):
            kids.append(piece(f"Tree {n}", "models/city_props#Kit.Tree", (side * 8, 0, z), rng.randrange(360)))
            n += 1
    kids.append(piece("Taxi", "models/city_props#Kit.Taxi", (3.6, 0, 22)))
    kids.append(piece("Parked", "models/city_props#Kit.ParkedCar", (-3.6, 0, 30), 180))
    return {"name": "Backdrop", "children": kids}


def showcase():
    return {"name": "Showcase", "position": [2.6, 0, -1.0], "rotation": [0, 210, 0],
            "components": [{"type": "SampleSpinner", "fields": {"degreesPerSecond": 20}}],
            "children": [{"name": "Ranger", "model": "models/hero_ranger",
                          "components": [{"type": "Animator", "fields": {"controller": "anim/ranger/fold_loop"}}]}]}


def main():
    doc = json.loads(SCENE.read_text(encoding="utf-8"))
    objs = [o for o in doc["objects"] if o.get("name") not in ("Backdrop", "Ground", "Showcase")]
    at = next(i for i, o in enumerate(objs) if o.get("name") == "Sun") + 1
    objs[at:at] = [backdrop(), showcase()]
    for o in objs:
        if o.get("name") == "Main Camera":
            o["position"] = [0, 2.6, -7]
            o["rotation"] = [8, 0, 0]
            o["components"][0]["fields"]["clearColor"] = "#2A3350"
        if o.get("name") == "Sun":
            o["rotation"] = [28, -50, 0]
            o["components"][0]["fields"] = {"intensity": 1.0, "color": "#FFD9A8", "ambient": "#4A5068",
                                            "fog": True, "fogColor": "#2A3350", "fogStart": 40, "fogEnd": 120}
    doc["objects"] = objs
    text = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    if "--check" in sys.argv:
        if SCENE.read_text(encoding="utf-8") != text:
            print(f"{SCENE} is stale: run tools/scenes/make_menus_backdrop.py", file=sys.stderr)
            return 1
        return 0
    SCENE.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
