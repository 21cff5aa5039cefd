"""The big cat's body, shared by the cat (cat.py) and the sabre's panther (hero_sabre.py).

A low-poly big cat about 2 m from nose to rump (the tail adds 0.9 m): one skinned mesh
`CatMesh` on an armature (joints Root, Spine1, Spine2, Neck, Head, Tail1-3,
FrontLeg/FrontPaw/HindLeg/HindPaw .L/.R). Every body part is a loft of low rings weighted
to its own few bones by distance (at most 3 weights a vertex). `make(rig_name, family,
file)` builds it in the colours of a palette family (Fur, Stripe, Belly, Nose, Eye keys),
records Idle (2 s), Walk (1 s) and Run (0.6 s), all looping and in place, and exports it.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import bpy  # noqa: E402
from artlib import Builder, ring  # noqa: E402
from mathutils import Euler, Vector  # noqa: E402

# The colours of the body being built: a palette family with Fur, Stripe, Belly, Nose, Eye keys.
FUR, STRIPE, BELLY = "Cat.Fur", "Cat.Stripe", "Cat.Belly"
NOSE, EYE = "Cat.Nose", "Cat.Eye"

# Bones in model space (Blender: Z up, facing -Y, left = +X): head, tail, parent.
BONES = [
    ("Root", (0, 0.58, 0.80), (0, 0.25, 0.82), None),
    ("Spine1", (0, 0.25, 0.82), (0, -0.18, 0.85), "Root"),
    ("Spine2", (0, -0.18, 0.85), (0, -0.55, 0.90), "Spine1"),
    ("Neck", (0, -0.55, 0.92), (0, -0.76, 1.02), "Spine2"),
    ("Head", (0, -0.76, 1.02), (0, -1.06, 0.97), "Neck"),
    ("Tail1", (0, 0.80, 0.84), (0, 1.08, 0.76), "Root"),
    ("Tail2", (0, 1.08, 0.76), (0, 1.38, 0.60), "Tail1"),
    ("Tail3", (0, 1.38, 0.60), (0, 1.72, 0.52), "Tail2"),
    ("FrontLeg.L", (0.2, -0.50, 0.74), (0.2, -0.50, 0.17), "Spine2"),
    ("FrontPaw.L", (0.2, -0.50, 0.17), (0.2, -0.66, 0.04), "FrontLeg.L"),
    ("HindLeg.L", (0.2, 0.56, 0.74), (0.2, 0.66, 0.22), "Root"),
    ("HindPaw.L", (0.2, 0.66, 0.22), (0.2, 0.52, 0.04), "HindLeg.L"),
]
for _n, _h, _t, _p in list(BONES):
    if _n.endswith(".L"):
        BONES.append((_n[:-2] + ".R", (-_h[0], _h[1], _h[2]), (-_t[0], _t[1], _t[2]),
                      _p[:-2] + ".R" if _p.endswith(".L") else _p))
BONE = {n: (Vector(h), Vector(t)) for n, h, t, _p in BONES}

# Parts: tag -> the bones its vertices may follow.
PARTS = {
    1: ["Root", "Spine1", "Spine2", "Neck", "Tail1"],
    2: ["Neck", "Head", "Spine2"],
    3: ["Head"],
    4: ["Tail1", "Tail2", "Tail3", "Root"],
}
LEG_TAGS = {}
for _i, (_leg, _paw, _body) in enumerate((("FrontLeg.L", "FrontPaw.L", "Spine2"), ("FrontLeg.R", "FrontPaw.R", "Spine2"),
                                          ("HindLeg.L", "HindPaw.L", "Root"), ("HindLeg.R", "HindPaw.R", "Root"))):
    PARTS[10 + _i] = [_leg, _paw, _body]
    PARTS[20 + _i] = [_paw]
    LEG_TAGS[_leg] = (10 + _i, 20 + _i)


def lerp_profile(profile, y):
    """Piecewise-linear (centre z, rx, rz) of a profile [(y, z, rx, rz)] at y."""
    for (y0, *a), (y1, *b) in zip(profile, profile[1:]):
        if y0 <= y <= y1 or y1 <= y <= y0:
            w = (y - y0) / (y1 - y0)
            return [p + (q - p) * w for p, q in zip(a, b)]
    return profile[-1][1:]


def striped(freq, width, belly_z, offset=0.0):
    """Material by face centre: cream below belly_z, black bands across the body."""
    def key(c):
        if c.z < belly_z:
            return BELLY
        f = (c.y * freq + offset) % 1.0
        if f < width and abs(c.x) > 0.04:
            return STRIPE
        return FUR
    return key


def build_mesh():
    b = Builder(tagged=True)
    # Torso: rump to shoulders, ringed every ~9 cm so the stripes read as bands.
    torso = [(0.88, 0.78, 0.19, 0.2), (0.7, 0.79, 0.29, 0.28), (0.5, 0.79, 0.29, 0.29),
             (0.22, 0.78, 0.26, 0.27), (-0.1, 0.76, 0.3, 0.33), (-0.42, 0.78, 0.32, 0.35),
             (-0.6, 0.86, 0.26, 0.27), (-0.7, 0.92, 0.19, 0.19)]
    n = 18
    rings = []
    for i in range(n + 1):
        y = 0.86 + (-0.7 - 0.86) * i / n
        z, rx, rz = lerp_profile(torso, y)
        rings.append(ring((0, y, z), rx, rz, 8))
    b.tag = 1
    b.loft(rings, striped(5.5, 0.32, 0.56))
    # Neck and head.
    b.tag = 2
    b.loft([ring((0, -0.6, 0.9), 0.2, 0.21, 8), ring((0, -0.8, 1.0), 0.18, 0.18, 8)], striped(6.0, 0.3, 0.86, 0.4))
    b.tag = 3
    head = [(-0.72, 1.03, 0.2, 0.19), (-0.84, 1.05, 0.23, 0.19), (-0.96, 1.03, 0.2, 0.165),
            (-1.04, 0.975, 0.13, 0.11), (-1.11, 0.96, 0.085, 0.075)]
    b.loft([ring((0, y, z), rx, rz, 8) for (y, z, rx, rz) in head],
           lambda c: BELLY if c.z < 0.95 or c.y < -1.0 else (STRIPE if (c.y < -0.78 and c.y > -0.86 and c.z > 1.12) else FUR))
    for s in (1, -1):
        b.cyl(0.075, 0.12, (s * 0.13, -0.8, 1.23), FUR, rot=(0, s * -18, 0), verts=4, radius2=0.0, bevel=0.0)
        b.cyl(0.04, 0.09, (s * 0.13, -0.818, 1.225), STRIPE, rot=(0, s * -18, 0), verts=4, radius2=0.0, bevel=0.0)
        b.box((0.07, 0.03, 0.04), (s * 0.095, -0.99, 1.075), EYE, rot=(0, 0, s * 12), bevel=0.006)
        for k in (0, 1):   # cheek marks
            b.box((0.03, 0.14, 0.035), (s * 0.2, -0.87 + 0.02 * k, 0.99 + 0.07 * k), STRIPE, rot=(20, 0, 0), bevel=0.006)
    b.box((0.08, 0.04, 0.045), (0, -1.135, 0.975), NOSE, bevel=0.01)
    # Tail along its bones, black tip.
    b.tag = 4
    pts = [BONE["Tail1"][0], BONE["Tail2"][0], BONE["Tail3"][0], BONE["Tail3"][1]]
    rad = [0.075, 0.06, 0.05, 0.035]
    trings = []
    for i in range(len(pts) - 1):
        for k in range(2):
            w = k / 2
            p = pts[i].lerp(pts[i + 1], w)
            r = rad[i] + (rad[i + 1] - rad[i]) * w
            trings.append(ring(tuple(p), r, r, 6, phase=0.0))
    trings.append(ring(tuple(pts[-1]), 0.03, 0.03, 6, phase=0.0))
    b.loft(trings, lambda c: STRIPE if (c.y > 1.55 or (c.y * 4.0) % 1.0 < 0.3) else FUR)
    # Legs: tapered hexagonal columns, a blocky paw at the bottom.
    for leg, (tag_leg, tag_paw) in sorted(LEG_TAGS.items()):
        h, t = BONE[leg]
        paw_h, paw_t = BONE[leg.replace("Leg", "Paw")]
        front = leg.startswith("Front")
        b.tag = tag_leg
        top_r = 0.15 if front else 0.18
        mid = h.lerp(t, 0.5) + (Vector((0, -0.05, 0)) if not front else Vector((0, 0, 0)))
        lrings = [ring(tuple(h + Vector((0, 0, 0.04))), top_r * 0.85, top_r * 1.3, 6, plane="XY"),
                  ring(tuple(mid), top_r * 0.7, top_r * 0.95, 6, plane="XY"),
                  ring(tuple(t), 0.075, 0.085, 6, plane="XY")]
        b.loft(lrings, FUR)
        b.tag = tag_paw
        b.loft([ring(tuple(t), 0.075, 0.085, 6, plane="XY"),
                ring(tuple(paw_t + Vector((0, 0.05, 0.05))), 0.08, 0.09, 6, plane="XY")], FUR)
        b.box((0.18, 0.23, 0.08), (paw_t.x, paw_t.y + 0.01, 0.04), FUR, bevel=0.025)
    return b.finish("CatMesh")


def seg_dist(p, a, b):
    ab = b - a
    w = max(0.0, min(1.0, (p - a).dot(ab) / ab.length_squared))
    return (p - (a + ab * w)).length


def weights(mesh_obj, tags):
    groups = {n: mesh_obj.vertex_groups.new(name=n) for n, *_r in BONES}
    for v, tag in zip(mesh_obj.data.vertices, tags):
        cands = PARTS[tag]
        ws = []
        for nme in cands:
            d = seg_dist(v.co, *BONE[nme])
            ws.append((1.0 / (d * d + 0.002) ** 2, nme))
        ws.sort(reverse=True)
        ws = ws[:3]
        total = sum(w for w, _n in ws)
        for w, nme in ws:
            if w / total > 0.02:
                groups[nme].add([v.index], w / total, "REPLACE")


def build_rig(name):
    arm = bpy.data.armatures.new(name)
    rig = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    ebs = {}
    for name, h, t, parent in BONES:
        eb = arm.edit_bones.new(name)
        eb.head, eb.tail, eb.roll = h, t, 0.0
        if parent:
            eb.parent = ebs[parent]
            eb.use_connect = False
        ebs[name] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in rig.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return rig


def aq(rx=0.0, ry=0.0, rz=0.0):
    return Euler((math.radians(rx), math.radians(ry), math.radians(rz)), "XYZ").to_quaternion()


def pose(rig, rot, off):
    """rot: bone -> model-space rotation (degrees xyz) about the bone's head;
    off: bone -> model-space offset (m). Written as the bone's own local pose."""
    for pb in rig.pose.bones:
        rest = pb.bone.matrix_local.to_quaternion()
        r = aq(*rot.get(pb.name, (0, 0, 0)))
        pb.rotation_quaternion = rest.inverted() @ r @ rest
        pb.location = rest.inverted() @ Vector(off.get(pb.name, (0, 0, 0)))
        pb.scale = (1, 1, 1)


