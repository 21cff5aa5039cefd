"""The ranger: a red and white robot hero, about 2.2 m tall, that folds into a 4 m car.

    blender -b -P tools/art/hero_ranger.py

One rigid-part rig (no skin): joint nodes with identity rest rotations, each with its
part mesh "<Joint>.Mesh" under it. The car's parts are nodes of the same tree: the chest
is the nose and bonnet (its lamps Light.L / Light.R are the headlights), the shoulders
are the front wings, the front wheels come out of the forearms and the rear wheels out
of the shins, the legs make the rear quarters, the heels carry the tail lamps, `Body`
(sills, doors, deck, bumpers) unfolds from the hips' back and `Cabin` from the chest's.

Clips: Idle (1 s), Walk (1 s), Run (0.6 s) loop; TransformerToCar and CarToTransformer
(1.0 s each) end in the car and in the robot standing. The car pose is the last frame
of TransformerToCar; its wheels have their axle on local X there.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import Builder, node  # noqa: E402
from mathutils import Euler, Matrix, Quaternion, Vector  # noqa: E402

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
def build():
    artlib.reset()
    root = node("Ranger")
    joints = {}
    world = {}
    for name, parent, pos in JOINTS:
        p = joints[parent] if parent else root
        pw = Vector(world[parent]) if parent else Vector((0, 0, 0))
        j = node(name, p, tuple(Vector(pos) - pw))
        j.rotation_mode = "QUATERNION"
        joints[name] = j
        world[name] = pos
    makers = {
        "Hips": mesh_hips, "Spine": mesh_spine, "Chest": mesh_chest, "Head": mesh_head,
    }
    for name, fn in makers.items():
        b = Builder()
        fn(b)
        b.finish(name + ".Mesh", joints[name])
    for side, s in (("L", 1), ("R", -1)):
        for part, fn in (("UpperArm", mesh_upper_arm), ("ForeArm", mesh_fore_arm), ("Hand", mesh_hand),
                         ("Thigh", mesh_thigh), ("Shin", mesh_shin), ("Foot", mesh_foot)):
            b = Builder()
            fn(b, s)
            b.finish("%s.%s.Mesh" % (part, side), joints["%s.%s" % (part, side)])
    node("Socket.Weapon", joints["Hand.R"], (0.0, -0.03, -0.1))
    node("Socket.Back", joints["Chest"], (0.0, 0.3, 0.3))

    parts = {}
    for name, parent, loc in (("Light.L", "Chest", (0.36, -0.305, 0.3)),
                              ("Light.R", "Chest", (-0.36, -0.305, 0.3))):
        b = Builder()
        mesh_light(b)
        parts[name] = b.finish(name, joints[parent], loc)
    for name, parent, s in (("Wheel.FL", "ForeArm.L", 1), ("Wheel.FR", "ForeArm.R", -1),
                            ("Wheel.RL", "Shin.L", 1), ("Wheel.RR", "Shin.R", -1)):
        b = Builder()
        mesh_wheel(b)
        parts[name] = b.finish(name, joints[parent])
    b = Builder()
    mesh_body(b)
    parts["Body"] = b.finish("Body", joints["Hips"])
    b = Builder()
    mesh_cabin(b)
    parts["Cabin"] = b.finish("Cabin", joints["Chest"])
    for p in parts.values():
        p.rotation_mode = "QUATERNION"
    return root, joints, parts


def q(rx=0.0, ry=0.0, rz=0.0):
    return Euler((math.radians(rx), math.radians(ry), math.radians(rz)), "XYZ").to_quaternion()


def fit(parent_world, rot, scale, mesh_point, target):
    """Local (loc, rot, scale) that puts mesh_point of a node at world `target`."""
    pw_inv = parent_world.inverted()
    local_target = pw_inv @ Vector(target)
    local_rot = pw_inv.to_quaternion() @ rot
    loc = local_target - local_rot @ (Vector(scale) * Vector(mesh_point))
    return loc, local_rot, Vector(scale)


def poses(root, joints, parts):
    """Rest (robot) and car local transforms of every animated node."""
    rest = {}
    for name, o in list(joints.items()) + list(parts.items()):
        rest[name] = (o.location.copy(), Quaternion(), Vector((1, 1, 1)))
    world_rest = {n: (0, 0, 0) for n in joints}
    for name, parent, pos in JOINTS:
        world_rest[name] = pos

    # The folded robot: wheels tucked small in the limbs, body and cabin on the back.
    for w, s in (("Wheel.FL", 1), ("Wheel.FR", -1)):
        rest[w] = (Vector((s * 0.15, 0.0, -0.19)), Quaternion(), Vector((0.78, 0.78, 0.78)))
    for w, s in (("Wheel.RL", 1), ("Wheel.RR", -1)):
        rest[w] = (Vector((s * 0.19, 0.03, -0.22)), Quaternion(), Vector((0.78, 0.78, 0.78)))
    hips_w = Matrix.Translation(world_rest["Hips"])
    chest_w = Matrix.Translation(world_rest["Chest"])
    rest["Body"] = fit(hips_w, q(-90), (0.52, 0.27, 0.36), (0, 0, 0.55), (0, 0.34, 0.95))
    rest["Cabin"] = fit(chest_w, q(-90), (0.5, 0.5, 0.5), (0, 0.0, 1.08), (0, 0.42, 1.8))

    # Car: world placement of each joint (position, rotation, scale).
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
    car = {}
    car_mats = {None: Matrix.Identity(4)}
    for name, parent, pos in JOINTS:
        loc, r, s = car_world[name]
        wm = Matrix.LocRotScale(Vector(loc), r, Vector((s, s, s)))
        car_mats[name] = wm
        lm = car_mats[parent].inverted() @ wm
        l, lr, ls = lm.decompose()
        car[name] = (l, lr, ls)
    for w, s in (("Wheel.FL", 1), ("Wheel.FR", -1)):
        car[w] = (Vector((s * 0.19, 0.0, -0.19)), Quaternion(), Vector((1, 1, 1)))
    for w, s in (("Wheel.RL", 1), ("Wheel.RR", -1)):
        car[w] = (Vector((s * 0.23, 0.02, -0.2)), Quaternion(), Vector((1, 1, 1)))
    for name, parent in (("Body", "Hips"), ("Cabin", "Chest")):
        l, lr, ls = (car_mats[parent].inverted()).decompose()
        car[name] = (l, lr, ls)
    for name in ("Light.L", "Light.R"):
        car[name] = rest[name]
    return rest, car


# When each part moves during TransformerToCar (seconds of the 1.0 s clip).
WINDOWS = {
    "Head": (0.0, 0.35),
    "UpperArm": (0.05, 0.55), "ForeArm": (0.1, 0.65), "Hand": (0.05, 0.4),
    "Hips": (0.12, 0.72), "Spine": (0.15, 0.72), "Chest": (0.2, 0.8),
    "Thigh": (0.2, 0.78), "Shin": (0.25, 0.85), "Foot": (0.35, 0.9),
    "Body": (0.3, 0.9), "Cabin": (0.4, 0.95),
    "Wheel": (0.55, 1.0), "Light": (0.0, 1.0),
}


def apply(o, loc, rot, scale):
    o.location = loc
    o.rotation_quaternion = rot
    o.scale = scale


def blend(a, b, w):
    return (a[0].lerp(b[0], w), a[1].slerp(b[1], w) if a[1].dot(b[1]) >= 0 else a[1].slerp(-b[1], w),
            a[2].lerp(b[2], w))


def fold_pose(t, nodes, rest, car):
    """The pose at t seconds into TransformerToCar."""
    for name, o in nodes.items():
        a, b = WINDOWS[name.split(".")[0]]
        w = artlib.window(t, a, b)
        loc, rot, scale = blend(rest[name], car[name], w)
        if name == "Hips":
            loc = loc + Vector((0, 0, 0.35 * math.sin(math.pi * artlib.window(t, 0.05, 0.8))))
        if name.startswith("Wheel"):
            spin = 2 * math.pi * artlib.window(t, 0.45, 1.0)
            rot = rot @ Quaternion((1, 0, 0), spin)
        apply(o, loc, rot, scale)


def gait_pose(t, nodes, rest, period, amp):
    """Idle / Walk / Run: rotations about the joints on top of the rest pose."""
    p = 2 * math.pi * t / period
    sn, cs = math.sin(p), math.cos(p)
    d = {n: [0.0, 0.0, 0.0] for n in nodes}
    off = {n: Vector((0, 0, 0)) for n in nodes}
    thigh, knee, arm, elbow, lean, bob, twist = amp
    for side, s in (("L", 1), ("R", -1)):
        ph = sn * s
        swing = max(0.0, cs * s)  # this leg moving forward: lift the knee
        d["Thigh." + side][0] = -thigh * ph - 0.35 * knee * swing
        d["Shin." + side][0] = 0.15 * knee + knee * swing
        d["Foot." + side][0] = -0.5 * (d["Thigh." + side][0] + d["Shin." + side][0])
        d["UpperArm." + side][0] = arm * ph
        d["UpperArm." + side][1] = -s * 7.0
        d["ForeArm." + side][0] = -elbow - 0.3 * elbow * max(0.0, -ph)
        d["Hand." + side][1] = -s * 4.0
    d["Spine"][0] = lean
    d["Hips"][2] = twist * sn
    d["Chest"][2] = -1.6 * twist * sn
    d["Head"][2] = 0.8 * twist * sn
    d["Head"][0] = -0.6 * lean
    off["Hips"] = Vector((0, 0, -bob * (1 - math.cos(2 * p)) / 2))
    if period == 1.0 and thigh == 0.0:  # idle: breathe and look around
        d["Chest"][0] = 2.0 * sn
        d["Head"][2] = 8.0 * math.sin(p + 0.6)
        d["Head"][0] = -2.0 * sn
        off["Hips"] = Vector((0, 0, -0.012 * (1 - cs)))
        for side, s in (("L", 1), ("R", -1)):
            d["UpperArm." + side][0] = 3.0 * cs
            d["Thigh." + side][0] = -6.0
            d["Shin." + side][0] = 12.0
            d["Foot." + side][0] = -6.0
            d["Thigh." + side][1] = -s * 3.0
            d["Foot." + side][1] = s * 3.0
    for name, o in nodes.items():
        loc, rot, scale = rest[name]
        if name in d:
            rot = rot @ q(*d[name])
            loc = loc + off[name]
        apply(o, loc, rot, scale)


def main():
    root, joints, parts = build()
    rest, car = poses(root, joints, parts)
    nodes = dict(joints)
    nodes.update(parts)
    targets = [nodes[n] for n in sorted(nodes)]
    fps = artlib.FPS
    artlib.key_clip("Idle", fps, targets,
                    lambda t: gait_pose(t, nodes, rest, 1.0, (0, 0, 0, 12, 0, 0, 0)))
    artlib.key_clip("Walk", fps, targets,
                    lambda t: gait_pose(t, nodes, rest, 1.0, (26, 38, 22, 14, 3, 0.04, 5)))
    artlib.key_clip("Run", int(0.6 * fps), targets,
                    lambda t: gait_pose(t, nodes, rest, 0.6, (44, 75, 45, 70, 14, 0.08, 8)))
    artlib.key_clip("TransformerToCar", fps, targets, lambda t: fold_pose(t, nodes, rest, car))
    artlib.key_clip("CarToTransformer", fps, targets, lambda t: fold_pose(1.0 - t, nodes, rest, car))
    for name, o in nodes.items():
        apply(o, *rest[name])
    artlib.export("hero_ranger")


main()
