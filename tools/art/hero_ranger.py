"""The ranger: a red and white robot hero, about 2.2 m tall, that folds into a 4 m car.

    blender -b -P tools/art/hero_ranger.py

One rigid-part rig (no skin): joint nodes with identity rest rotations, each with its
part mesh "<Joint>.Mesh" under it. The car's parts are nodes of the same tree: the chest
is the nose and bonnet (its lamps Light.L / Light.R are the headlights), the shoulders
are the front wings, the front wheels come out of the forearms and the rear wheels out
of the shins, the legs make the rear quarters, the heels carry the tail lamps, `Body`
(sills, doors, deck, bumpers) unfolds from the hips' back and `Cabin` from the chest's.

Clips (tools/art/robot.py records them): Idle, Walk, Run, Airborne, Crouch loop;
TransformerToCar and CarToTransformer (2.5 s each, one shot) end in the car and in the
robot standing. The car pose is the last frame of TransformerToCar; its wheels have their
axle on local X there. hero_ranger_form.glb is that car alone (`RangerForm`), the body
the game drives.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot  # noqa: E402
from mathutils import Quaternion  # noqa: E402
from robot import q  # noqa: E402

RED, WHITE, TRIM, METAL = "Ranger.Red", "Ranger.White", "Ranger.Trim", "Ranger.Metal"
GLASS, GLOW, TAIL, TYRE = "Ranger.Glass", "Ranger.Glow", "Ranger.Tail", "Ranger.Tyre"

# Joint rest positions in model space (Blender: Z up, facing -Y, left = +X), parents.
JOINTS = [
    ("Hips", None, (0.0, 0.0, 1.00)),
    ("Spine", "Hips", (0.0, 0.0, 1.12)),
    ("Chest", "Spine", (0.0, 0.0, 1.40)),
    ("Head", "Chest", (0.0, 0.0, 1.92)),
    ("UpperArm.L", "Chest", (0.66, 0.0, 1.80)),
    ("ForeArm.L", "UpperArm.L", (0.70, 0.0, 1.40)),
    ("Hand.L", "ForeArm.L", (0.72, 0.0, 1.02)),
    ("UpperArm.R", "Chest", (-0.66, 0.0, 1.80)),
    ("ForeArm.R", "UpperArm.R", (-0.70, 0.0, 1.40)),
    ("Hand.R", "ForeArm.R", (-0.72, 0.0, 1.02)),
    ("Thigh.L", "Hips", (0.24, 0.0, 0.98)),
    ("Shin.L", "Thigh.L", (0.26, 0.0, 0.54)),
    ("Foot.L", "Shin.L", (0.27, 0.0, 0.12)),
    ("Thigh.R", "Hips", (-0.24, 0.0, 0.98)),
    ("Shin.R", "Thigh.R", (-0.26, 0.0, 0.54)),
    ("Foot.R", "Shin.R", (-0.27, 0.0, 0.12)),
]

CHEST_PROFILE = [(-0.30, 0.0), (0.24, 0.0), (0.24, 0.52), (-0.10, 0.52), (-0.30, 0.34)]


def grown(profile, d):
    """The side profile pushed out by d (a stripe painted over the chest)."""
    cy = sum(p[0] for p in profile) / len(profile)
    cz = sum(p[1] for p in profile) / len(profile)
    out = []
    for (y, z) in profile:
        dy, dz = y - cy, z - cz
        ln = math.hypot(dy, dz)
        out.append((y + dy / ln * d * 1.4, z + dz / ln * d * 1.4))
    return out


# --------------------------------------------------------------------------- meshes
def mesh_hips(b):
    b.box((0.66, 0.36, 0.24), (0, -0.01, -0.04), TRIM, bevel=0.04)
    b.box((0.26, 0.04, 0.14), (0, -0.2, -0.03), WHITE, bevel=0.015)
    b.box((0.12, 0.045, 0.07), (0, -0.215, -0.03), RED, bevel=0.01)


def mesh_spine(b):
    b.box((0.52, 0.30, 0.32), (0, -0.01, 0.14), TRIM, bevel=0.04)
    for z in (0.06, 0.15, 0.24):
        b.box((0.36, 0.04, 0.05), (0, -0.165, z), METAL, bevel=0.012)


def mesh_chest(b):
    b.prism(CHEST_PROFILE, 1.04, (0, 0, 0), RED, bevel=0.04, segments=2, axis="X")
    b.prism(grown(CHEST_PROFILE, 0.012), 0.22, (0, 0, 0), WHITE, bevel=0.01, axis="X")
    # Grille and bumper under the headlights: the car's face is the robot's chest.
    b.box((0.5, 0.05, 0.18), (0, -0.30, 0.14), TRIM, bevel=0.015)
    for z in (0.09, 0.14, 0.19):
        b.box((0.44, 0.03, 0.022), (0, -0.325, z), METAL, bevel=0.006)
    b.box((1.0, 0.08, 0.08), (0, -0.30, 0.02), TRIM, bevel=0.02)
    # Collar around the neck and armoured shoulder mounts.
    b.box((0.36, 0.24, 0.07), (0, 0.02, 0.54), TRIM, bevel=0.02)
    for s in (1, -1):
        b.box((0.14, 0.36, 0.2), (s * 0.5, -0.02, 0.42), TRIM, bevel=0.03)
        b.box((0.12, 0.04, 0.2), (s * 0.25, -0.205, 0.36), TRIM, rot=(-48, 0, 0), bevel=0.012)


def mesh_head(b):
    b.cyl(0.07, 0.1, (0, 0, 0.03), METAL, verts=8, bevel=0.01)
    b.box((0.32, 0.3, 0.26), (0, 0, 0.19), WHITE, bevel=0.04, segments=2)
    b.box((0.06, 0.3, 0.07), (0, -0.01, 0.33), RED, bevel=0.015)       # crest
    b.box((0.24, 0.04, 0.16), (0, -0.15, 0.15), TRIM, bevel=0.015)     # face plate
    b.box((0.26, 0.03, 0.045), (0, -0.17, 0.19), GLOW, bevel=0.008)   # visor eyes
    b.box((0.1, 0.03, 0.03), (0, -0.168, 0.11), METAL, bevel=0.006)   # mouth grille
    for s in (1, -1):
        b.box((0.04, 0.1, 0.2), (s * 0.17, 0.0, 0.22), RED, bevel=0.012)  # antennae
        b.box((0.03, 0.05, 0.14), (s * 0.18, 0.03, 0.38), RED, rot=(0, s * -12, 0), bevel=0.01)


def mesh_upper_arm(b, s):
    b.box((0.34, 0.42, 0.26), (s * 0.04, 0, 0.04), RED, bevel=0.04, segments=2)     # shoulder = front wing
    b.box((0.345, 0.1, 0.265), (s * 0.04, -0.12, 0.04), WHITE, bevel=0.02)
    b.box((0.18, 0.18, 0.36), (0, 0, -0.22), TRIM, bevel=0.03)
    b.cyl(0.085, 0.2, (0, 0, -0.4), TRIM, rot=(0, 90, 0), verts=10, bevel=0.015)  # elbow


def mesh_fore_arm(b, s):
    b.box((0.24, 0.26, 0.36), (0, 0, -0.19), WHITE, bevel=0.04, segments=2)
    b.box((0.25, 0.1, 0.12), (0, -0.09, -0.08), RED, bevel=0.02)
    b.box((0.06, 0.2, 0.3), (s * -0.12, 0, -0.2), TRIM, bevel=0.015)


def mesh_hand(b, s):
    b.box((0.16, 0.18, 0.16), (0, 0, -0.08), TRIM, bevel=0.03)
    b.box((0.15, 0.05, 0.08), (0, -0.1, -0.12), METAL, bevel=0.012)
    b.box((0.05, 0.06, 0.08), (s * -0.09, -0.05, -0.05), METAL, bevel=0.012)  # thumb


def mesh_thigh(b, s):
    b.box((0.26, 0.3, 0.42), (0, 0, -0.21), TRIM, bevel=0.04)
    b.box((0.28, 0.08, 0.36), (0, 0.13, -0.22), RED, bevel=0.02)       # back plate = rear deck side
    b.box((0.06, 0.28, 0.34), (s * 0.13, 0, -0.22), RED, bevel=0.02)   # outer plate


def mesh_shin(b, s):
    b.box((0.32, 0.36, 0.44), (0, -0.01, -0.22), WHITE, bevel=0.04, segments=2)
    b.box((0.3, 0.08, 0.2), (0, -0.18, -0.08), RED, bevel=0.03)          # knee guard
    b.box((0.3, 0.06, 0.3), (0, 0.17, -0.24), RED, bevel=0.02)           # calf = rear wing top
    b.box((0.05, 0.3, 0.16), (s * -0.16, 0, -0.32), TRIM, bevel=0.015)


def mesh_foot(b, s):
    b.box((0.26, 0.42, 0.16), (0, -0.09, -0.04), TRIM, bevel=0.04)
    b.box((0.24, 0.12, 0.1), (0, -0.27, -0.07), RED, bevel=0.025)        # toe cap
    b.box((0.18, 0.03, 0.06), (0, 0.125, -0.02), TAIL, bevel=0.008)      # heel = tail lamp


def mesh_wheel(b):
    b.cyl(0.34, 0.24, (0, 0, 0), TYRE, rot=(0, 90, 0), verts=14, bevel=0.04, segments=2)
    b.cyl(0.21, 0.25, (0, 0, 0), METAL, rot=(0, 90, 0), verts=10, bevel=0.015)
    b.cyl(0.08, 0.27, (0, 0, 0), RED, rot=(0, 90, 0), verts=8, bevel=0.01)
    for a in (0, 60, 120):
        b.box((0.262, 0.36, 0.05), (0, 0, 0), TRIM, rot=(a, 0, 0), bevel=0.0)


def mesh_light(b):
    b.box((0.2, 0.04, 0.09), (0, 0, 0), GLOW, bevel=0.012)


def mesh_body(b):
    """The car's lower shell in car space (origin on the ground under the centre)."""
    b.box((1.6, 2.0, 0.12), (0, 0, 0.28), TRIM, bevel=0.03)                  # floor pan
    for s in (1, -1):
        b.box((0.18, 1.9, 0.54), (s * 0.87, 0, 0.56), RED, bevel=0.04, segments=2)   # doors
        b.box((0.185, 1.9, 0.08), (s * 0.87, 0, 0.66), WHITE, bevel=0.015)            # stripe
        b.box((0.19, 1.7, 0.08), (s * 0.87, 0, 0.3), TRIM, bevel=0.02)                # sill
        b.box((0.05, 0.1, 0.06), (s * 0.97, -0.55, 0.74), TRIM, bevel=0.01)           # mirror stem
    b.box((1.9, 1.0, 0.1), (0, 1.45, 0.78), RED, bevel=0.03)                 # rear deck
    b.box((0.22, 1.0, 0.11), (0, 1.45, 0.785), WHITE, bevel=0.01)
    b.box((1.94, 0.12, 0.08), (0, 1.95, 0.82), TRIM, bevel=0.02)             # spoiler lip
    b.box((1.92, 0.16, 0.22), (0, 1.95, 0.34), TRIM, bevel=0.04)             # rear bumper
    b.box((1.92, 0.16, 0.18), (0, -1.96, 0.3), TRIM, bevel=0.04)             # front bumper
    b.box((1.9, 0.3, 0.06), (0, -2.02, 0.22), RED, bevel=0.02)               # front splitter