def gait(t, period, amp, phases, flex, lift, bob, spine_flex):
    p = 2 * math.pi * t / period
    rot, off = {}, {}
    for leg, ph in phases.items():
        a = 2 * math.pi * ph
        s = math.sin(p - a)
        c = math.cos(p - a)
        front = leg.startswith("Front")
        # Swing forward (negative about X) while c > 0, stance backward.
        angle = -amp * s
        rot[leg] = (angle, 0, 0)
        paw = leg.replace("Leg", "Paw")
        if front:
            rot[paw] = (flex * max(0.0, c) - 0.3 * angle, 0, 0)
        else:
            rot[paw] = (-flex * max(0.0, c) - 0.5 * angle, 0, 0)
        off[leg] = (0, 0, lift * max(0.0, c) * 0.5)
    sway = math.sin(p)
    rot["Root"] = (spine_flex * 0.5 * math.sin(2 * p), 0, 3 * sway)
    rot["Spine1"] = (-spine_flex * math.sin(2 * p + 0.6), 0, -2 * sway)
    rot["Spine2"] = (spine_flex * 0.7 * math.sin(2 * p + 1.2), 0, -2 * sway)
    rot["Neck"] = (-4 * math.sin(2 * p + 0.8), 0, 3 * sway)
    rot["Head"] = (3 * math.sin(2 * p + 1.6), 0, -2 * sway)
    rot["Tail1"] = (-8 + 6 * math.sin(2 * p), 0, 14 * math.sin(p + 0.5))
    rot["Tail2"] = (-6, 0, 14 * math.sin(p + 1.1))
    rot["Tail3"] = (8, 0, 16 * math.sin(p + 1.7))
    off["Root"] = (0, 0, -bob * (1 - math.cos(2 * p)) / 2)
    return rot, off


