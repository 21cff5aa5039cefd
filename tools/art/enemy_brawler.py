"""The street brawler: the enemy robot, 2.0 m of rust red and dark grey with hazard
stripes, hunched over short legs, with heavy forearms and fists that hang to its knees.

    blender -b -P tools/art/enemy_brawler.py

The same rigid-part rig as the heroes (tools/art/robot.py): its chest and head are set
forward of the hips, so every clip is hunched. No vehicle and no change. Clips: `Idle`
and `Walk` (looping; Walk carries root_motion and plants its feet), `Attack1` (a wide
right hook), `Attack2` (a double-fist hammer from overhead), `Attack3` (a stomping front
kick), `Hit`, `Dead` (falls and lies on its back) and `Special` (rears up with its arms
spread, then slams both fists into the ground: the shockwave), all one shot.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot  # noqa: E402
from mathutils import Vector  # noqa: E402
from robot import K, merge, sided  # noqa: E402

RUST, DARK, BLACK = "Brawler.Rust", "Brawler.Dark", "Brawler.Black"
HAZARD, METAL, GLOW = "Brawler.Hazard", "Brawler.Metal", "Brawler.Glow"

JOINTS = [
    ("Hips", None, (0.0, 0.04, 0.86)),
    ("Spine", "Hips", (0.0, 0.06, 0.98)),
    ("Chest", "Spine", (0.0, 0.0, 1.16)),
    ("Head", "Chest", (0.0, -0.5, 1.54)),
    ("UpperArm.L", "Chest", (0.62, -0.12, 1.5)),
    ("ForeArm.L", "UpperArm.L", (0.7, -0.16, 1.16)),
    ("Hand.L", "ForeArm.L", (0.74, -0.2, 0.64)),
    ("UpperArm.R", "Chest", (-0.62, -0.12, 1.5)),
    ("ForeArm.R", "UpperArm.R", (-0.7, -0.16, 1.16)),
    ("Hand.R", "ForeArm.R", (-0.74, -0.2, 0.64)),
    ("Thigh.L", "Hips", (0.25, 0.04, 0.84)),
    ("Shin.L", "Thigh.L", (0.26, 0.04, 0.48)),
    ("Foot.L", "Shin.L", (0.27, 0.04, 0.1)),
    ("Thigh.R", "Hips", (-0.25, 0.04, 0.84)),
    ("Shin.R", "Thigh.R", (-0.26, 0.04, 0.48)),
    ("Foot.R", "Shin.R", (-0.27, 0.04, 0.1)),
]


def stripes(b, size, loc, n, axis="front"):
    """A hazard plate: yellow with black diagonal bars, on a front (-Y) or outer (X) face."""
    b.box(size, loc, HAZARD, bevel=0.015)
    if axis == "front":
        w = size[0] / n
        for i in range(n):
            x = loc[0] - size[0] / 2 + w * (i + 0.5)
            b.box((w * 0.38, 0.02, size[2] * 0.9), (x, loc[1] - size[1] / 2 - 0.006, loc[2]), BLACK,
                  rot=(0, 40, 0), bevel=0.0)
    else:
        s = 1 if axis == "left" else -1
        w = size[1] / n
        for i in range(n):
            y = loc[1] - size[1] / 2 + w * (i + 0.5)
            b.box((0.02, w * 0.38, size[2] * 0.9), (loc[0] + s * (size[0] / 2 + 0.006), y, loc[2]), BLACK,
                  rot=(40, 0, 0), bevel=0.0)


# --------------------------------------------------------------------------- parts
def mesh_hips(b, s):
    b.box((0.64, 0.42, 0.26), (0, 0, -0.04), DARK, bevel=0.04)
    b.box((0.68, 0.44, 0.07), (0, 0, 0.06), BLACK, bevel=0.02)           # belt
    stripes(b, (0.24, 0.05, 0.12), (0, -0.23, 0.05), 3)                 # buckle


def mesh_spine(b, s):
    b.box((0.5, 0.34, 0.24), (0, 0.02, 0.1), BLACK, bevel=0.04)
    for x in (-0.16, 0.16):   # pistons up the back
        b.cyl(0.04, 0.26, (x, 0.2, 0.12), METAL, verts=8, bevel=0.01)


def mesh_chest(b, s):
    # A hunched barrel: the hump rides high at the back, the front slopes down to the gut.
    prof = [(-0.36, 0.0), (0.3, -0.02), (0.44, 0.38), (0.26, 0.68), (-0.14, 0.62), (-0.44, 0.32)]
    b.prism(prof, 1.02, (0, 0, 0), DARK, bevel=0.05, segments=2, axis="X")
    b.prism([(-0.3, 0.04), (0.26, 0.02), (0.4, 0.36), (0.22, 0.6), (-0.1, 0.56), (-0.38, 0.3)], 1.08,
            (0, 0, 0.0), RUST, bevel=0.03, axis="X")                         # rust side plates
    b.prism([(0.06, 0.5), (0.3, 0.42), (0.36, 0.56), (0.2, 0.72), (0.0, 0.68)], 0.7, (0, 0, 0), RUST,
            bevel=0.03, axis="X")                                            # rust plate over the hump
    stripes(b, (0.62, 0.06, 0.2), (0, -0.43, 0.3), 5)                       # hazard chest plate
    b.box((0.36, 0.05, 0.12), (0, -0.38, 0.1), BLACK, bevel=0.015)          # grille
    for z in (0.07, 0.13):
        b.box((0.3, 0.03, 0.02), (0, -0.41, z), METAL, bevel=0.0)
    for x in (-0.22, 0.22):   # smokestacks out of the hump
        b.cyl(0.07, 0.42, (x, 0.3, 0.76), DARK, rot=(-14, 0, 0), verts=8, bevel=0.01)
        b.cyl(0.085, 0.08, (x, 0.35, 0.96), BLACK, rot=(-14, 0, 0), verts=8, bevel=0.01)
        b.cyl(0.05, 0.02, (x, 0.355, 1.0), GLOW, rot=(-14, 0, 0), verts=8, bevel=0.0)
    for x in (-0.36, 0.36):   # rivets
        for z in (0.2, 0.46):
            b.box((0.05, 0.03, 0.05), (x, -0.4 + 0.16 * (z - 0.2), z), METAL, bevel=0.01)


def mesh_head(b, s):
    # Sunk between the shoulders, thrust forward: a dark dome, a heavy brow over one red
    # slit, an underslung jaw with a grille of teeth.
    b.box((0.36, 0.34, 0.26), (0, 0.02, 0.06), DARK, bevel=0.05, segments=2)
    b.box((0.4, 0.14, 0.09), (0, -0.13, 0.17), RUST, bevel=0.025)          # heavy brow
    b.box((0.32, 0.04, 0.075), (0, -0.175, 0.09), BLACK, bevel=0.008)      # visor
    for x in (-0.08, 0.08):
        b.box((0.1, 0.03, 0.055), (x, -0.195, 0.09), GLOW, bevel=0.006)    # eyes
    b.box((0.38, 0.18, 0.13), (0, -0.11, -0.07), RUST, bevel=0.03)         # jaw
    for x in (-0.1, -0.033, 0.033, 0.1):
        b.box((0.04, 0.03, 0.08), (x, -0.205, -0.07), METAL, bevel=0.0)    # teeth grille
    b.box((0.06, 0.26, 0.06), (0, 0.04, 0.21), HAZARD, bevel=0.012)        # crest


def mesh_upper_arm(b, s):
    b.box((0.44, 0.48, 0.36), (s * 0.06, 0, 0.02), RUST, bevel=0.06, segments=2)   # shoulder
    # A raised pauldron that stands up past the head: the hunch reads from the front too.
    b.prism([(-0.26, 0.0), (0.26, 0.0), (0.18, 0.16), (-0.2, 0.2)], 0.44, (s * 0.12, 0, 0.18), DARK,
            rot=(0, s * -18, 0), bevel=0.03, axis="X")
    b.box((0.46, 0.06, 0.06), (s * 0.12, -0.27, 0.22), HAZARD, rot=(0, s * -18, 0), bevel=0.01)
    stripes(b, (0.1, 0.4, 0.2), (s * 0.24, 0, 0.04), 4, "left" if s > 0 else "right")
    b.box((0.2, 0.2, 0.3), (0, 0, -0.2), DARK, bevel=0.03)
    b.cyl(0.1, 0.22, (0, 0, -0.33), BLACK, rot=(0, 90, 0), verts=10, bevel=0.015)


def mesh_fore_arm(b, s):
    # The heavy forearms: wide at the fist, with a hazard band and a spiked cuff.
    b.cyl(0.25, 0.5, (0, 0, -0.27), RUST, verts=8, radius2=0.18, bevel=0.04)
    b.cyl(0.23, 0.1, (0, 0, -0.42), DARK, verts=8, bevel=0.02)
    stripes(b, (0.34, 0.06, 0.16), (0, -0.2, -0.22), 4)
    for a in (0, 90, 180, 270):
        import math
        x, y = 0.25 * math.cos(math.radians(a + 45)), 0.25 * math.sin(math.radians(a + 45))
        b.cyl(0.035, 0.1, (x, y, -0.42), METAL, rot=(0, 0, 0), verts=6, bevel=0.0, radius2=0.0)


def mesh_hand(b, s):
    b.box((0.38, 0.4, 0.32), (0, -0.02, -0.14), BLACK, bevel=0.05)
    b.box((0.36, 0.1, 0.14), (0, -0.2, -0.2), METAL, bevel=0.02)           # knuckle-duster
    for x in (-0.11, 0.0, 0.11):
        b.box((0.06, 0.05, 0.06), (x, -0.26, -0.2), METAL, bevel=0.01)
    b.box((0.1, 0.12, 0.14), (s * -0.16, -0.06, -0.08), DARK, bevel=0.02)  # thumb


def mesh_thigh(b, s):
    b.box((0.26, 0.3, 0.34), (0, 0, -0.18), DARK, bevel=0.04)
    b.box((0.06, 0.26, 0.24), (s * 0.14, 0, -0.18), RUST, bevel=0.02)


def mesh_shin(b, s):
    b.box((0.3, 0.34, 0.38), (0, 0, -0.2), RUST, bevel=0.05, segments=2)
    b.box((0.24, 0.1, 0.16), (0, -0.17, -0.04), DARK, rot=(-10, 0, 0), bevel=0.03)   # knee
    stripes(b, (0.22, 0.04, 0.1), (0, -0.18, -0.26), 3)


def mesh_foot(b, s):
    b.box((0.32, 0.46, 0.16), (0, -0.08, -0.03), BLACK, bevel=0.04)
    b.box((0.3, 0.14, 0.1), (0, -0.26, -0.06), DARK, bevel=0.025)
    b.box((0.3, 0.04, 0.04), (0, -0.33, -0.09), METAL, bevel=0.01)          # toe cap


# --------------------------------------------------------------------------- blows
def blows(hip):
    hero = robot.hero_blows(hip)
    ready = {"UpperArm.L": (3, -6, 0), "UpperArm.R": (3, 6, 0), "ForeArm.L": (-14, 0, 0), "ForeArm.R": (-14, 0, 0)}
    guard = merge(sided({"UpperArm.L": (-34, -14, 0), "ForeArm.L": (-80, 0, 0)}), {"Spine": (6, 0, 0)})
    stance = {"L": (0.12, 0.0), "R": (-0.1, 0.0)}
    wind = merge(guard, {"Spine": (2, 0, -40), "Chest": (0, 0, -12), "Head": (0, 0, 26),
                         "UpperArm.R": (-50, 64, 0), "ForeArm.R": (-60, 0, 0)})
    hook = merge(guard, {"Spine": (14, 0, 42), "Chest": (0, 0, 14), "Head": (-6, 0, -30),
                         "UpperArm.R": (-84, 20, -30), "ForeArm.R": (-70, 0, 0), "UpperArm.L": (-10, -20, 0)})
    out = {}
    out["Attack1"] = (0.9, [
        K(0.0, ready),
        K(0.32, wind, (-0.06, -0.1), stance, "out"),
        K(0.44, hook, (0.14, -0.14), stance, "in"),
        K(0.62, merge(hook, {"Spine": (16, 0, 46)}), (0.15, -0.15), stance, "out"),
        K(0.9, ready)])
    up = merge(sided({"UpperArm.L": (-168, 12, 0), "ForeArm.L": (-30, 0, 0)}),
               {"Spine": (-18, 0, 0), "Chest": (-6, 0, 0), "Head": (-14, 0, 0)})
    down = merge(sided({"UpperArm.L": (-58, 12, 0), "ForeArm.L": (-6, 0, 0)}),
                 {"Spine": (46, 0, 0), "Chest": (8, 0, 0), "Head": (-30, 0, 0)})
    out["Attack2"] = (1.1, [
        K(0.0, ready),
        K(0.42, up, (-0.04, 0.04), None, "out"),
        K(0.52, merge(up, {"Spine": (-22, 0, 0)}), (-0.05, 0.05)),
        K(0.62, down, (0.16, -0.24), stance, "in"),
        K(0.86, merge(down, {"Spine": (48, 0, 0)}), (0.16, -0.25), stance, "out"),
        K(1.1, ready)])
    out["Attack3"] = (0.9, [
        K(0.0, ready),
        K(0.3, merge(guard, {"Spine": (-6, 0, 0)}), (-0.04, -0.08), {"R": (0.3, 0.52)}, "out"),
        K(0.4, merge(guard, {"Spine": (-30, 0, 0), "Head": (22, 0, 0), "UpperArm.R": (24, 30, 0),
                             "UpperArm.L": (-50, -30, 0)}), (0.04, -0.06), {"R": (0.85, 0.86)}, "in"),
        K(0.58, merge(guard, {"Spine": (-32, 0, 0), "Head": (24, 0, 0), "UpperArm.R": (26, 30, 0),
                              "UpperArm.L": (-52, -30, 0)}), (0.06, -0.06), {"R": (0.85, 0.82)}, "out"),
        K(0.72, guard, (0.0, -0.08), {"R": (0.3, 0.45)}),
        K(0.9, ready)])
    rear = merge(sided({"UpperArm.L": (-120, -52, 0), "ForeArm.L": (-50, 0, 0), "Hand.L": (0, -20, 0)}),
                 {"Spine": (-24, 0, 0), "Chest": (-8, 0, 0), "Head": (-24, 0, 0)})
    slam = merge(sided({"UpperArm.L": (-44, -6, 0), "ForeArm.L": (-4, 0, 0), "Hand.L": (16, 0, 0)}),
                 {"Spine": (62, 0, 0), "Chest": (8, 0, 0), "Head": (-36, 0, 0)})
    wide = {"L": (0.08, 0.0), "R": (0.08, 0.0)}
    out["Special"] = (1.6, [
        K(0.0, ready),
        K(0.46, rear, (-0.08, 0.06), None, "out"),
        K(0.56, merge(rear, {"Spine": (-28, 0, 3), "Head": (-30, 0, -6)}), (-0.09, 0.07)),
        K(0.66, merge(rear, {"Spine": (-26, 0, -3), "Head": (-28, 0, 6)}), (-0.09, 0.07)),
        K(0.76, merge(rear, {"Spine": (-30, 0, 0)}), (-0.1, 0.08)),
        K(0.88, slam, (0.14, -0.44), wide, "in"),
        K(1.2, merge(slam, {"Spine": (64, 0, 0)}), (0.14, -0.45), wide, "out"),
        K(1.6, ready)])
    out["Hit"] = hero["Hit"]
    out["Dead"] = hero["Dead"]
    return out


def plan():
    sp = robot.Plan("Brawler", "enemy_brawler")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    sp.loops = ("Idle", "Walk")
    sp.transforms = False
    sp.blows = blows
    sp.events = None  # nothing on the brawler takes the heroes' footstep and sword calls
    sp.walk = 1.3
    sp.gait = {"Walk": {"arm": 14, "lean": 6, "twist": 7, "bounce": 0.02, "guard": 14}}
    sp.arm_swing = 0.9
    sp.back_socket = Vector((-0.2, 0.36, 0.5))
    return sp


robot.make(plan())
