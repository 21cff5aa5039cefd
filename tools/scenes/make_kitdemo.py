#!/usr/bin/env python3
"""Writes data/scenes/KitDemo.json: one block of the city kit with the ranger robot on
patrol, a drivable car, the big cat and a ranger folding into its car, all lit by the sun.

The layout is generated so that the street stays on the 10 m kit grid; the output is
committed and a test regenerates it (`--check` fails when the committed file differs).

    tools/scenes/make_kitdemo.py          # write the scene
    tools/scenes/make_kitdemo.py --check  # exit 1 when the committed scene is stale
"""
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "data" / "scenes" / "KitDemo.json"
TILE = 10.0
rng = random.Random(7)  # the same street every run

ROADS = "models/city_roads#"
BUILDINGS = "models/city_buildings#"
PROPS = "models/city_props#"


def place(name, model, pos, yaw=0.0, **extra):
    o = {"name": name, "model": model, "position": [round(v, 3) for v in pos]}
    if yaw:
        o["rotation"] = [0, round(yaw, 3), 0]
    o.update(extra)
    return o


def box_collider(size, center=(0, 0, 0), walkable=False):
    return [
        {"type": "BoxShape", "fields": {"size": list(size), "center": list(center)}},
        {"type": "NavSurface", "fields": {"size": list(size), "center": list(center), "walkable": walkable}},
    ]


def street():
    objs = []
    # The main street runs along z at x = 0; the cross street along x at z = 20.
    cross_z = 20
    for i, z in enumerate(range(-30, 61, 10)):
        if z == cross_z:
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadCross", (0, 0, z)))
        elif z in (10, 30):
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadCrosswalk", (0, 0, z)))
        else:
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadStraight", (0, 0, z)))
    for i, x in enumerate((-30, -20, -10, 10, 20, 30)):
        objs.append(place(f"Cross Road {i}", ROADS + "Kit.RoadStraight", (x, 0, cross_z), 90))
    # Sidewalks beside the main street and both sides of the cross street.
    n = 0
    for x in (-10, 10):
        for z in range(-30, 61, 10):
            if z == cross_z:
                continue
            objs.append(place(f"Sidewalk {n}", ROADS + "Kit.Sidewalk", (x, 0, z)))
            n += 1
    return objs


BUILDING_STYLES = [
    "Kit.BuildingA_3", "Kit.BuildingA_6", "Kit.BuildingA_10",
    "Kit.BuildingB_2", "Kit.BuildingB_3", "Kit.BuildingB_4",
    "Kit.BuildingC_2", "Kit.BuildingC_3", "Kit.BuildingC_5",
]


def buildings():
    objs = []
    n = 0
    for side, x in ((-1, -20), (1, 20)):
        for z in range(-30, 61, 10):
            if z == 20:
                continue
            style = BUILDING_STYLES[rng.randrange(len(BUILDING_STYLES))]
            yaw = 90 if side < 0 else -90  # fronts face the street
            objs.append(place(f"Building {n}", BUILDINGS + style, (x, 0, z), yaw,
                              components=box_collider((9, 30, 9), (0, 15, 0))))
            n += 1
        # A second row behind, for the skyline.
        for z in range(-30, 61, 10):
            if z == 20:
                continue
            style = BUILDING_STYLES[rng.randrange(len(BUILDING_STYLES))]
            objs.append(place(f"Building {n}", BUILDINGS + style, (x + side * 10, 0, z), 90 if side < 0 else -90))
            n += 1
    return objs


