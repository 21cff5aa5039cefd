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

import citylib
from citylib import place

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "data" / "scenes" / "KitDemo.json"
rng = random.Random(7)  # the same street every run



def props():
    p = citylib.Props()
    citylib.sidewalk_props(rng, p)
    add = p.add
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
    return p.objs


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
        citylib.sun_and_sky(),
        citylib.ground(),
        {"name": "PatrolCircuit", "components": [{"type": "WaypointCircuit", "fields": {"closed": True}}],
         "children": [{"name": "P1", "position": [-4.5, 0, -2]}, {"name": "P2", "position": [-4.5, 0, 14]},
                      {"name": "P3", "position": [-1.5, 0, 14]}, {"name": "P4", "position": [-1.5, 0, -2]}]},
        place("Robot", "models/hero_ranger", (-4.5, 0, 2),
              components=[
                  {"type": "NavAgent", "fields": {"speed": 1.5, "acceleration": 4, "angularSpeed": 180,
                                                  "radius": 0.5, "height": 2.2}},
                  {"type": "CircuitFollower", "fields": {"circuit": "PatrolCircuit", "lookAhead": 2.5}},
                  {"type": "AgentPatrol", "fields": {"speedParam": "Forward", "fullSpeed": 3}},
                  {"type": "Animator", "fields": {"controller": "anim/ranger/ranger"}},
                  # The walk clip calls LeftFoot / RightFoot as each foot lands.
                  {"type": "AudioSource", "fields": {"playOnStart": False, "volume": 0.7}},
                  {"type": "Footsteps", "fields": {"leftFootStep": "sfx/footstep_l",
                                                   "rightFootStep": "sfx/footstep_r"}}]),
        # A second ranger folds into its car and back, over and over, beside the street.
        place("Folding Ranger", "models/hero_ranger", (6.0, 0, 4), -35,
              components=[{"type": "Animator", "fields": {"controller": "anim/ranger/fold_loop"}}]),
        {"template": "DemoCar", "name": "Car", "position": [3.2, 0.6, 12], "rotation": [0, -6, 0]},
        {"template": "KitCat", "name": "Cat", "position": [1.0, 0.55, 0], "rotation": [0, 200, 0]},
    ]


def city():
    return citylib.city(citylib.street() + citylib.buildings(rng) + props())


def scene():
    return {
        "format": "titanshift-scene",
        "version": 1,
        "comment": ("Kit demo, made by tools/scenes/make_kitdemo.py: one block of the city kit. W/A/S/D or "
                    "the arrows drive the car and walk the cat together (Fire2 or Left Shift runs, Space jumps "
                    "and holds the handbrake, Left Ctrl or J bites); the ranger robot patrols the sidewalk, its "
                    "steps heard, "
                    "and a second ranger folds into its car and back."),
        "objects": actors() + [city()],
    }


def main():
    text = json.dumps(scene(), indent=1, ensure_ascii=False) + "\n"
    return citylib.check_or_write(OUT, text, "tools/scenes/make_kitdemo.py")


if __name__ == "__main__":
    sys.exit(main())