def mesh_cabin(b):
    """The glasshouse and roof in car space."""
    prof = [(-0.92, 0.82), (0.95, 0.82), (0.62, 1.3), (-0.36, 1.33)]
    b.prism(prof, 1.5, (0, 0, 0), GLASS, bevel=0.03, axis="X")
    b.box((1.44, 0.98, 0.08), (0, 0.12, 1.34), RED, bevel=0.03)               # roof
    b.box((0.22, 0.98, 0.085), (0, 0.12, 1.345), WHITE, bevel=0.01)
    for s in (1, -1):
        b.box((0.06, 0.14, 0.5), (s * 0.74, 0.2, 1.07), RED, bevel=0.015)        # B pillar
        b.box((0.06, 0.08, 0.6), (s * 0.74, -0.64, 1.07), RED, rot=(-44, 0, 0), bevel=0.015)  # A pillar


# --------------------------------------------------------------------------- rig
def car_pose(plan, world_rest):
    """World placement of each joint in the car (position, rotation, scale)."""
    car_world = {
        "Hips": ((0, -0.45, 0.58), q(90), 1.0),
        "Spine": ((0, -0.98, 0.58), q(90), 1.0),
        "Chest": ((0, -1.62, 0.30), q(0), 1.0),
        "Head": ((0, -1.05, 0.42), q(0), 0.7),
        "UpperArm.L": ((0.74, -1.2, 0.64), q(-90), 1.0),
        "ForeArm.L": ((0.63, -1.11, 0.34), q(-90), 1.0),
        "Hand.L": ((0.63, -1.28, 0.34), q(-90), 0.5),
        "Thigh.L": ((0.42, 0.42, 0.56), q(90), 1.0),
        "Shin.L": ((0.59, 1.08, 0.32), q(90), 1.0),
        "Foot.L": ((0.50, 1.80, 0.56), q(0), 1.0),
    }
    for k in list(car_world):
        if k.endswith(".L"):
            (x, y, z), r, s = car_world[k]
            car_world[k[:-2] + ".R"] = ((-x, y, z), r, s)
    return car_world