def props():
    objs = []
    n = 0

    def add(piece, pos, yaw=0.0, collider=None):
        nonlocal n
        extra = {}
        if collider:
            extra["components"] = box_collider(*collider)
        objs.append(place(f"{piece[4:]} {n}", PROPS + piece, pos, yaw, **extra))
        n += 1

    for side in (-1, 1):
        x_kerb = side * 6.2
        for z in range(-30, 61, 10):
            if z == 20:
                continue
            add("Kit.StreetLight", (x_kerb, 0, z - 3), 90 if side < 0 else -90, ((0.4, 5, 0.4), (0, 2.5, 0)))
            kind = rng.randrange(4)
            if kind == 0:
                add("Kit.Bench", (side * 8.5, 0, z + 2), 90 if side < 0 else -90, ((0.8, 1, 2), (0, 0.5, 0)))
            elif kind == 1:
                add("Kit.Tree", (side * 8.0, 0, z + 1), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
            elif kind == 2:
                add("Kit.Bin", (side * 8.8, 0, z + 1.5), 0, ((0.6, 1, 0.6), (0, 0.5, 0)))
                add("Kit.Hydrant", (x_kerb + side * 0.4, 0, z + 3.5))
            else:
                add("Kit.TreePine", (side * 8.0, 0, z + 1), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
    # Parked cars along the kerbs, leaving the demo's lanes free.
    for z, side, piece in ((-22, -1, "Kit.ParkedCar"), (36, -1, "Kit.Taxi"), (44, 1, "Kit.ParkedCarRed"),
                           (-26, 1, "Kit.ParkedCarRed"), (52, -1, "Kit.ParkedCar")):
        add(piece, (side * 3.6, 0, z), 0 if side > 0 else 180, ((1.9, 1.5, 4.2), (0, 0.75, 0)))
    # A yard of crates and barrels behind a fence, a ramp in the street, roadworks.
    for i, (x, z) in enumerate(((-7.5, -6), (-8.4, -6.2), (-7.9, -5.1))):
        add("Kit.Crate", (x, 0, z), rng.uniform(-20, 20), ((1, 1, 1), (0, 0.5, 0)))
    for x, z in ((-8.6, -3.6), (-7.6, -3.2)):
        add("Kit.Barrel", (x, 0, z), 0, ((0.7, 1, 0.7), (0, 0.5, 0)))
    for i in range(3):
        add("Kit.Fence", (-9.5, 0, -8 + i * 2.2), 90, ((0.2, 1.2, 2.2), (0, 0.6, 0)))
    add("Kit.Ramp", (-2.0, 0, 58), 180)
    for x in (1.5, 2.5, 3.5):
        add("Kit.Cone", (x, 0, 27.5))
    add("Kit.Barrier", (-3.0, 0, 27.5), 0, ((2, 1, 0.4), (0, 0.5, 0)))
    return objs


def actors():
    return [
        {"name": "Main Camera", "tag": "MainCamera", "position": [2, 4, -14],
         "components": [
             {"type": "Camera", "fields": {"fieldOfView": 55, "clearMode": "Sky", "farClip": 400}},
             {"type": "OrbitCamera", "fields": {"target": "Cat", "distance": 9, "pivotHeight": 1.2, "yaw": 8,
                                                "pitch": 14, "followSharpness": 8}}]},
        {"name": "Car Camera", "position": [3.5, 3, -4],
         "components": [
             {"type": "Camera", "enabled": False, "fields": {"fieldOfView": 60, "clearMode": "Sky", "farClip": 400}},
             {"type": "VehicleCamera", "fields": {"playerVehicle": "Car"}}]},
        {"name": "Sun", "rotation": [52, -38, 0],
         "components": [{"type": "Light", "fields": {"intensity": 1.3, "color": "#FFF1DC", "ambient": "#56627E",
                                                     "groundAmbient": "#40382F", "shadowDistance": 60,
                                                     "skyZenith": "#3D7BD9", "skyHorizon": "#BFD8F0",
                                                     "fog": True, "fogColor": "#BFD8F0", "fogStart": 70,
                                                     "fogEnd": 240}}]},
        {"name": "Ground", "position": [0, -0.5, 15],
         "components": [{"type": "BoxShape", "fields": {"size": [120, 1, 120]}},
                        {"type": "NavSurface", "fields": {"size": [120, 1, 120]}}]},
        {"name": "PatrolCircuit", "components": [{"type": "WaypointCircuit", "fields": {"closed": True}}],
         "children": [{"name": "P1", "position": [-4.5, 0, -2]}, {"name": "P2", "position": [-4.5, 0, 14]},
                      {"name": "P3", "position": [-1.5, 0, 14]}, {"name": "P4", "position": [-1.5, 0, -2]}]},
        place("Robot", "models/hero_ranger", (-4.5, 0, 2),
              components=[
                  {"type": "NavAgent", "fields": {"speed": 1.5, "acceleration": 4, "angularSpeed": 180,
                                                  "radius": 0.5, "height": 2.2}},
                  {"type": "CircuitFollower", "fields": {"circuit": "PatrolCircuit", "lookAhead": 2.5}},
                  {"type": "AgentPatrol", "fields": {"speedParam": "Forward", "fullSpeed": 3}},
                  {"type": "Animator", "fields": {"controller": "anim/ranger/ranger"}}]),
        # A second ranger folds into its car and back, over and over, beside the street.
        place("Folding Ranger", "models/hero_ranger", (6.0, 0, 4), -35,
              components=[{"type": "Animator", "fields": {"controller": "anim/ranger/fold_loop"}}]),
        {"template": "DemoCar", "name": "Car", "position": [3.2, 0.6, 12], "rotation": [0, -6, 0]},
        {"template": "KitCat", "name": "Cat", "position": [1.0, 0.55, 0], "rotation": [0, 200, 0]},
    ]


def city():
    # The street, the buildings and the props never move: one StaticBatch merges their
    # meshes into a few draw calls (their colliders and nav surfaces stay as they are).
    return {"name": "City", "components": [{"type": "StaticBatch"}],
            "children": street() + buildings() + props()}


def scene():
    return {
        "format": "titanshift-scene",
        "version": 1,
        "comment": ("Kit demo, made by tools/scenes/make_kitdemo.py: one block of the city kit. W/A/S/D or "
                    "the arrows drive the car and walk the cat together (Fire2 or Left Shift runs, Space jumps "
                    "and holds the handbrake, Left Ctrl or J bites); the ranger robot patrols the sidewalk "
                    "and a second ranger folds into its car and back."),
        "objects": actors() + [city()],
    }


def main():
    text = json.dumps(scene(), indent=1, ensure_ascii=False) + "\n"
    if "--check" in sys.argv:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            print(f"{OUT} is stale: run tools/scenes/make_kitdemo.py", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
