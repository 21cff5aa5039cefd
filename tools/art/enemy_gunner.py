"""The gunner: a bulky shooting enemy, 2.3 m, broad armoured shoulders in camouflage
plates with black trim and red pauldrons, a helmet sunk between them with a wide red
visor, an ammo drum on its back, and a twin-barrel heavy gun held at the hip in both hands.

    blender -b -P tools/art/enemy_gunner.py

The robot rig of the heroes (tools/art/robot.py, the shooter's additions in
tools/art/shooter.py). The rest pose carries the gun at the hip, its barrels tipped 8
degrees down; `Shoot` braces, brings the barrels level and fires twice from the left
barrel, `Shoot2` fires four times, the barrels in turn. The muzzles: `Muzzle.A` on the left
barrel, `Muzzle.B` on the right. Clips: `Idle` 1 s and `Walk` 1 s (looping, Walk's root
motion 1.2 m, a heavy tread), `Shoot` 0.8 s (InstantiateBullet at 0.30 and 0.50 s),
`Shoot2` 1.0 s (InstantiateBullet, InstantiateBullet1, InstantiateBullet,
InstantiateBullet1 at 0.28, 0.44, 0.60, 0.76 s), `Hit` 0.5 s, `Dead` 1.6 s (falls on its back).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import robot  # noqa: E402
import shooter  # noqa: E402
from artlib import Builder, _m  # noqa: E402
from mathutils import Vector  # noqa: E402
from robot import K, merge  # noqa: E402
from shooter import rod, rot_x, seg  # noqa: E402

BODY, TRIM, DARK = "Gunner.body", "Gunner.Trim", "Gunner.Dark"
RED, METAL, GLOW = "Gunner.Red", "Gunner.Metal", "Gunner.Glow"
artlib.PALETTE.update({
    BODY: _m("#ffffff", 0.6, 0.25),          # the base colour is the look's texture
    TRIM: _m("#1e2125", 0.5, 0.5),
    DARK: _m("#3d424a", 0.45, 0.6),
    RED: _m("#e3262b", 0.4, 0.15),
    METAL: _m("#7f868f", 0.3, 0.85),
    GLOW: _m("#ff4a26", 0.3, 0.0, "#ff3a1c", 7.0),
})

LOW = 8.0                  # degrees the barrels are tipped down at rest
SHOULDER = (0.02, 1.8)     # (y, z) of the shoulder line
AIM = {
    "UpperArm.L": (0.52, 0.02, 1.8), "ForeArm.L": (0.42, -0.16, 1.42), "Hand.L": (0.0, -0.42, 1.27),
    "UpperArm.R": (-0.52, 0.02, 1.8), "ForeArm.R": (-0.56, 0.12, 1.4), "Hand.R": (-0.26, -0.06, 1.14),
}
GUN_AT = (-0.2, -0.1, 1.22)      # the gun's origin (between the barrels' axes, over the grip) when level
ARM = {k: rot_x(v, LOW, SHOULDER) for k, v in AIM.items()}

JOINTS = [
    ("Hips", None, (0.0, 0.02, 1.06)),
    ("Spine", "Hips", (0.0, 0.02, 1.2)),
    ("Chest", "Spine", (0.0, 0.02, 1.38)),
    ("Head", "Chest", (0.0, -0.12, 1.97)),
    ("UpperArm.L", "Chest", ARM["UpperArm.L"]),
    ("ForeArm.L", "UpperArm.L", ARM["ForeArm.L"]),
    ("Hand.L", "ForeArm.L", ARM["Hand.L"]),
    ("UpperArm.R", "Chest", ARM["UpperArm.R"]),
    ("ForeArm.R", "UpperArm.R", ARM["ForeArm.R"]),
    ("Hand.R", "ForeArm.R", ARM["Hand.R"]),
    ("Thigh.L", "Hips", (0.24, 0.02, 1.02)),
    ("Shin.L", "Thigh.L", (0.24, 0.02, 0.56)),
    ("Foot.L", "Shin.L", (0.24, 0.02, 0.12)),
    ("Thigh.R", "Hips", (-0.24, 0.02, 1.02)),
    ("Shin.R", "Thigh.R", (-0.24, 0.02, 0.56)),
    ("Foot.R", "Shin.R", (-0.24, 0.02, 0.12)),
]
POS = {n: Vector(p) for n, _parent, p in JOINTS}


def rel(child, joint):
    return tuple(POS[child] - POS[joint])


# --------------------------------------------------------------------------- parts
def mesh_hips(b, s):
    b.box((0.62, 0.42, 0.26), (0, 0, -0.04), BODY, bevel=0.04)
    b.box((0.66, 0.44, 0.08), (0, 0, 0.08), TRIM, bevel=0.02)              # belt
    b.box((0.3, 0.06, 0.2), (0, -0.23, -0.08), DARK, bevel=0.02)           # groin plate
    for x in (-0.3, 0.3):
        b.box((0.08, 0.3, 0.24), (x, 0, -0.08), TRIM, bevel=0.02)          # hip guards


def mesh_spine(b, s):
    b.box((0.5, 0.36, 0.22), (0, 0, 0.08), TRIM, bevel=0.04)
    for z in (0.03, 0.12):
        b.box((0.54, 0.34, 0.04), (0, 0, z), DARK, bevel=0.01)


def mesh_chest(b, s):
    # A barrel chest, widest at the shoulders, with a thick collar the head sinks into.
    b.prism([(-0.3, 0.0), (0.22, 0.0), (0.34, 0.22), (0.3, 0.5), (-0.24, 0.56), (-0.34, 0.3)], 0.86,
            (0, 0, 0), BODY, bevel=0.05, segments=2, axis="X")
    b.box((0.96, 0.5, 0.18), (0, 0.0, 0.42), BODY, bevel=0.05)            # shoulder yoke
    b.prism([(-0.1, 0.0), (0.2, 0.0), (0.16, 0.14), (-0.14, 0.18)], 0.5, (0, -0.14, 0.48), TRIM,
            bevel=0.025, axis="X")                                        # collar
    b.box((0.44, 0.05, 0.16), (0, -0.33, 0.24), TRIM, bevel=0.015)        # chest plate
    b.box((0.36, 0.03, 0.05), (0, -0.355, 0.27), RED, bevel=0.0)          # the faction bar
    for x in (-0.12, 0.0, 0.12):
        b.box((0.06, 0.03, 0.05), (x, -0.355, 0.19), METAL, bevel=0.0)   # vents
    # The ammo drum on the back, lying across, with a red band and a glowing sight glass.
    b.cyl(0.24, 0.62, (0, 0.42, 0.26), DARK, rot=(0, 90, 0), verts=12, bevel=0.03)
    b.cyl(0.25, 0.08, (0, 0.42, 0.26), RED, rot=(0, 90, 0), verts=12, bevel=0.01)
    for x in (-0.31, 0.31):
        b.cyl(0.2, 0.03, (x, 0.42, 0.26), TRIM, rot=(0, 90, 0), verts=12, bevel=0.0)
    b.box((0.16, 0.03, 0.05), (0.16, 0.66, 0.3), GLOW, bevel=0.0)
    for x in (-0.22, 0.22):   # exhausts over the drum
        b.cyl(0.05, 0.3, (x, 0.3, 0.62), TRIM, verts=8, bevel=0.01)
        b.cyl(0.035, 0.02, (x, 0.3, 0.775), GLOW, verts=8, bevel=0.0)


def mesh_head(b, s):
    # A low dome with a wide visor and a jaw grille; a short red crest.
    b.box((0.32, 0.32, 0.26), (0, 0.0, 0.1), BODY, bevel=0.07, segments=2)
    b.box((0.34, 0.12, 0.08), (0, -0.12, 0.12), TRIM, bevel=0.015)        # visor band
    b.box((0.28, 0.02, 0.03), (0, -0.182, 0.125), GLOW, bevel=0.0)        # the visor
    b.box((0.26, 0.12, 0.1), (0, -0.12, -0.0), DARK, bevel=0.02)          # jaw
    for x in (-0.08, 0.0, 0.08):
        b.box((0.035, 0.03, 0.07), (x, -0.185, 0.0), METAL, bevel=0.0)    # grille
    b.box((0.06, 0.24, 0.07), (0, 0.02, 0.25), RED, bevel=0.012)          # crest


def mesh_upper_arm(b, s):
    side = "L" if s > 0 else "R"
    elbow = rel("ForeArm." + side, "UpperArm." + side)
    seg(b, (0, 0, 0), elbow, 0.22, 0.22, BODY, extend=0.05)
    # A big rounded pauldron, red over a black rim, tipped out over the shoulder.
    b.box((0.4, 0.46, 0.24), (s * 0.08, 0, 0.08), RED, rot=(0, s * -18, 0), bevel=0.09, segments=2)
    b.box((0.42, 0.44, 0.06), (s * 0.1, 0, -0.03), TRIM, rot=(0, s * -18, 0), bevel=0.02)
    b.box((0.06, 0.3, 0.16), (s * 0.3, 0, -0.1), TRIM, bevel=0.015)
    b.cyl(0.1, 0.22, elbow, TRIM, rot=(0, 90, 0), verts=10, bevel=0.015)   # elbow


def mesh_fore_arm(b, s):
    side = "L" if s > 0 else "R"
    wrist = rel("Hand." + side, "ForeArm." + side)
    seg(b, (0, 0, 0), wrist, 0.2, 0.2, DARK, extend=0.03)
    seg(b, tuple(Vector(wrist) * 0.3), tuple(Vector(wrist) * 0.92), 0.25, 0.25, BODY, bevel=0.03)   # gauntlet


def mesh_hand(b, s):
    b.box((0.16, 0.17, 0.14), (0, -0.05, -0.01), TRIM, bevel=0.03)


def mesh_thigh(b, s):
    b.box((0.28, 0.3, 0.46), (0, 0, -0.22), BODY, bevel=0.04)
    b.box((0.06, 0.22, 0.24), (s * 0.16, 0, -0.16), DARK, bevel=0.015)


def mesh_shin(b, s):
    b.box((0.3, 0.32, 0.44), (0, 0.0, -0.22), BODY, bevel=0.04)
    b.box((0.26, 0.1, 0.18), (0, -0.16, -0.02), TRIM, rot=(-12, 0, 0), bevel=0.025)   # knee guard
    b.box((0.24, 0.03, 0.04), (0, -0.175, -0.28), RED, bevel=0.0)


def mesh_foot(b, s):
    b.box((0.32, 0.46, 0.16), (0, -0.08, -0.04), TRIM, bevel=0.035)
    b.box((0.3, 0.14, 0.08), (0, -0.26, 0.03), DARK, bevel=0.02)


# --------------------------------------------------------------------------- the gun
def build_gun(hand):
    """The twin-barrel heavy gun: a boxy breech over the grip, a drum magazine under it,
    two thick barrels in a vented shroud with glowing coils; its origin between the
    barrels' axes over the grip, barrels along -Y."""
    b = Builder()
    b.box((0.32, 0.62, 0.26), (0, 0.02, -0.02), TRIM, bevel=0.03)                     # breech
    b.box((0.34, 0.3, 0.06), (0, 0.0, 0.13), BODY, bevel=0.015)                        # top plate
    b.box((0.08, 0.1, 0.18), (0, 0.12, -0.2), DARK, rot=(-14, 0, 0), bevel=0.015)      # rear grip
    b.cyl(0.15, 0.12, (0.0, -0.1, -0.2), DARK, rot=(0, 90, 0), verts=12, bevel=0.015)  # drum
    b.cyl(0.155, 0.03, (0.0, -0.1, -0.2), RED, rot=(0, 90, 0), verts=12, bevel=0.0)
    b.box((0.06, 0.06, 0.1), (0.2, -0.3, 0.0), DARK, bevel=0.01)                       # side handle (left hand)
    b.box((0.04, 0.1, 0.04), (0.18, -0.3, 0.06), TRIM, bevel=0.008)
    b.box((0.28, 0.36, 0.16), (0, -0.46, 0.0), DARK, bevel=0.02)                       # shroud
    for y in (-0.38, -0.46, -0.54):
        b.box((0.3, 0.03, 0.02), (0, y, 0.08), TRIM, bevel=0.0)                        # vents
    for x in (-0.075, 0.075):
        rod(b, (x, -0.3, 0.0), (x, -0.98, 0.0), 0.045, METAL, verts=10)                # barrels
        rod(b, (x, -0.9, 0.0), (x, -1.0, 0.0), 0.06, TRIM, verts=10)                   # muzzles
        for y in (-0.66, -0.74):
            rod(b, (x, y, 0.0), (x, y - 0.025, 0.0), 0.055, GLOW, verts=10, bevel=0.0)  # coils
    gun = b.finish("HeavyGun")
    at = rot_x(GUN_AT, LOW, SHOULDER)
    shooter.place_gun(gun, hand, at, LOW)
    shooter.muzzle("Muzzle.A", gun, (0.075, -1.03, 0.0))
    shooter.muzzle("Muzzle.B", gun, (-0.075, -1.03, 0.0))


