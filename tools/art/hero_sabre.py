"""The sabre: a slim violet and black robot, 2.3 m tall, with claws and a tail, that drops
onto all fours and becomes a panther.

    blender -b -P tools/art/hero_sabre.py

Rigid-part rig as the other heroes (tools/art/robot.py); it has no vehicle parts.
TransformerToCar folds it down into a cat-like crouch on hands and feet (the panther body
then takes its place); CarToTransformer rises from that crouch. hero_sabre_form.glb is the
panther: the big cat of catbody.py (the same skinned body, joints and clips as cat.glb)
in violet and black, its armature `SabreForm`.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catbody  # noqa: E402
import robot  # noqa: E402

VIOLET, BLACK, CLAW, GLOW = "Sabre.Violet", "Sabre.Black", "Sabre.Claw", "Sabre.Glow"

JOINTS = [
    ("Hips", None, (0.0, 0.0, 1.06)),
    ("Spine", "Hips", (0.0, 0.0, 1.18)),
    ("Chest", "Spine", (0.0, 0.0, 1.42)),
    ("Head", "Chest", (0.0, 0.0, 1.94)),
    ("UpperArm.L", "Chest", (0.5, 0.0, 1.80)),
    ("ForeArm.L", "UpperArm.L", (0.54, 0.0, 1.42)),
    ("Hand.L", "ForeArm.L", (0.56, 0.0, 1.04)),
    ("UpperArm.R", "Chest", (-0.5, 0.0, 1.80)),
    ("ForeArm.R", "UpperArm.R", (-0.54, 0.0, 1.42)),
    ("Hand.R", "ForeArm.R", (-0.56, 0.0, 1.04)),
    ("Thigh.L", "Hips", (0.19, 0.0, 1.04)),
    ("Shin.L", "Thigh.L", (0.2, 0.0, 0.58)),
    ("Foot.L", "Shin.L", (0.21, 0.0, 0.12)),
    ("Thigh.R", "Hips", (-0.19, 0.0, 1.04)),
    ("Shin.R", "Thigh.R", (-0.2, 0.0, 0.58)),
    ("Foot.R", "Shin.R", (-0.21, 0.0, 0.12)),
]


def mesh_hips(b, s):
    b.box((0.5, 0.3, 0.22), (0, 0, -0.04), BLACK, bevel=0.04)
    b.box((0.2, 0.04, 0.12), (0, -0.16, -0.03), VIOLET, bevel=0.012)
    # The tail: three tapering plates sweeping back and up from the hips.
    pts = [(0.12, -0.1), (0.42, -0.06), (0.7, 0.1), (0.9, 0.36), (0.98, 0.64)]
    for i, ((y0, z0), (y1, z1)) in enumerate(zip(pts, pts[1:])):
        ln = math.hypot(y1 - y0, z1 - z0) + 0.06
        r = math.degrees(math.atan2(y1 - y0, z1 - z0))
        w = 0.17 - 0.025 * i
        b.box((w, w, ln), (0, (y0 + y1) / 2, (z0 + z1) / 2), BLACK if i % 2 else VIOLET, rot=(-r, 0, 0), bevel=0.02)
    b.box((0.07, 0.07, 0.16), (0, 0.99, 0.72), GLOW, rot=(-10, 0, 0), bevel=0.01)


def mesh_spine(b, s):
    b.box((0.34, 0.24, 0.3), (0, 0, 0.13), BLACK, bevel=0.04)
    for z in (0.05, 0.13, 0.21):
        b.box((0.24, 0.04, 0.04), (0, -0.13, z), VIOLET, bevel=0.008)


def mesh_chest(b, s):
    prof = [(-0.2, 0.0), (0.2, 0.0), (0.42, 0.42), (0.32, 0.54), (-0.32, 0.54), (-0.42, 0.42)]
    b.prism(prof, 0.38, (0, 0, 0), VIOLET, bevel=0.04, segments=2, axis="Y")
    b.prism([(-0.08, 0.06), (0.08, 0.06), (0.2, 0.44), (-0.2, 0.44)], 0.05, (0, -0.185, 0), BLACK,
            bevel=0.01, axis="Y")
    b.prism([(0.0, 0.22), (0.07, 0.31), (0.0, 0.4), (-0.07, 0.31)], 0.05, (0, -0.205, 0), GLOW,
            bevel=0.008, axis="Y")                                         # the core
    b.box((0.26, 0.2, 0.06), (0, 0.02, 0.56), BLACK, bevel=0.02)
    for s2 in (1, -1):
        b.box((0.14, 0.3, 0.16), (s2 * 0.36, 0.0, 0.44), BLACK, bevel=0.03)


def mesh_head(b, s):
    b.cyl(0.06, 0.1, (0, 0, 0.03), BLACK, verts=8, bevel=0.01)
    b.box((0.28, 0.3, 0.22), (0, 0.01, 0.16), VIOLET, bevel=0.04, segments=2)
    b.box((0.16, 0.12, 0.1), (0, -0.16, 0.1), BLACK, bevel=0.02)          # muzzle
    b.box((0.05, 0.03, 0.03), (0, -0.225, 0.12), CLAW, bevel=0.006)
    for s2 in (1, -1):
        b.box((0.08, 0.03, 0.035), (s2 * 0.07, -0.145, 0.2), GLOW, rot=(0, s2 * -14, 0), bevel=0.006)
        b.cyl(0.07, 0.16, (s2 * 0.1, 0.02, 0.33), VIOLET, rot=(0, s2 * -12, 45), verts=4, radius2=0.0, bevel=0.0)
        b.cyl(0.035, 0.1, (s2 * 0.1, 0.005, 0.32), BLACK, rot=(0, s2 * -12, 45), verts=4, radius2=0.0, bevel=0.0)


def mesh_upper_arm(b, s):
    b.box((0.22, 0.28, 0.2), (s * 0.03, 0, 0.03), BLACK, bevel=0.04)
    b.box((0.23, 0.3, 0.07), (s * 0.03, 0, 0.12), VIOLET, bevel=0.02)
    b.box((0.13, 0.14, 0.3), (0, 0, -0.18), VIOLET, bevel=0.03)
    b.cyl(0.065, 0.16, (0, 0, -0.36), BLACK, rot=(0, 90, 0), verts=8, bevel=0.012)


def mesh_fore_arm(b, s):
    b.box((0.17, 0.2, 0.34), (0, 0, -0.18), VIOLET, bevel=0.035)
    b.box((0.05, 0.22, 0.26), (s * 0.09, 0, -0.18), BLACK, bevel=0.012)
    b.box((0.04, 0.05, 0.2), (s * 0.1, 0.12, -0.12), CLAW, rot=(-20, 0, 0), bevel=0.008)  # elbow blade


def mesh_hand(b, s):
    b.box((0.14, 0.16, 0.13), (0, 0, -0.06), BLACK, bevel=0.025)
    for x in (-0.045, 0.0, 0.045):   # claws
        b.box((0.028, 0.04, 0.2), (x, -0.04, -0.2), CLAW, rot=(-14, 0, 0), bevel=0.006)


def mesh_thigh(b, s):
    b.box((0.2, 0.24, 0.42), (0, 0, -0.21), BLACK, bevel=0.035)
    b.box((0.05, 0.22, 0.34), (s * 0.1, 0, -0.22), VIOLET, bevel=0.015)


def mesh_shin(b, s):
    b.box((0.22, 0.26, 0.44), (0, 0.01, -0.22), VIOLET, bevel=0.04, segments=2)
    b.box((0.16, 0.08, 0.14), (0, -0.14, -0.04), BLACK, rot=(-14, 0, 0), bevel=0.02)  # knee spike
    b.box((0.2, 0.06, 0.24), (0, 0.14, -0.26), BLACK, bevel=0.015)


def mesh_foot(b, s):
    b.box((0.2, 0.36, 0.14), (0, -0.07, -0.05), BLACK, bevel=0.035)
    for x in (-0.05, 0.05):
        b.box((0.04, 0.1, 0.05), (x, -0.27, -0.08), CLAW, bevel=0.008)


def crouch(plan, world_rest):
    """On all fours: body level and forward, hind legs folded under, arms as forelegs."""
    rots = {
        "Hips": (82, 0, 0), "Spine": (4, 0, 0), "Chest": (-6, 0, 0), "Head": (-68, 0, 0),
        "Thigh.L": (-118, -4, 0), "Shin.L": (88, 0, 0), "Foot.L": (-52, 0, 0),
        "UpperArm.L": (-88, 0, 4), "ForeArm.L": (10, 0, 0), "Hand.L": (-64, 0, 0),
    }
    for k in list(rots):
        if k.endswith(".L"):
            x, y, z = rots[k]
            rots[k[:-2] + ".R"] = (x, -y, -z)
    return robot.fk(plan, world_rest, rots, hips=(0, 0.3, -0.27))


def plan():
    sp = robot.Plan("Sabre", "hero_sabre")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    sp.car = crouch
    sp.windows = {
        "Head": (0.1, 0.6), "UpperArm": (0.05, 0.62), "ForeArm": (0.1, 0.7), "Hand": (0.2, 0.8),
        "Hips": (0.15, 0.85), "Spine": (0.2, 0.85), "Chest": (0.2, 0.85),
        "Thigh": (0.15, 0.85), "Shin": (0.15, 0.85), "Foot": (0.2, 0.9),
    }
    sp.hop = 0.12
    return sp


robot.make(plan())
catbody.make("SabreForm", "Panther", "hero_sabre_form")
