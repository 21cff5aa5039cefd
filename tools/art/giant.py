"""The giant: a heavily armoured gunmetal and orange robot, 6.6 m tall.

    blender -b -P tools/art/giant.py

The same rigid-part rig and clips as the heroes (tools/art/robot.py), built at hero size
and scaled three times, so its Walk and Run carry three times a hero's root motion. It
has no vehicle: TransformerToCar is its power-up (crouch, brace, rise and flex, back to
standing) and CarToTransformer its power-down (sag, sink to a half kneel, vent, rise);
both start and end standing, and the game scales the change object while they play.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot  # noqa: E402

GUN, ORANGE, TRIM = "Giant.Gunmetal", "Giant.Orange", "Giant.Trim"
METAL, GLOW = "Giant.Metal", "Giant.Glow"

# Hero-size layout (2.2 m); the script scales it by three.
JOINTS = [
    ("Hips", None, (0.0, 0.0, 0.98)),
    ("Spine", "Hips", (0.0, 0.0, 1.1)),
    ("Chest", "Spine", (0.0, 0.0, 1.36)),
    ("Head", "Chest", (0.0, 0.0, 1.9)),
    ("UpperArm.L", "Chest", (0.76, 0.0, 1.76)),
    ("ForeArm.L", "UpperArm.L", (0.82, 0.0, 1.36)),
    ("Hand.L", "ForeArm.L", (0.85, 0.0, 0.96)),
    ("UpperArm.R", "Chest", (-0.76, 0.0, 1.76)),
    ("ForeArm.R", "UpperArm.R", (-0.82, 0.0, 1.36)),
    ("Hand.R", "ForeArm.R", (-0.85, 0.0, 0.96)),
    ("Thigh.L", "Hips", (0.28, 0.0, 0.96)),
    ("Shin.L", "Thigh.L", (0.3, 0.0, 0.52)),
    ("Foot.L", "Shin.L", (0.31, 0.0, 0.12)),
    ("Thigh.R", "Hips", (-0.28, 0.0, 0.96)),
    ("Shin.R", "Thigh.R", (-0.3, 0.0, 0.52)),
    ("Foot.R", "Shin.R", (-0.31, 0.0, 0.12)),
]


def mesh_hips(b, s):
    b.box((0.78, 0.44, 0.28), (0, 0, -0.04), TRIM, bevel=0.05)
    for s2 in (1, -1):   # tassets
        b.box((0.3, 0.06, 0.3), (s2 * 0.22, -0.24, -0.1), GUN, rot=(8, 0, 0), bevel=0.02)
        b.box((0.31, 0.065, 0.06), (s2 * 0.22, -0.255, -0.22), ORANGE, rot=(8, 0, 0), bevel=0.01)
    b.box((0.16, 0.07, 0.16), (0, -0.24, -0.05), ORANGE, bevel=0.02)


def mesh_spine(b, s):
    b.box((0.6, 0.36, 0.32), (0, 0, 0.14), TRIM, bevel=0.05)
    for z in (0.05, 0.14, 0.23):
        b.box((0.46, 0.05, 0.05), (0, -0.19, z), METAL, bevel=0.012)


def mesh_chest(b, s):
    prof = [(-0.32, 0.0), (0.26, 0.0), (0.28, 0.5), (-0.1, 0.58), (-0.36, 0.4)]
    b.prism(prof, 1.12, (0, 0, 0), GUN, bevel=0.05, segments=2, axis="X")
    b.prism([(-0.1, 0.08), (0.1, 0.08), (0.16, 0.34), (-0.16, 0.34)], 0.06, (0, -0.335, 0), TRIM,
            bevel=0.01, axis="Y")
    b.cyl(0.1, 0.06, (0, -0.37, 0.22), GLOW, rot=(90, 0, 0), verts=8, bevel=0.01)   # furnace core
    for s2 in (1, -1):
        b.box((0.3, 0.06, 0.26), (s2 * 0.34, -0.33, 0.3), ORANGE, rot=(0, s2 * 8, 0), bevel=0.02)  # pecs
        for z in (0.08, 0.14):
            b.box((0.2, 0.04, 0.03), (s2 * 0.34, -0.33, z), GLOW, bevel=0.005)             # vents
        b.box((0.18, 0.42, 0.26), (s2 * 0.54, -0.02, 0.44), TRIM, bevel=0.03)
        b.cyl(0.06, 0.5, (s2 * 0.26, 0.3, 0.52), METAL, verts=8, bevel=0.01)             # exhausts
        b.cyl(0.07, 0.06, (s2 * 0.26, 0.3, 0.78), TRIM, verts=8, bevel=0.01)
    b.box((0.4, 0.3, 0.12), (0, 0.02, 0.6), TRIM, bevel=0.03)                              # gorget


def mesh_head(b, s):
    b.box((0.3, 0.3, 0.26), (0, 0.0, 0.15), GUN, bevel=0.04, segments=2)
    b.box((0.24, 0.04, 0.08), (0, -0.16, 0.16), TRIM, bevel=0.01)
    b.box((0.22, 0.03, 0.035), (0, -0.18, 0.165), GLOW, bevel=0.006)                 # eye slit
    b.box((0.18, 0.05, 0.08), (0, -0.16, 0.06), ORANGE, bevel=0.015)                 # jaw
    b.box((0.08, 0.36, 0.12), (0, 0.0, 0.32), ORANGE, bevel=0.02)                    # crest
    for s2 in (1, -1):   # horns
        b.box((0.06, 0.08, 0.22), (s2 * 0.18, -0.02, 0.3), ORANGE, rot=(0, s2 * -30, 0), bevel=0.015)
        b.box((0.07, 0.26, 0.22), (s2 * 0.17, 0.02, 0.14), TRIM, bevel=0.015)


def mesh_upper_arm(b, s):
    b.box((0.46, 0.56, 0.4), (s * 0.06, 0, 0.06), GUN, bevel=0.06, segments=2)       # pauldron
    b.box((0.48, 0.58, 0.09), (s * 0.06, 0, 0.22), ORANGE, bevel=0.03)
    b.prism([(-0.08, 0.0), (0.08, 0.0), (0.0, 0.2)], 0.08, (s * 0.16, 0, 0.26), TRIM, bevel=0.01, axis="X")
    b.prism([(-0.07, 0.0), (0.07, 0.0), (0.0, 0.16)], 0.08, (s * 0.0, 0, 0.26), TRIM, bevel=0.01, axis="X")
    b.box((0.24, 0.24, 0.34), (0, 0, -0.22), TRIM, bevel=0.04)
    b.cyl(0.11, 0.26, (0, 0, -0.4), TRIM, rot=(0, 90, 0), verts=10, bevel=0.02)


def mesh_fore_arm(b, s):
    b.box((0.34, 0.36, 0.4), (0, 0, -0.2), GUN, bevel=0.05, segments=2)
    b.box((0.36, 0.38, 0.08), (0, 0, -0.06), ORANGE, bevel=0.02)
    b.box((0.36, 0.38, 0.06), (0, 0, -0.34), ORANGE, bevel=0.02)
    b.box((0.08, 0.3, 0.3), (s * 0.18, 0, -0.2), TRIM, bevel=0.02)


def mesh_hand(b, s):
    b.box((0.26, 0.28, 0.24), (0, 0, -0.12), TRIM, bevel=0.04)
    b.box((0.26, 0.07, 0.1), (0, -0.15, -0.17), ORANGE, bevel=0.015)                # knuckles
    b.box((0.07, 0.08, 0.1), (s * -0.14, -0.07, -0.07), METAL, bevel=0.015)


def mesh_thigh(b, s):
    b.box((0.34, 0.38, 0.44), (0, 0, -0.22), TRIM, bevel=0.05)
    b.box((0.36, 0.08, 0.36), (0, -0.19, -0.22), GUN, bevel=0.02)
    b.box((0.08, 0.34, 0.36), (s * 0.18, 0, -0.22), GUN, bevel=0.02)


def mesh_shin(b, s):
    b.box((0.4, 0.44, 0.44), (0, 0, -0.22), GUN, bevel=0.05, segments=2)
    b.box((0.3, 0.1, 0.2), (0, -0.23, -0.04), ORANGE, rot=(-10, 0, 0), bevel=0.03)  # knee
    b.box((0.42, 0.46, 0.06), (0, 0, -0.34), ORANGE, bevel=0.015)
    b.box((0.06, 0.3, 0.2), (s * -0.2, 0, -0.24), TRIM, bevel=0.015)


def mesh_foot(b, s):
    b.box((0.4, 0.56, 0.18), (0, -0.08, -0.03), TRIM, bevel=0.05)
    b.box((0.38, 0.16, 0.12), (0, -0.32, -0.07), ORANGE, bevel=0.03)
    b.box((0.3, 0.12, 0.1), (0, 0.19, -0.06), GUN, bevel=0.02)


def sided(d):
    """Mirror a pose written for the left side onto the right."""
    out = dict(d)
    for k, (x, y, z) in d.items():
        if k.endswith(".L"):
            out[k[:-2] + ".R"] = (x, -y, -z)
    return out


REST = ({}, 0.0)
POWER_UP = [
    (0.0, {}, 0.0, True),
    (0.5, sided({"Spine": (-22, 0, 0), "Head": (18, 0, 0), "UpperArm.L": (-20, 0, -10),
                 "ForeArm.L": (-60, 0, 0), "Thigh.L": (0, -6, 0)}), 0.3, True),          # crouch
    (1.0, sided({"Spine": (-30, 0, 0), "Chest": (-6, 0, 0), "Head": (26, 0, 0),
                 "UpperArm.L": (-42, -26, 0), "ForeArm.L": (-105, 0, 0), "Hand.L": (0, -20, 0),
                 "Thigh.L": (0, -8, 0)}), 0.36, True),                                  # brace
    (1.6, sided({"Spine": (10, 0, 0), "Chest": (6, 0, 0), "Head": (-22, 0, 0),
                 "UpperArm.L": (-10, -62, 0), "ForeArm.L": (-30, 0, 0), "Thigh.L": (0, -5, 0)}), 0.0, True),  # rise
    (2.1, sided({"Spine": (6, 0, 0), "Chest": (8, 0, 0), "Head": (-14, 0, 0),
                 "UpperArm.L": (0, -86, 0), "ForeArm.L": (0, -100, 0), "Hand.L": (0, -10, 0),
                 "Thigh.L": (0, -6, 0)}), 0.06, True),                                  # flex
    (2.5, {}, 0.0, True),
]
POWER_DOWN = [
    (0.0, {}, 0.0, True),
    (0.6, sided({"Spine": (-12, 0, 0), "Head": (28, 0, 0), "UpperArm.L": (4, -2, 0),
                 "ForeArm.L": (-6, 0, 0)}), 0.16, True),                                # sag
    (1.3, sided({"Spine": (-28, 0, 0), "Chest": (-8, 0, 0), "Head": (36, 0, 0),
                 "UpperArm.L": (6, -4, 0), "ForeArm.L": (-10, 0, 0), "Thigh.L": (0, -8, 0)}), 0.5, True),  # sink
    (1.8, sided({"Spine": (-26, 0, 0), "Chest": (-4, 0, 0), "Head": (30, 0, 0),
                 "UpperArm.L": (4, -6, 0), "ForeArm.L": (-14, 0, 0), "Thigh.L": (0, -8, 0)}), 0.46, True),  # vent
    (2.5, {}, 0.0, True),
]


def plan():
    sp = robot.Plan("Giant", "giant")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    sp.scale = 3.0
    sp.change = (POWER_UP, POWER_DOWN)
    sp.arm_swing = 0.8
    return sp


robot.make(plan())
