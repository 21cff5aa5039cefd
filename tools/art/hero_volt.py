"""The volt: a compact yellow and black robot, 2.1 m tall, with big gauntlet forearms, that
folds into an off-road buggy with big wheels and a roll cage.

    blender -b -P tools/art/hero_volt.py

The chest with its glowing core is the buggy's nose, the gauntlets become the front
fenders and carry the front wheels, the shins the rear fenders with the rear wheels; the
tub and engine (`Body`) fold out of the hips' back and the roll cage (`Cabin`) out of the
chest's. Clips and the form file as tools/art/robot.py makes them: hero_volt_form.glb is
the buggy alone (`VoltForm`).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot  # noqa: E402
from mathutils import Quaternion  # noqa: E402
from robot import q  # noqa: E402

YELLOW, BLACK, TRIM = "Volt.Yellow", "Volt.Black", "Volt.Trim"
GLOW, TAIL, TYRE = "Volt.Glow", "Volt.Tail", "Volt.Tyre"

JOINTS = [
    ("Hips", None, (0.0, 0.0, 0.92)),
    ("Spine", "Hips", (0.0, 0.0, 1.04)),
    ("Chest", "Spine", (0.0, 0.0, 1.28)),
    ("Head", "Chest", (0.0, 0.0, 1.74)),
    ("UpperArm.L", "Chest", (0.62, 0.0, 1.62)),
    ("ForeArm.L", "UpperArm.L", (0.68, 0.0, 1.30)),
    ("Hand.L", "ForeArm.L", (0.70, 0.0, 0.80)),
    ("UpperArm.R", "Chest", (-0.62, 0.0, 1.62)),
    ("ForeArm.R", "UpperArm.R", (-0.68, 0.0, 1.30)),
    ("Hand.R", "ForeArm.R", (-0.70, 0.0, 0.80)),
    ("Thigh.L", "Hips", (0.23, 0.0, 0.90)),
    ("Shin.L", "Thigh.L", (0.25, 0.0, 0.52)),
    ("Foot.L", "Shin.L", (0.26, 0.0, 0.12)),
    ("Thigh.R", "Hips", (-0.23, 0.0, 0.90)),
    ("Shin.R", "Thigh.R", (-0.25, 0.0, 0.52)),
    ("Foot.R", "Shin.R", (-0.26, 0.0, 0.12)),
]


def bolt(b, loc, scale=1.0, key=BLACK, y=-0.01):
    """A lightning bolt decal on a front face (-Y), as three slanted bars."""
    x, z = loc[0], loc[2]
    for dx, dz, r in ((0.03, 0.07, 30), (-0.0, 0.0, -55), (-0.03, -0.07, 30)):
        b.box((0.045 * scale, 0.02, 0.1 * scale), (x + dx * scale, loc[1] + y, z + dz * scale), key,
              rot=(0, r, 0), bevel=0.0)


# --------------------------------------------------------------------------- robot
def mesh_hips(b, s):
    b.box((0.6, 0.36, 0.24), (0, 0, -0.04), BLACK, bevel=0.04)
    b.box((0.26, 0.05, 0.14), (0, -0.19, -0.03), YELLOW, bevel=0.015)


def mesh_spine(b, s):
    b.box((0.46, 0.3, 0.28), (0, 0, 0.12), BLACK, bevel=0.04)
    for z in (0.05, 0.13, 0.21):
        b.box((0.32, 0.04, 0.045), (0, -0.16, z), TRIM, bevel=0.01)


def mesh_chest(b, s):
    prof = [(-0.26, 0.0), (0.24, 0.0), (0.24, 0.46), (-0.08, 0.48), (-0.3, 0.3)]
    b.prism(prof, 0.92, (0, 0, 0), YELLOW, bevel=0.05, segments=2, axis="X")
    b.cyl(0.1, 0.06, (0, -0.27, 0.22), BLACK, rot=(90, 0, 0), verts=10, bevel=0.01)
    b.cyl(0.07, 0.07, (0, -0.285, 0.22), GLOW, rot=(90, 0, 0), verts=10, bevel=0.01)   # core
    for s2 in (1, -1):
        b.box((0.14, 0.04, 0.3), (s2 * 0.28, -0.27, 0.2), BLACK, bevel=0.012)          # black side stripes
    b.box((0.94, 0.09, 0.09), (0, -0.27, 0.02), BLACK, bevel=0.02)                   # bumper
    b.box((0.3, 0.22, 0.07), (0, 0.02, 0.49), BLACK, bevel=0.02)                     # collar
    for s2 in (1, -1):
        b.box((0.16, 0.34, 0.2), (s2 * 0.44, -0.01, 0.36), BLACK, bevel=0.03)


def mesh_head(b, s):
    b.cyl(0.06, 0.1, (0, 0, 0.03), TRIM, verts=8, bevel=0.01)
    b.box((0.3, 0.28, 0.24), (0, 0, 0.17), YELLOW, bevel=0.05, segments=2)
    b.box((0.26, 0.04, 0.1), (0, -0.145, 0.16), BLACK, bevel=0.015)       # visor
    b.box((0.08, 0.03, 0.04), (0.06, -0.165, 0.17), GLOW, bevel=0.006)
    b.box((0.08, 0.03, 0.04), (-0.06, -0.165, 0.17), GLOW, bevel=0.006)
    b.box((0.1, 0.3, 0.05), (0, 0.0, 0.3), BLACK, bevel=0.012)            # mohawk
    for s2 in (1, -1):   # bolt antennae
        b.box((0.04, 0.05, 0.16), (s2 * 0.17, 0.0, 0.3), BLACK, rot=(0, s2 * -25, 0), bevel=0.01)
        b.box((0.04, 0.05, 0.12), (s2 * 0.23, 0.0, 0.4), YELLOW, rot=(0, s2 * 20, 0), bevel=0.01)


def mesh_upper_arm(b, s):
    b.box((0.3, 0.34, 0.26), (s * 0.04, 0, 0.03), YELLOW, bevel=0.05, segments=2)
    b.box((0.31, 0.1, 0.27), (s * 0.04, -0.1, 0.03), BLACK, bevel=0.015)
    b.box((0.16, 0.16, 0.26), (0, 0, -0.16), TRIM, bevel=0.03)
    b.cyl(0.08, 0.18, (0, 0, -0.3), BLACK, rot=(0, 90, 0), verts=10, bevel=0.015)


def mesh_fore_arm(b, s):
    # The gauntlet: the buggy's front fender.
    b.box((0.42, 0.46, 0.5), (0, 0, -0.25), YELLOW, bevel=0.06, segments=2)
    for z in (-0.12, -0.38):
        b.box((0.43, 0.47, 0.06), (0, 0, z), BLACK, bevel=0.015)
    for z in (-0.2, -0.25, -0.3):
        b.box((0.2, 0.04, 0.025), (0, -0.235, z), GLOW, bevel=0.005)      # vents
    b.box((0.06, 0.34, 0.36), (s * -0.22, 0, -0.26), BLACK, bevel=0.015)


def mesh_hand(b, s):
    b.box((0.26, 0.28, 0.22), (0, 0, -0.11), BLACK, bevel=0.04)
    b.box((0.25, 0.06, 0.09), (0, -0.15, -0.15), TRIM, bevel=0.015)
    b.box((0.07, 0.08, 0.1), (s * -0.14, -0.06, -0.06), TRIM, bevel=0.015)


def mesh_thigh(b, s):
    b.box((0.24, 0.28, 0.38), (0, 0, -0.19), BLACK, bevel=0.04)
    b.box((0.06, 0.26, 0.3), (s * 0.12, 0, -0.2), YELLOW, bevel=0.02)


def mesh_shin(b, s):
    b.box((0.32, 0.36, 0.42), (0, 0, -0.21), YELLOW, bevel=0.05, segments=2)
    b.box((0.3, 0.08, 0.16), (0, -0.18, -0.06), BLACK, bevel=0.03)
    bolt(b, (0, -0.18, -0.27), 0.8)
    b.box((0.05, 0.3, 0.16), (s * -0.16, 0, -0.3), BLACK, bevel=0.015)


def mesh_foot(b, s):
    b.box((0.28, 0.42, 0.16), (0, -0.08, -0.04), BLACK, bevel=0.04)
    b.box((0.26, 0.12, 0.1), (0, -0.26, -0.07), YELLOW, bevel=0.025)
    b.box((0.18, 0.03, 0.06), (0, 0.135, -0.02), TAIL, bevel=0.008)


# --------------------------------------------------------------------------- buggy
def mesh_wheel(b):
    b.cyl(0.5, 0.44, (0, 0, 0), TYRE, rot=(0, 90, 0), verts=14, bevel=0.06, segments=2)
    for x in (-0.16, 0.0, 0.16):   # chunky tread blocks
        b.cyl(0.52, 0.07, (x, 0, 0), TYRE, rot=(0, 90, 0), verts=7, bevel=0.01)
    b.cyl(0.27, 0.45, (0, 0, 0), YELLOW, rot=(0, 90, 0), verts=8, bevel=0.02)
    b.cyl(0.1, 0.48, (0, 0, 0), BLACK, rot=(0, 90, 0), verts=6, bevel=0.015)


def mesh_light(b):
    b.box((0.16, 0.04, 0.1), (0, 0, 0), GLOW, bevel=0.012)


def mesh_body(b):
    """The tub, skid plate and engine in buggy space (origin on the ground under the centre)."""
    b.box((1.24, 2.9, 0.16), (0, 0.0, 0.42), BLACK, bevel=0.04)               # floor pan
    b.box((1.1, 0.5, 0.1), (0, -1.55, 0.38), TRIM, rot=(20, 0, 0), bevel=0.02)  # skid plate
    for s in (1, -1):
        b.box((0.24, 1.7, 0.38), (s * 0.62, 0.05, 0.68), YELLOW, bevel=0.05, segments=2)  # side pods
        b.box((0.25, 1.7, 0.07), (s * 0.62, 0.05, 0.7), BLACK, bevel=0.01)
        b.cyl(0.05, 1.6, (s * 0.78, 0.05, 0.45), BLACK, rot=(90, 0, 0), verts=6, bevel=0.01)  # nerf bars
        b.cyl(0.045, 0.5, (s * 0.22, 1.55, 1.0), TRIM, rot=(-30, 0, 0), verts=8, bevel=0.01)  # exhausts
        b.box((0.12, 0.05, 0.08), (s * 0.42, 1.72, 0.72), TAIL, bevel=0.01)
    b.box((0.86, 0.7, 0.5), (0, 1.3, 0.78), TRIM, bevel=0.05)                 # engine
    for z in (0.66, 0.78, 0.9):
        b.box((0.9, 0.6, 0.04), (0, 1.3, z), BLACK, bevel=0.005)
    b.box((1.5, 0.12, 0.12), (0, 1.72, 0.52), BLACK, bevel=0.03)              # rear bar
    b.box((1.5, 0.12, 0.12), (0, -1.95, 0.55), BLACK, bevel=0.03)             # front bar
    for s in (1, -1):
        b.box((0.1, 0.12, 0.34), (s * 0.5, -1.9, 0.66), BLACK, bevel=0.02)
    b.box((1.6, 0.3, 0.06), (0, 1.85, 1.28), YELLOW, bevel=0.02)             # wing
    for s in (1, -1):
        b.box((0.06, 0.12, 0.4), (s * 0.5, 1.8, 1.08), BLACK, bevel=0.01)


def mesh_cabin(b):
    """Seats and the roll cage in buggy space."""
    for s in (1, -1):
        b.box((0.4, 0.5, 0.12), (s * 0.26, 0.2, 0.58), BLACK, bevel=0.03)      # seat
        b.box((0.4, 0.12, 0.56), (s * 0.26, 0.48, 0.84), BLACK, rot=(-12, 0, 0), bevel=0.03)
        b.box((0.07, 0.07, 1.1), (s * 0.62, 0.72, 1.12), BLACK, bevel=0.01)    # rear hoop posts
        b.box((0.07, 0.07, 1.26), (s * 0.62, -0.42, 1.08), BLACK, rot=(-24, 0, 0), bevel=0.01)  # A posts
        b.box((0.07, 1.0, 0.07), (s * 0.62, 0.14, 1.66), BLACK, bevel=0.01)    # roof rails
    b.box((1.32, 0.07, 0.07), (0, 0.72, 1.66), BLACK, bevel=0.01)
    b.box((1.32, 0.07, 0.07), (0, -0.42 - 0.25, 1.66), BLACK, bevel=0.01)
    b.box((1.2, 0.14, 0.1), (0, -0.6, 1.74), YELLOW, bevel=0.02)               # light bar
    for x in (-0.4, -0.14, 0.14, 0.4):
        b.box((0.16, 0.04, 0.07), (x, -0.68, 1.74), GLOW, bevel=0.01)
    b.box((0.32, 0.07, 0.07), (0, -0.2, 0.94), TRIM, rot=(-30, 0, 0), bevel=0.01)  # wheel column


# --------------------------------------------------------------------------- fold
def car_pose(plan, world_rest):
    car = {
        "Hips": ((0, -0.2, 0.56), q(90), 1.0),
        "Spine": ((0, -0.7, 0.56), q(90), 1.0),
        "Chest": ((0, -1.6, 0.5), q(0), 1.0),
        "Head": ((0, -0.9, 0.6), q(0), 0.6),
        "UpperArm.L": ((0.86, -0.72, 1.02), q(-90), 0.9),
        "ForeArm.L": ((0.9, -0.98, 1.16), q(-90), 1.0),
        "Hand.L": ((0.9, -1.5, 1.16), q(-90), 0.6),
        "Thigh.L": ((0.42, 0.4, 0.62), q(90), 1.0),
        "Shin.L": ((0.9, 0.92, 1.14), q(90), 1.0),
        "Foot.L": ((0.9, 1.46, 1.08), q(0), 0.9),
    }
    for k in list(car):
        if k.endswith(".L"):
            (x, y, z), r, s = car[k]
            car[k[:-2] + ".R"] = ((-x, y, z), r, s)
    return car


def plan():
    sp = robot.Plan("Volt", "hero_volt")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    one = Quaternion()
    car = ("world", (0, 0, 0), one, 1.0, (0, 0, 0))
    sp.parts = [
        {"name": "Light.L", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (0.3, -0.275, 0.38), one, 1.0)},
        {"name": "Light.R", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (-0.3, -0.275, 0.38), one, 1.0)},
    ]
    for w, parent, loc, scale, y in (("F", "ForeArm", (0.26, 0.0, -0.26), 0.66, -1.28),
                                     ("R", "Shin", (0.22, 0.03, -0.22), 0.6, 1.2)):
        for side, s in (("L", 1), ("R", -1)):
            sp.parts.append({"name": "Wheel." + w + side, "parent": parent + "." + side, "mesh": mesh_wheel,
                             "rest": ("local", (s * loc[0], loc[1], loc[2]), one, scale),
                             "car": ("world", (s * 0.98, y, 0.5), one, 1.0, (0, 0, 0))})
    sp.parts.append({"name": "Body", "parent": "Hips", "mesh": mesh_body,
                     "rest": ("world", (0, 0.32, 0.86), q(-90), (0.42, 0.24, 0.32), (0, 0.0, 0.8)), "car": car})
    sp.parts.append({"name": "Cabin", "parent": "Chest", "mesh": mesh_cabin,
                     "rest": ("world", (0, 0.44, 1.36), q(-90), 0.42, (0, 0.15, 1.1)), "car": car})
    sp.car = car_pose
    sp.windows = {
        "Head": (0.04, 0.3),
        "UpperArm": (0.06, 0.5), "ForeArm": (0.1, 0.6), "Hand": (0.06, 0.4),
        "Hips": (0.12, 0.68), "Spine": (0.15, 0.68), "Chest": (0.2, 0.76),
        "Thigh": (0.2, 0.74), "Shin": (0.25, 0.8), "Foot": (0.32, 0.84),
        "Body": (0.3, 0.86), "Cabin": (0.4, 0.92),
        "Wheel": (0.5, 0.94), "Light": (0.0, 1.0),
    }
    sp.hop = 0.5
    sp.arm_swing = 0.8
    return sp


robot.script_main(plan(), form={"form_root": "VoltForm",
                                "keep": ("Cabin", "Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR", "Light.L", "Light.R")})
