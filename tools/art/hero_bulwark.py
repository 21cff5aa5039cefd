"""The bulwark: a wide steel-blue and hazard-yellow robot, 2.5 m tall, that folds into a
6 m cab-over truck.

    blender -b -P tools/art/hero_bulwark.py

The robot's chest is the cab's lower front (grille, lamps, hazard bumper) and its huge
shoulders are the cab's corners; the cab (`Cabin`) rides folded on its back, the flatbed
and chassis (`Body`) down its hips. The front wheels come out of the forearms, the middle
pair out of the thighs and the rear pair out of the shins; the legs fold back under the
deck. Clips and the form file as tools/art/robot.py makes them: hero_bulwark_form.glb is
the truck alone (`BulwarkForm`).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot  # noqa: E402
from mathutils import Quaternion  # noqa: E402
from robot import q  # noqa: E402

BLUE, YELLOW, TRIM, METAL = "Bulwark.Blue", "Bulwark.Yellow", "Bulwark.Trim", "Bulwark.Metal"
GLASS, GLOW, TAIL, TYRE = "Bulwark.Glass", "Bulwark.Glow", "Bulwark.Tail", "Bulwark.Tyre"

JOINTS = [
    ("Hips", None, (0.0, 0.0, 1.10)),
    ("Spine", "Hips", (0.0, 0.0, 1.24)),
    ("Chest", "Spine", (0.0, 0.0, 1.55)),
    ("Head", "Chest", (0.0, 0.0, 2.16)),
    ("UpperArm.L", "Chest", (0.92, 0.0, 2.00)),
    ("ForeArm.L", "UpperArm.L", (0.98, 0.0, 1.52)),
    ("Hand.L", "ForeArm.L", (1.00, 0.0, 1.08)),
    ("UpperArm.R", "Chest", (-0.92, 0.0, 2.00)),
    ("ForeArm.R", "UpperArm.R", (-0.98, 0.0, 1.52)),
    ("Hand.R", "ForeArm.R", (-1.00, 0.0, 1.08)),
    ("Thigh.L", "Hips", (0.32, 0.0, 1.08)),
    ("Shin.L", "Thigh.L", (0.34, 0.0, 0.60)),
    ("Foot.L", "Shin.L", (0.35, 0.0, 0.14)),
    ("Thigh.R", "Hips", (-0.32, 0.0, 1.08)),
    ("Shin.R", "Thigh.R", (-0.34, 0.0, 0.60)),
    ("Foot.R", "Shin.R", (-0.35, 0.0, 0.14)),
]


def hazard(b, size, loc, n, rot=(0, 0, 0)):
    """A yellow band with black chevrons across its front face (-Y)."""
    b.box(size, loc, YELLOW, rot=rot, bevel=0.02)
    w = size[0] / n
    for i in range(n):
        x = loc[0] - size[0] / 2 + w * (i + 0.5)
        b.box((w * 0.32, 0.02, size[2] * 1.25), (x, loc[1] - size[1] / 2 - 0.004, loc[2]), TRIM,
              rot=(0, 35, 0), bevel=0.0)


# --------------------------------------------------------------------------- robot
def mesh_hips(b, s):
    b.box((0.84, 0.46, 0.3), (0, 0, -0.05), TRIM, bevel=0.05)
    b.box((0.34, 0.06, 0.18), (0, -0.25, -0.04), YELLOW, bevel=0.02)
    b.box((0.14, 0.06, 0.08), (0, -0.28, -0.04), TRIM, bevel=0.01)


def mesh_spine(b, s):
    b.box((0.66, 0.38, 0.36), (0, 0, 0.15), TRIM, bevel=0.05)
    for z in (0.06, 0.16, 0.26):
        b.box((0.46, 0.05, 0.06), (0, -0.2, z), METAL, bevel=0.015)


def mesh_chest(b, s):
    b.box((1.32, 0.64, 0.64), (0, 0, 0.32), BLUE, bevel=0.06, segments=2)
    b.box((1.0, 0.05, 0.22), (0, -0.33, 0.46), GLASS, bevel=0.02)           # windscreen band
    b.box((1.06, 0.04, 0.04), (0, -0.335, 0.585), YELLOW, bevel=0.01)
    b.box((0.7, 0.05, 0.2), (0, -0.33, 0.2), TRIM, bevel=0.02)               # grille
    for z in (0.14, 0.2, 0.26):
        b.box((0.62, 0.03, 0.03), (0, -0.36, z), METAL, bevel=0.006)
    hazard(b, (1.36, 0.1, 0.1), (0, -0.33, 0.04), 8)                          # bumper
    for x in (-0.3, 0.0, 0.3):
        b.box((0.12, 0.06, 0.05), (x, -0.2, 0.665), GLOW, bevel=0.01)        # roof marker lamps
    b.box((0.46, 0.3, 0.08), (0, 0.05, 0.66), TRIM, bevel=0.02)              # collar
    for s2 in (1, -1):
        b.box((0.2, 0.5, 0.34), (s2 * 0.7, 0.0, 0.45), TRIM, bevel=0.04)    # shoulder mounts


def mesh_head(b, s):
    b.cyl(0.09, 0.1, (0, 0, 0.03), METAL, verts=8, bevel=0.01)
    b.box((0.38, 0.34, 0.26), (0, 0.02, 0.17), BLUE, bevel=0.04, segments=2)
    b.box((0.44, 0.2, 0.08), (0, 0.06, 0.31), YELLOW, bevel=0.02)            # helmet ridge
    b.box((0.3, 0.04, 0.14), (0, -0.16, 0.13), TRIM, bevel=0.015)            # face plate
    b.box((0.28, 0.03, 0.04), (0, -0.18, 0.17), GLOW, bevel=0.008)           # visor
    for s2 in (1, -1):
        b.box((0.06, 0.24, 0.2), (s2 * 0.21, 0.02, 0.16), TRIM, bevel=0.015)  # ear guards


def mesh_upper_arm(b, s):
    # The pauldron: the cab's corner in the truck, hazard-striped.
    b.box((0.56, 0.66, 0.48), (s * 0.06, 0, 0.04), BLUE, bevel=0.06, segments=2)
    b.box((0.58, 0.68, 0.1), (s * 0.06, 0, 0.26), YELLOW, bevel=0.03)
    hazard(b, (0.5, 0.06, 0.12), (s * 0.06, -0.33, -0.1), 3)
    b.box((0.26, 0.26, 0.36), (0, 0, -0.25), TRIM, bevel=0.04)
    b.cyl(0.12, 0.28, (0, 0, -0.44), TRIM, rot=(0, 90, 0), verts=10, bevel=0.02)


def mesh_fore_arm(b, s):
    b.box((0.36, 0.38, 0.44), (0, 0, -0.22), BLUE, bevel=0.05, segments=2)
    b.box((0.38, 0.4, 0.1), (0, 0, -0.04), YELLOW, bevel=0.02)               # cuff
    b.box((0.08, 0.3, 0.36), (s * -0.19, 0, -0.24), TRIM, bevel=0.02)
    b.cyl(0.05, 0.3, (s * 0.05, 0.2, -0.22), METAL, verts=8, bevel=0.01)     # piston


def mesh_hand(b, s):
    b.box((0.26, 0.28, 0.24), (0, 0, -0.12), TRIM, bevel=0.04)
    b.box((0.25, 0.06, 0.1), (0, -0.15, -0.17), METAL, bevel=0.015)
    b.box((0.07, 0.08, 0.1), (s * -0.14, -0.07, -0.07), METAL, bevel=0.015)


def mesh_thigh(b, s):
    b.box((0.36, 0.4, 0.46), (0, 0, -0.23), TRIM, bevel=0.05)
    b.box((0.08, 0.38, 0.4), (s * 0.19, 0, -0.24), BLUE, bevel=0.025)
    b.box((0.38, 0.08, 0.16), (0, -0.2, -0.1), YELLOW, bevel=0.02)


def mesh_shin(b, s):
    b.box((0.44, 0.48, 0.5), (0, 0, -0.24), BLUE, bevel=0.05, segments=2)
    b.box((0.4, 0.1, 0.18), (0, -0.24, -0.06), YELLOW, bevel=0.03)          # knee guard
    hazard(b, (0.4, 0.06, 0.1), (0, -0.25, -0.36), 3)
    b.box((0.06, 0.38, 0.2), (s * -0.22, 0, -0.34), TRIM, bevel=0.015)


def mesh_foot(b, s):
    b.box((0.42, 0.6, 0.2), (0, -0.1, -0.04), TRIM, bevel=0.05)
    b.box((0.4, 0.16, 0.12), (0, -0.36, -0.08), YELLOW, bevel=0.03)
    b.box((0.26, 0.03, 0.07), (0, 0.205, -0.01), TAIL, bevel=0.008)


# --------------------------------------------------------------------------- truck
def mesh_wheel(b):
    b.cyl(0.52, 0.42, (0, 0, 0), TYRE, rot=(0, 90, 0), verts=16, bevel=0.05, segments=2)
    b.cyl(0.32, 0.43, (0, 0, 0), METAL, rot=(0, 90, 0), verts=10, bevel=0.02)
    b.cyl(0.12, 0.46, (0, 0, 0), YELLOW, rot=(0, 90, 0), verts=8, bevel=0.015)
    for a in (0, 45, 90, 135):
        b.box((0.445, 0.5, 0.06), (0, 0, 0), TRIM, rot=(a, 0, 0), bevel=0.0)


def mesh_light(b):
    b.box((0.26, 0.05, 0.13), (0, 0, 0), GLOW, bevel=0.015)


def mesh_body(b):
    """Chassis and flatbed in truck space (origin on the ground under the centre)."""
    for x in (0.5, -0.5):
        b.box((0.2, 5.7, 0.3), (x, 0.1, 0.78), TRIM, bevel=0.03)            # frame rails
    b.box((2.3, 3.7, 0.18), (0, 1.1, 1.24), BLUE, bevel=0.04)                # deck
    for x in (1.1, -1.1):
        b.box((0.1, 3.7, 0.34), (x, 1.1, 1.47), YELLOW, bevel=0.02)         # side rails
        b.box((0.1, 3.7, 0.06), (x, 1.1, 1.66), TRIM, bevel=0.01)
        b.cyl(0.26, 0.9, (x * 0.8, -0.6, 0.62), METAL, rot=(90, 0, 0), verts=10, bevel=0.03)  # tanks
        b.box((0.5, 0.06, 0.42), (x * 0.9, 2.88, 0.48), TRIM, bevel=0.01)   # mud flaps
        b.box((0.5, 2.1, 0.08), (x * 0.9, 1.65, 1.12), TRIM, bevel=0.02)    # fenders
        b.box((0.3, 0.05, 0.12), (x * 0.8, 3.06, 0.78), TAIL, bevel=0.01)   # tail lamps
    b.box((2.3, 0.14, 0.95), (0, -0.74, 1.8), TRIM, bevel=0.03)              # headboard
    b.box((1.6, 0.16, 0.5), (0, -0.74, 1.8), BLUE, bevel=0.02)
    hazard(b, (2.3, 0.2, 0.24), (0, 2.96, 0.78), 10, rot=(0, 0, 180))       # rear bumper
    b.box((2.34, 0.24, 0.28), (0, -3.04, 0.74), TRIM, bevel=0.05)            # front bumper
    hazard(b, (2.1, 0.06, 0.12), (0, -3.17, 0.76), 9)


def mesh_cabin(b):
    """The cab over the front axle, in truck space."""
    b.box((2.3, 1.9, 1.36), (0, -2.06, 2.28), BLUE, bevel=0.07, segments=2)
    b.box((2.0, 0.06, 0.7), (0, -3.01, 2.42), GLASS, bevel=0.02)             # windscreen
    for x in (1.15, -1.15):
        b.box((0.06, 0.9, 0.56), (x, -2.3, 2.42), GLASS, bevel=0.02)        # side windows
        b.box((0.08, 0.12, 0.4), (x * 1.04, -2.9, 2.3), TRIM, bevel=0.01)  # mirrors
        b.cyl(0.08, 1.7, (x * 0.9, -1.0, 2.2), METAL, verts=8, bevel=0.01)  # exhaust stacks
        b.box((0.3, 1.8, 0.1), (x * 0.9, -2.06, 1.62), YELLOW, bevel=0.02)
    b.box((2.34, 0.5, 0.12), (0, -2.8, 3.0), YELLOW, bevel=0.03)             # sun visor
    for x in (-0.6, -0.3, 0.0, 0.3, 0.6):
        b.box((0.14, 0.08, 0.07), (x, -2.6, 3.09), GLOW, bevel=0.01)
    b.box((2.32, 0.08, 0.1), (0, -3.01, 1.98), TRIM, bevel=0.02)


# --------------------------------------------------------------------------- fold
def car_pose(plan, world_rest):
    car = {
        "Hips": ((0, -1.05, 0.9), q(90), 1.0),
        "Spine": ((0, -1.55, 0.9), q(90), 1.0),
        "Chest": ((0, -2.68, 1.0), q(0), 1.0),
        "Head": ((0, -2.1, 2.1), q(0), 0.6),
        "UpperArm.L": ((0.86, -2.68, 1.28), q(0), 1.0),
        "ForeArm.L": ((0.86, -1.6, 0.98), q(-90), 1.0),
        "Hand.L": ((0.86, -2.0, 0.98), q(-90), 0.5),
        "Thigh.L": ((0.52, -0.5, 0.92), q(90), 1.0),
        "Shin.L": ((0.56, 0.8, 0.92), q(90), 1.0),
        "Foot.L": ((0.8, 2.76, 0.9), q(0, 0, 180), 1.0),
    }
    for k in list(car):
        if k.endswith(".L"):
            (x, y, z), r, s = car[k]
            e = r.to_euler()
            car[k[:-2] + ".R"] = ((-x, y, z), q(e.x * 57.29578, -e.y * 57.29578, -e.z * 57.29578), s)
    return car


def plan():
    sp = robot.Plan("Bulwark", "hero_bulwark")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    one = Quaternion()
    car = ("world", (0, 0, 0), one, 1.0, (0, 0, 0))
    sp.parts = [
        {"name": "Light.L", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (0.5, -0.335, 0.2), one, 1.0)},
        {"name": "Light.R", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (-0.5, -0.335, 0.2), one, 1.0)},
    ]
    wheels = (("FL", "ForeArm", (0.24, 0.0, -0.22), 0.62, -2.06), ("ML", "Thigh", (0.24, 0.0, -0.24), 0.55, 1.05),
              ("RL", "Shin", (0.28, 0.03, -0.26), 0.62, 2.2))
    for w, parent, loc, scale, y in wheels:
        for side, s in (("L", 1), ("R", -1)):
            name = "Wheel." + w[0] + side
            sp.parts.append({"name": name, "parent": parent + "." + side, "mesh": mesh_wheel,
                             "rest": ("local", (s * loc[0], loc[1], loc[2]), one, scale),
                             "car": ("world", (s * 0.96, y, 0.52), one, 1.0, (0, 0, 0))})
    sp.parts.append({"name": "Body", "parent": "Hips", "mesh": mesh_body,
                     "rest": ("world", (0, 0.4, 0.98), q(-90), (0.4, 0.18, 0.26), (0, 0.1, 1.0)), "car": car})
    sp.parts.append({"name": "Cabin", "parent": "Chest", "mesh": mesh_cabin,
                     "rest": ("world", (0, 0.66, 1.92), one, 0.42, (0, -2.06, 2.28)), "car": car})
    sp.car = car_pose
    sp.windows = {
        "Head": (0.04, 0.36),
        "UpperArm": (0.1, 0.58), "ForeArm": (0.14, 0.66), "Hand": (0.1, 0.44),
        "Hips": (0.16, 0.74), "Spine": (0.19, 0.74), "Chest": (0.24, 0.8),
        "Thigh": (0.24, 0.8), "Shin": (0.29, 0.86), "Foot": (0.36, 0.88),
        "Body": (0.3, 0.88), "Cabin": (0.42, 0.94),
        "Wheel": (0.56, 0.96), "Light": (0.0, 1.0),
    }
    sp.hop = 0.45
    sp.arm_swing = 0.7
    return sp


robot.script_main(plan(), form={"form_root": "BulwarkForm",
                                "keep": ("Cabin", "Wheel.FL", "Wheel.FR", "Wheel.ML", "Wheel.MR",
                                         "Wheel.RL", "Wheel.RR", "Light.L", "Light.R")})