def plan():
    sp = robot.Plan("Ranger", "hero_ranger")
    sp.joints = JOINTS
    sp.meshes = {"Hips": lambda b, s: mesh_hips(b), "Spine": lambda b, s: mesh_spine(b),
                 "Chest": lambda b, s: mesh_chest(b), "Head": lambda b, s: mesh_head(b),
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    one = Quaternion()
    car = ("world", (0, 0, 0), one, 1.0, (0, 0, 0))   # car-space meshes: identity in the car
    sp.parts = [
        {"name": "Light.L", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (0.36, -0.305, 0.3), one, 1.0)},
        {"name": "Light.R", "parent": "Chest", "mesh": mesh_light, "rest": ("local", (-0.36, -0.305, 0.3), one, 1.0)},
    ]
    for w, parent, s, rest, drive in (("Wheel.FL", "ForeArm.L", 1, (0.15, 0.0, -0.19), (0.19, 0.0, -0.19)),
                                      ("Wheel.FR", "ForeArm.R", -1, (0.15, 0.0, -0.19), (0.19, 0.0, -0.19)),
                                      ("Wheel.RL", "Shin.L", 1, (0.19, 0.03, -0.22), (0.23, 0.02, -0.2)),
                                      ("Wheel.RR", "Shin.R", -1, (0.19, 0.03, -0.22), (0.23, 0.02, -0.2))):
        sp.parts.append({"name": w, "parent": parent, "mesh": mesh_wheel,
                         "rest": ("local", (s * rest[0], rest[1], rest[2]), one, 0.78),
                         "car": ("local", (s * drive[0], drive[1], drive[2]), one, 1.0)})
    # Folded up on the robot: the shell on the hips' back, the cabin on the chest's.
    sp.parts.append({"name": "Body", "parent": "Hips", "mesh": mesh_body,
                     "rest": ("world", (0, 0.34, 0.95), q(-90), (0.52, 0.27, 0.36), (0, 0, 0.55)), "car": car})
    sp.parts.append({"name": "Cabin", "parent": "Chest", "mesh": mesh_cabin,
                     "rest": ("world", (0, 0.42, 1.8), q(-90), 0.5, (0, 0.0, 1.08)), "car": car})
    sp.car = car_pose
    # When each part moves during TransformerToCar (shares of the clip).
    sp.windows = {
        "Head": (0.04, 0.34),
        "UpperArm": (0.08, 0.55), "ForeArm": (0.12, 0.64), "Hand": (0.08, 0.42),
        "Hips": (0.14, 0.72), "Spine": (0.17, 0.72), "Chest": (0.22, 0.8),
        "Thigh": (0.22, 0.78), "Shin": (0.27, 0.84), "Foot": (0.36, 0.88),
        "Body": (0.32, 0.88), "Cabin": (0.42, 0.93),
        "Wheel": (0.56, 0.96), "Light": (0.0, 1.0),
    }
    return sp


robot.script_main(plan(), form={"form_root": "RangerForm",
                                "keep": ("Cabin", "Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR", "Light.L", "Light.R")})