def idle(t):
    p = 2 * math.pi * t / 2.0
    rot = {
        "Spine1": (1.5 * math.sin(p), 0, 0),
        "Spine2": (-1.5 * math.sin(p), 0, 0),
        "Neck": (-3 + 2 * math.sin(p + 0.5), 0, 10 * math.sin(p)),
        "Head": (2 * math.sin(2 * p), 0, 12 * math.sin(p + 0.9)),
        "Tail1": (-6, 0, 18 * math.sin(p)),
        "Tail2": (-4, 0, 20 * math.sin(p + 0.7)),
        "Tail3": (12, 0, 24 * math.sin(p + 1.4)),
    }
    off = {"Root": (0, 0, -0.01 * (1 - math.cos(p)))}
    return rot, off


def make(rig_name, family, file):
    """Build the cat as armature `rig_name` in the colours of `family` and write FILE.glb."""
    global FUR, STRIPE, BELLY, NOSE, EYE
    FUR, STRIPE, BELLY, NOSE, EYE = (family + "." + k for k in ("Fur", "Stripe", "Belly", "Nose", "Eye"))
    artlib.reset()
    rig = build_rig(rig_name)
    mesh, tags = build_mesh()
    mesh.parent = rig
    weights(mesh, tags)
    mod = mesh.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    bones = [rig.pose.bones[n] for n, *_r in BONES]
    fps = artlib.FPS
    artlib.key_clip("Idle", 2 * fps, bones, lambda t: pose(rig, *idle(t)))
    walk = {"HindLeg.L": 0.0, "FrontLeg.L": 0.25, "HindLeg.R": 0.5, "FrontLeg.R": 0.75}
    artlib.key_clip("Walk", fps, bones,
                    lambda t: pose(rig, *gait(t, 1.0, 24, walk, 35, 0.05, 0.02, 2)))
    run = {"FrontLeg.L": 0.0, "FrontLeg.R": 0.1, "HindLeg.L": 0.5, "HindLeg.R": 0.6}
    artlib.key_clip("Run", int(0.6 * fps), bones,
                    lambda t: pose(rig, *gait(t, 0.6, 42, run, 55, 0.1, 0.06, 9)))
    pose(rig, {}, {})
    return artlib.export(file)
