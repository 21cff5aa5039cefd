"""The rifleman: a lean shooting enemy, 1.9 m, in camouflage armour plates with black
trim, a red visor slit and a red shoulder plate, carrying a long rifle in both hands.

    blender -b -P tools/art/enemy_rifle.py

The robot rig of the heroes (tools/art/robot.py, the shooter's additions in
tools/art/shooter.py). Its rest pose holds the rifle at low ready: the butt in the right
shoulder, the muzzle tipped 28 degrees down, the right hand on the grip and the left on
the fore-end. `Shoot` swings both arms up about the shoulder line so the rifle comes level
at the cheek, fires twice with a kick each, and lowers it; `Shoot2` is a burst of four.
Clips: `Idle` 1 s and `Walk` 1 s (looping, Walk's root motion 1.4 m), `Shoot` 0.8 s
(InstantiateBullet at 0.30 and 0.52 s), `Shoot2` 1.0 s (InstantiateBullet,
InstantiateBullet1, InstantiateBullet, InstantiateBullet1 at 0.26, 0.42, 0.58, 0.74 s),
`Hit` 0.5 s, `Dead` 1.6 s (falls on its back).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import math  # noqa: E402
import robot  # noqa: E402
import shooter  # noqa: E402
from artlib import Builder, _m  # noqa: E402
from mathutils import Vector  # noqa: E402
from robot import K, merge  # noqa: E402
from shooter import rod, rot_x, seg  # noqa: E402

BODY, TRIM, DARK = "Rifleman.body", "Rifleman.Trim", "Rifleman.Dark"
RED, METAL, GLOW = "Rifleman.Red", "Rifleman.Metal", "Rifleman.Glow"
artlib.PALETTE.update({
    BODY: _m("#ffffff", 0.6, 0.2),           # the base colour is the look's texture
    TRIM: _m("#202328", 0.5, 0.5),
    DARK: _m("#3a3f47", 0.45, 0.6),
    RED: _m("#e3262b", 0.4, 0.15),
    METAL: _m("#8e959e", 0.3, 0.85),
    GLOW: _m("#ff3030", 0.3, 0.0, "#ff2424", 7.0),
})

LOW = 28.0                 # degrees the rifle is tipped down at rest
SHOULDER = (0.0, 1.5)      # (y, z) of the shoulder line the arms turn about
# The hold with the rifle level (aiming), turned down by LOW for the rest pose.
AIM = {
    "UpperArm.L": (0.26, 0.0, 1.5), "ForeArm.L": (0.17, -0.25, 1.31), "Hand.L": (-0.05, -0.5, 1.37),
    "UpperArm.R": (-0.26, 0.0, 1.5), "ForeArm.R": (-0.38, -0.07, 1.2), "Hand.R": (-0.13, -0.2, 1.37),
}
RIFLE_AT = (-0.1, -0.26, 1.44)   # the rifle's origin (on its bore, over the grip) when aiming
ARM = {k: rot_x(v, LOW, SHOULDER) for k, v in AIM.items()}

JOINTS = [
    ("Hips", None, (0.0, 0.02, 0.98)),
    ("Spine", "Hips", (0.0, 0.02, 1.08)),
    ("Chest", "Spine", (0.0, 0.02, 1.24)),
    ("Head", "Chest", (0.0, 0.0, 1.62)),
    ("UpperArm.L", "Chest", ARM["UpperArm.L"]),
    ("ForeArm.L", "UpperArm.L", ARM["ForeArm.L"]),
    ("Hand.L", "ForeArm.L", ARM["Hand.L"]),
    ("UpperArm.R", "Chest", ARM["UpperArm.R"]),
    ("ForeArm.R", "UpperArm.R", ARM["ForeArm.R"]),
    ("Hand.R", "ForeArm.R", ARM["Hand.R"]),
    ("Thigh.L", "Hips", (0.13, 0.02, 0.94)),
    ("Shin.L", "Thigh.L", (0.13, 0.02, 0.52)),
    ("Foot.L", "Shin.L", (0.13, 0.02, 0.09)),
    ("Thigh.R", "Hips", (-0.13, 0.02, 0.94)),
    ("Shin.R", "Thigh.R", (-0.13, 0.02, 0.52)),
    ("Foot.R", "Shin.R", (-0.13, 0.02, 0.09)),
]
POS = {n: Vector(p) for n, _parent, p in JOINTS}


def rel(child, joint):
    return tuple(POS[child] - POS[joint])


# --------------------------------------------------------------------------- parts
def mesh_hips(b, s):
    b.box((0.36, 0.24, 0.2), (0, 0, -0.03), BODY, bevel=0.03)
    b.box((0.38, 0.26, 0.06), (0, 0, 0.06), TRIM, bevel=0.015)              # belt
    for x in (-0.12, 0.0, 0.12):                                            # magazine pouches
        b.box((0.09, 0.06, 0.1), (x, -0.15, 0.02), DARK, bevel=0.015)
    b.box((0.3, 0.05, 0.16), (0, -0.12, -0.12), TRIM, rot=(-10, 0, 0), bevel=0.015)   # groin plate


def mesh_spine(b, s):
    b.box((0.28, 0.2, 0.2), (0, 0.0, 0.07), TRIM, bevel=0.03)
    for z in (0.02, 0.09):
        b.box((0.3, 0.18, 0.03), (0, 0.0, z), DARK, bevel=0.008)


def mesh_chest(b, s):
    # A narrow wedge, broad at the shoulders and pinched at the waist.
    b.prism([(-0.2, 0.0), (0.13, 0.0), (0.18, 0.22), (0.14, 0.36), (-0.15, 0.38), (-0.2, 0.22)], 0.44,
            (0, 0, 0), BODY, bevel=0.03, segments=2, axis="X")
    b.prism([(-0.22, 0.14), (0.12, 0.14), (0.16, 0.26), (0.12, 0.34), (-0.2, 0.34)], 0.5, (0, 0, 0), BODY,
            bevel=0.025, axis="X")                                          # shoulder yoke
    b.box((0.22, 0.04, 0.08), (0, -0.22, 0.18), RED, bevel=0.01)            # red chest bar: the faction mark
    b.box((0.1, 0.14, 0.06), (0, -0.05, 0.42), TRIM, bevel=0.015)           # neck
    # The pack on the back: a radio with a whip antenna that stands over the head.
    b.box((0.3, 0.14, 0.32), (0, 0.2, 0.18), DARK, bevel=0.03)
    b.box((0.26, 0.03, 0.05), (0, 0.28, 0.26), GLOW, bevel=0.0)
    b.cyl(0.012, 0.62, (0.1, 0.24, 0.62), TRIM, verts=6, bevel=0.0)
    b.box((0.03, 0.03, 0.03), (0.1, 0.24, 0.94), GLOW, bevel=0.0)


def mesh_head(b, s):
    # A sallet helmet: a rounded shell flaring over the nape, a narrow red slit for eyes,
    # a fin on the crown.
    b.box((0.24, 0.27, 0.22), (0, 0.0, 0.1), BODY, bevel=0.06, segments=2)
    b.prism([(-0.1, 0.0), (0.16, 0.04), (0.2, 0.0), (0.2, 0.06), (-0.1, 0.1)], 0.26, (0, 0, 0.0), BODY,
            bevel=0.015, axis="X")                                          # flare over the neck
    b.box((0.26, 0.1, 0.06), (0, -0.12, 0.08), TRIM, bevel=0.012)           # visor band
    b.box((0.2, 0.02, 0.022), (0, -0.172, 0.085), GLOW, bevel=0.0)          # the slit
    b.box((0.18, 0.08, 0.08), (0, -0.1, -0.01), DARK, rot=(12, 0, 0), bevel=0.015)   # breather
    b.prism([(-0.12, 0.0), (0.1, 0.0), (0.04, 0.08), (-0.08, 0.06)], 0.03, (0, 0, 0.2), RED, bevel=0.006,
            axis="X")                                                       # crown fin


def mesh_upper_arm(b, s):
    side = "L" if s > 0 else "R"
    elbow = rel("ForeArm." + side, "UpperArm." + side)
    seg(b, (0, 0, 0), elbow, 0.12, 0.13, BODY, extend=0.04)
    b.box((0.15, 0.16, 0.14), (s * 0.03, 0, 0.0), TRIM, bevel=0.03)
    if s > 0:   # one big red plate on the left shoulder: the side the rifleman shows the enemy
        b.prism([(-0.12, 0.0), (0.12, 0.0), (0.1, 0.08), (-0.1, 0.1)], 0.2, (0.06, 0, 0.04), RED,
                rot=(0, -24, 0), bevel=0.02, axis="X")
    else:
        b.box((0.14, 0.16, 0.05), (-0.04, 0, 0.08), DARK, rot=(0, 20, 0), bevel=0.015)
    b.cyl(0.06, 0.14, elbow, TRIM, rot=(0, 90, 0), verts=8, bevel=0.01)   # elbow


def mesh_fore_arm(b, s):
    side = "L" if s > 0 else "R"
    wrist = rel("Hand." + side, "ForeArm." + side)
    seg(b, (0, 0, 0), wrist, 0.11, 0.11, DARK, extend=0.02)
    seg(b, tuple(Vector(wrist) * 0.35), tuple(Vector(wrist) * 0.9), 0.13, 0.13, BODY, bevel=0.02)   # gauntlet


def mesh_hand(b, s):
    b.box((0.09, 0.11, 0.09), (0, -0.04, 0.0), TRIM, bevel=0.02)


def mesh_thigh(b, s):
    b.box((0.15, 0.17, 0.4), (0, 0, -0.2), BODY, bevel=0.03)
    b.box((0.04, 0.12, 0.16), (s * 0.085, 0, -0.16), DARK, bevel=0.01)     # holster plate


def mesh_shin(b, s):
    b.box((0.14, 0.16, 0.42), (0, 0.0, -0.21), BODY, bevel=0.03)
    b.box((0.13, 0.06, 0.12), (0, -0.08, -0.02), TRIM, rot=(-12, 0, 0), bevel=0.015)   # knee pad
    b.box((0.12, 0.02, 0.03), (0, -0.11, -0.24), RED, bevel=0.0)


def mesh_foot(b, s):
    b.box((0.15, 0.3, 0.11), (0, -0.06, -0.03), TRIM, bevel=0.025)
    b.box((0.14, 0.1, 0.05), (0, -0.16, 0.03), DARK, bevel=0.01)


# --------------------------------------------------------------------------- the rifle
def build_rifle(hand):
    """The long rifle: butt behind the grip, a long scope, a 0.6 m barrel with a brake,
    a red glowing strip along the side; its origin on the bore over the grip, barrel -Y."""
    b = Builder()
    b.box((0.08, 0.42, 0.12), (0, -0.05, -0.01), TRIM, bevel=0.015)                  # receiver
    b.prism([(0.0, 0.03), (0.12, 0.03), (0.32, -0.02), (0.34, -0.12), (0.28, -0.13), (0.12, -0.05), (0.0, -0.05)],
            0.06, (0, 0, 0), DARK, bevel=0.012, axis="X")                          # stock
    b.box((0.07, 0.03, 0.14), (0, 0.325, -0.05), TRIM, bevel=0.01)                  # butt pad
    b.box((0.05, 0.06, 0.12), (0, 0.04, -0.1), TRIM, rot=(-16, 0, 0), bevel=0.01)   # pistol grip
    b.box((0.05, 0.08, 0.16), (0, -0.12, -0.11), DARK, rot=(12, 0, 0), bevel=0.01)  # magazine
    b.box((0.075, 0.3, 0.07), (0, -0.36, -0.02), BODY, bevel=0.012)                 # fore-end
    rod(b, (0, -0.3, 0.0), (0, -0.92, 0.0), 0.024, METAL, verts=8)                  # barrel
    b.box((0.05, 0.09, 0.05), (0, -0.92, 0.0), TRIM, bevel=0.008)                   # muzzle brake
    rod(b, (0, 0.06, 0.085), (0, -0.26, 0.085), 0.028, TRIM, verts=8)               # scope
    rod(b, (0, -0.26, 0.085), (0, -0.3, 0.085), 0.036, TRIM, verts=8, r2=0.036)
    b.cyl(0.03, 0.01, (0, -0.305, 0.085), GLOW, rot=(90, 0, 0), verts=8, bevel=0.0)  # lens
    b.box((0.02, 0.04, 0.06), (0, -0.08, 0.055), TRIM, bevel=0.0)                    # mount
    for x in (-0.04, 0.04):
        b.box((0.006, 0.3, 0.014), (x, -0.2, 0.01), GLOW, bevel=0.0)                 # glow strips
    gun = b.finish("Rifle")
    at = rot_x(RIFLE_AT, LOW, SHOULDER)
    shooter.place_gun(gun, hand, at, LOW)
    shooter.muzzle("Muzzle.A", gun, (0.0, -0.97, 0.0))
    shooter.muzzle("Muzzle.B", gun, (0.0, -0.97, 0.012))


# --------------------------------------------------------------------------- clips
def raise_(extra=0.0, spine=(4, 0, 0)):
    """Both upper arms turned up by LOW and the spine's lean (+ extra): the rifle level at
    the cheek."""
    a = -(LOW + spine[0] + extra)
    return {"UpperArm.L": (a, 0, 0), "UpperArm.R": (a, 0, 0), "Spine": spine, "Chest": (0, 0, 0),
            "Head": (10, 0, -4)}


def kick():
    """The kick of a shot: muzzle climb, shoulders rocked back."""
    return merge(raise_(7.0, (-3, 0, 0)), {"Chest": (-5, 0, 0), "Head": (4, 0, -4)})


SHOOT = (0.30, 0.52)
SHOOT2 = (0.26, 0.42, 0.58, 0.74)


def blows(hip):
    hero = robot.hero_blows(hip)
    out = {}
    stance = {"L": (0.12, 0.0), "R": (-0.08, 0.0)}
    out["Shoot"] = (0.8, shooter.shots(SHOOT, 0.66, 0.8, raise_(), kick(), stance))
    out["Shoot2"] = (1.0, shooter.shots(SHOOT2, 0.88, 1.0, raise_(), kick(), stance))
    recoil = {"UpperArm.L": (16, 0, 0), "UpperArm.R": (16, 0, 0), "Spine": (-20, 0, 8), "Chest": (-8, 0, 0),
              "Head": (-24, 0, 10)}
    out["Hit"] = (0.5, [
        K(0.0, {}),
        K(0.08, recoil, (-0.12, -0.08), None, "out"),
        K(0.2, merge(recoil, {"Spine": (-15, 0, 6), "Head": (-16, 0, 6)}), (-0.12, -0.1)),
        K(0.5, {})])
    # The hero's fall, with the rifle laid along the body so it does not stand up out of it.
    out["Dead"] = (hero["Dead"][0], shooter.dead_holding(hero["Dead"][1], 60))
    return out


def plan():
    sp = robot.Plan("Rifleman", "enemy_rifle")
    sp.joints = JOINTS
    sp.meshes = {"Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
                 "UpperArm": mesh_upper_arm, "ForeArm": mesh_fore_arm, "Hand": mesh_hand,
                 "Thigh": mesh_thigh, "Shin": mesh_shin, "Foot": mesh_foot}
    sp.loops = ("Idle", "Walk")
    sp.transforms = False
    sp.blows = blows
    sp.walk = 1.4
    sp.gait = {"Walk": {"lean": 8, "twist": 3, "bounce": 0.015}}
    sp.back_socket = Vector((-0.2, 0.34, 0.3))
    return sp


shooter.make(plan(), BODY, build_rifle,
             holds={"Idle": lambda t: 2.0 * math.sin(2 * math.pi * t),
                    "Walk": lambda t: 2.5 * math.sin(4 * math.pi * t)},
             events={"Shoot": [(t, "InstantiateBullet") for t in SHOOT],
                     "Shoot2": [(t, "InstantiateBullet" if i % 2 == 0 else "InstantiateBullet1")
                                for i, t in enumerate(SHOOT2)]})