# --------------------------------------------------------------------------- clips
def aim(extra=0.0):
    """Braced, the barrels level: both upper arms turned up by LOW and the lean of the
    spine (8) and chest (2), + extra."""
    a = -(LOW + 10.0 + extra)
    return {"UpperArm.L": (a, 0, 0), "UpperArm.R": (a, 0, 0), "Spine": (8, 0, 0), "Chest": (2, 0, 0),
            "Head": (-8, 0, 0)}


def kick():
    return merge(aim(5.0), {"Spine": (3, 0, 0), "Chest": (-3, 0, 0), "Head": (-4, 0, 0)})


SHOOT = (0.30, 0.50)
SHOOT2 = (0.28, 0.44, 0.60, 0.76)


def blows(hip):
    hero = robot.hero_blows(hip)
    stance = {"L": (0.14, 0.0), "R": (-0.12, 0.0)}
    out = {}
    out["Shoot"] = (0.8, shooter.shots(SHOOT, 0.64, 0.8, aim(), kick(), stance, -0.07))
    out["Shoot2"] = (1.0, shooter.shots(SHOOT2, 0.9, 1.0, aim(), kick(), stance, -0.07))
    recoil = {"UpperArm.L": (12, 0, 0), "UpperArm.R": (12, 0, 0), "Spine": (-14, 0, 6), "Chest": (-6, 0, 0),
              "Head": (-18, 0, 8)}
    out["Hit"] = (0.5, [
        K(0.0, {}),
        K(0.08, recoil, (-0.1, -0.08), None, "out"),
        K(0.2, merge(recoil, {"Spine": (-10, 0, 4), "Head": (-12, 0, 5)}), (-0.1, -0.1)),
        K(0.5, {})])
    out["Dead"] = (hero["Dead"][0], shooter.dead_holding(hero["Dead"][1], 78))
    return out


def plan():
    sp = robot.Plan("Gunner", "enemy_gunner")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    sp.loops = ("Idle", "Walk")
    sp.transforms = False
    sp.blows = blows
    sp.walk = 1.2
    sp.gait = {"Walk": {"lean": 5, "twist": 5, "bounce": 0.025}}
    sp.back_socket = Vector((-0.3, 0.7, 0.5))
    return sp


shooter.make(plan(), BODY, build_gun,
             holds={"Idle": lambda t: 1.5 * math.sin(2 * math.pi * t),
                    "Walk": lambda t: 3.0 * math.sin(4 * math.pi * t + 0.6)},
             events={"Shoot": [(t, "InstantiateBullet") for t in SHOOT],
                     "Shoot2": [(t, "InstantiateBullet" if i % 2 == 0 else "InstantiateBullet1")
                                for i, t in enumerate(SHOOT2)]})
