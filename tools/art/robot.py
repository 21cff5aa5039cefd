"""The robot heroes' shared rig, clips and form export (run inside Blender 3.4, headless).

Every robot file (the four heroes and the giant) is the same rigid-part rig: joint nodes
with identity rest rotations, each with its part mesh "<Joint>.Mesh" under it, and the
parts of its other form (a vehicle's `Body`, `Cabin`, wheels and lamps) as nodes of the
same tree. A hero script describes its robot with a `Plan` (joint positions, part meshes,
form parts, the folded pose) and calls `make(plan)`, which builds the rig, records every
clip and exports the file:

- `Idle` 1 s, `Walk` 1 s, `Run` 0.6 s, `Airborne` 0.8 s, `Crouch` 1 s loop;
- `TransformerToCar` and `CarToTransformer` 2.5 s, one shot (`loop` = false);
- `Walk` and `Run` carry `root_motion` = [0, 0, d]: the metres forward a cycle. Their feet
  are placed by a two-bone solve so that a planted foot moves back under the body at
  exactly d a cycle: the feet do not slide when the body travels by the root motion.
- the clips' `events` (`hero_events`): the footfalls of `Walk` and `Run`, the moment the
  hand reaches the sword in `SwordOut` / `SwordBack`, the blade's trail in the sword blows.

`export_form` writes the other form alone (a vehicle body for the driving controller):
the rig posed in its folded form, every visible part joined into `Body` except the named
form parts, which stay nodes of their own.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import bmesh  # noqa: E402
import bpy  # noqa: E402
from artlib import Builder, node  # noqa: E402
from mathutils import Euler, Matrix, Quaternion, Vector  # noqa: E402

FOLD_SECONDS = 2.5
LEGS = (("L", 1), ("R", -1))


def q(rx=0.0, ry=0.0, rz=0.0):
    """Quaternion of an Euler XYZ rotation in degrees."""
    return Euler((math.radians(rx), math.radians(ry), math.radians(rz)), "XYZ").to_quaternion()


class Plan:
    """What a hero script fills in (lengths in metres, Blender axes: Z up, facing -Y)."""

    def __init__(self, root, file):
        self.root = root            # top node name ("Ranger")
        self.file = file            # model file name ("hero_ranger")
        self.joints = []            # (name, parent, world rest position)
        self.meshes = {}            # joint name -> fn(builder, side) (side +1 left, -1 right)
        self.parts = []             # form parts: dict(name, parent, mesh, rest, car)
        self.car = None             # fn(plan) -> joint name -> (world loc, rot, scale) of the folded pose
        self.windows = {}           # part prefix -> (start, end) fraction of the fold
        self.walk = 1.6             # root motion of a Walk cycle (m)
        self.run = 3.3              # root motion of a Run cycle (m)
        self.scale = 1.0            # meshes and joints built at hero size, then scaled
        self.hop = 0.35             # how high the hips rise while folding (m, hero size)
        self.fold = None            # optional fn(t_fraction, name, (loc, rot, scale)) -> (loc, rot, scale)
        self.spin_wheels = True
        self.arm_swing = 1.0
        self.change = None          # (to_keys, back_keys): a change clip posed by key poses
                                    # instead of a fold into a form (the giant's power-up)
        self.loops = ("Idle", "Walk", "Run", "Airborne", "Crouch")
        self.transforms = True      # records TransformerToCar and CarToTransformer
        self.blows = hero_blows     # fn(hip height at hero size) -> {clip: (seconds, keys)}
        self.back_socket = Vector((-0.2, 0.3, 0.46))  # Chest/Socket.Back, from the chest joint (m)
        self.gait = {}              # overrides of the Walk / Run gait: {"Walk": {"lean": 12}}
        self.events = hero_events   # fn(gaits) -> {clip: [{"time", "op", "arg"}]}; None: no events


# --------------------------------------------------------------------------- build
def build(plan):
    artlib.reset()
    root = node(plan.root)
    joints, world = {}, {}
    k = plan.scale
    for name, parent, pos in plan.joints:
        p = joints[parent] if parent else root
        pos = Vector(pos) * k
        pw = world[parent] if parent else Vector((0, 0, 0))
        j = node(name, p, tuple(pos - pw))
        j.rotation_mode = "QUATERNION"
        joints[name] = j
        world[name] = pos
    for name, _parent, _pos in plan.joints:
        fn = plan.meshes.get(name.split(".")[0])
        if fn is None:
            continue
        b = Builder()
        side = -1 if name.endswith(".R") else 1
        fn(b, side)
        if not b.empty():
            obj = b.finish(name + ".Mesh", joints[name])
            if k != 1.0:
                obj.data.transform(Matrix.Scale(k, 4))
    # A weapon's grip sits at its socket's origin with the blade along the socket's +Z
    # (glTF +Y): in the hand the blade sticks out forward of the fist when the arm hangs;
    # on the back the grip rides over the right shoulder, the blade slanting down to the left.
    sw = node("Socket.Weapon", joints["Hand.R"], (0.0, -0.03 * k, -0.1 * k))
    sw.rotation_mode = "QUATERNION"
    sw.rotation_quaternion = q(90)
    sb = node("Socket.Back", joints["Chest"], plan.back_socket * k)
    sb.rotation_mode = "QUATERNION"
    sb.rotation_quaternion = q(0, 148, 0) @ q(0, 0, 90)  # the blade's flat against the back
    parts = {}
    for p in plan.parts:
        b = Builder()
        p["mesh"](b)
        o = b.finish(p["name"], joints[p["parent"]])
        if k != 1.0:
            o.data.transform(Matrix.Scale(k, 4))
        o.rotation_mode = "QUATERNION"
        parts[p["name"]] = o
    return root, joints, parts, world


def world_matrix(loc, rot, scale):
    s = scale if hasattr(scale, "__len__") else (scale, scale, scale)
    return Matrix.LocRotScale(Vector(loc), rot, Vector(s))


def local_from_world(plan, car_world, world_rest):
    """Locals of every joint from world placements {name: (loc, rot, scale)}."""
    mats = {None: Matrix.Identity(4)}
    out = {}
    for name, parent, _pos in plan.joints:
        if name in car_world:
            wm = world_matrix(*car_world[name])
        else:  # not moved: keep its rest offset from the parent's new place
            off = world_rest[name] - (world_rest[parent] if parent else Vector((0, 0, 0)))
            wm = mats[parent] @ Matrix.Translation(off)
        mats[name] = wm
        out[name] = (mats[parent].inverted() @ wm).decompose()
    return out, mats


def fk(plan, world_rest, rots, hips=(0, 0, 0), scales=None):
    """World matrices of a pose given local rotations (degrees) about the rest joints."""
    mats = {None: Matrix.Identity(4)}
    out = {}
    for name, parent, _pos in plan.joints:
        off = world_rest[name] - (world_rest[parent] if parent else Vector((0, 0, 0)))
        if parent is None:
            off = off + Vector(hips) * plan.scale
        s = (scales or {}).get(name, 1.0)
        lm = Matrix.LocRotScale(off, q(*rots.get(name, (0, 0, 0))), Vector((s, s, s)))
        mats[name] = mats[parent] @ lm
        out[name] = mats[name].decompose()
    return out


def fit(parent_world, rot, scale, mesh_point, target):
    """Local (loc, rot, scale) that puts mesh_point of a node at world `target`."""
    pw_inv = parent_world.inverted()
    local_target = pw_inv @ Vector(target)
    local_rot = pw_inv.to_quaternion() @ rot
    s = scale if hasattr(scale, "__len__") else (scale, scale, scale)
    loc = local_target - local_rot @ (Vector(s) * Vector(mesh_point))
    return loc, local_rot, Vector(s)


def poses(plan, joints, parts, world_rest):
    """Rest (robot) and folded locals of every animated node."""
    k = plan.scale
    rest = {}
    for name, o in joints.items():
        rest[name] = (o.location.copy(), Quaternion(), Vector((1, 1, 1)))
    rest_mats = {n: Matrix.Translation(world_rest[n]) for n in joints}
    if plan.car is None:
        return rest, rest
    car_world = plan.car(plan, world_rest)
    car, car_mats = local_from_world(plan, car_world, world_rest)
    for p in plan.parts:
        name, parent = p["name"], p["parent"]
        for which, mats, out in (("rest", rest_mats, rest), ("car", car_mats, car)):
            how = p.get(which, "same")
            if how == "same":  # rides along with its joint unchanged
                out[name] = rest[name]
            elif how[0] == "local":  # (local position, rotation, scale) under the joint
                _w, loc, rot, scale = how
                s3 = scale if hasattr(scale, "__len__") else (scale, scale, scale)
                out[name] = (Vector(loc) * k, rot, Vector(s3))
            else:  # ("world", target, rotation, scale, mesh point at the target)
                _w, loc, rot, scale, point = how
                out[name] = fit(mats[parent], rot, scale, Vector(point) * k, Vector(loc) * k)
    return rest, car


# --------------------------------------------------------------------------- clips
def apply(o, loc, rot, scale):
    o.location = loc
    o.rotation_quaternion = rot
    o.scale = scale


def blend(a, b, w):
    rb = b[1] if a[1].dot(b[1]) >= 0 else -b[1]
    return (a[0].lerp(b[0], w), a[1].slerp(rb, w), a[2].lerp(b[2], w))


def fold_pose(plan, f, nodes, rest, car):
    """The pose at fraction f (0..1) of TransformerToCar: parts move in their windows,
    the hips rise while the limbs fold under, the body settles on its wheels at the end."""
    k = plan.scale
    for name, o in nodes.items():
        a, b = plan.windows.get(name, plan.windows[name.split(".")[0]])
        w = artlib.window(f, a, b)
        loc, rot, scale = blend(rest[name], car[name], w)
        if name == "Hips":
            lift = plan.hop * k * math.sin(math.pi * artlib.window(f, 0.1, 0.82))
            dip = -0.06 * k * math.sin(math.pi * artlib.window(f, 0.0, 0.12))
            settle = -0.05 * k * math.sin(2 * math.pi * artlib.window(f, 0.86, 1.0)) * (1 - artlib.window(f, 0.9, 1.0))
            loc = loc + Vector((0, 0, lift + dip + settle))
        if name.startswith("Wheel") and plan.spin_wheels:
            spin = 2 * math.pi * artlib.window(f, 0.55, 1.0)
            rot = rot @ Quaternion((1, 0, 0), spin)
        if plan.fold:
            loc, rot, scale = plan.fold(f, name, (loc, rot, scale))
        apply(o, loc, rot, scale)


def leg_lengths(world_rest, side):
    hip = world_rest["Thigh." + side]
    knee = world_rest["Shin." + side]
    ankle = world_rest["Foot." + side]
    # Lengths in the leg's swing plane (Y-Z): the joints stand straight above each other.
    return (Vector((0, knee.y - hip.y, knee.z - hip.z)).length,
            Vector((0, ankle.y - knee.y, ankle.z - knee.z)).length)


def solve_leg(l1, l2, dy, dz):
    """Thigh and shin X rotations (radians, + swings backward) that put the ankle at
    (dy, dz) from the hip, knee forward; out of reach the leg points straight at it."""
    d = math.hypot(dy, dz)
    d = max(0.2 * (l1 + l2), min(d, l1 + l2))
    phi = math.atan2(dy, -dz)
    a = math.acos(max(-1.0, min(1.0, (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d))))
    b = math.acos(max(-1.0, min(1.0, (l2 * l2 + d * d - l1 * l1) / (2 * l2 * d))))
    return phi - a, a + b


def foot_track(u, duty, stride, lift, y0):
    """Ankle (y, z offset) of a leg at phase u of its cycle: planted from the front
    (y0 - stride/2) moving back evenly for `duty` of the cycle, then swung forward."""
    u %= 1.0
    if u < duty:
        return y0 - stride / 2 + stride * (u / duty), 0.0, 0.0
    w = (u - duty) / (1 - duty)
    e = 0.5 - 0.5 * math.cos(math.pi * w)
    return y0 + stride / 2 - stride * e, lift * math.sin(math.pi * w), w


def gait_pose(plan, t, nodes, rest, world_rest, period, travel, duty, lift, drop, arm, lean, twist, bounce,
              guard=0.0):
    """Walk / Run: feet planted by a two-bone solve, the body carried by root motion."""
    k = plan.scale
    speed = travel / period
    stride = speed * period * duty      # how far a planted foot moves back under the body
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    u = t / period
    hip_rest_z = world_rest["Hips"].z
    thigh_z = world_rest["Thigh.L"].z
    ankle_z = world_rest["Foot.L"].z
    l1, l2 = leg_lengths(world_rest, "L")
    reach = 0.985 * (l1 + l2)
    tracks = {}
    leg = l1 + l2
    limit = hip_rest_z - drop * leg
    for side, s in LEGS:
        ph = u + (0.0 if side == "L" else 0.5)
        y, z, w = foot_track(ph, duty, stride, lift * leg, 0.0)
        tracks[side] = (y, z, w)
        if z == 0.0:  # planted: the hips may not stand higher than the leg reaches
            limit = min(limit, ankle_z + math.sqrt(max(0.0, reach * reach - y * y)) + (hip_rest_z - thigh_z))
    hips_z = limit - bounce * k * (0.5 + 0.5 * math.cos(4 * math.pi * u))
    hip_off = hips_z - hip_rest_z
    for side, s in LEGS:
        y, z, w = tracks[side]
        dy = y - world_rest["Thigh." + side].y
        dz = (ankle_z + z) - (thigh_z + hip_off)
        th, sh = solve_leg(l1, l2, dy, dz)
        toe = -0.35 * math.sin(math.pi * w) if w > 0 else 0.0
        rot["Thigh." + side][0] = math.degrees(th)
        rot["Shin." + side][0] = math.degrees(sh)
        rot["Foot." + side][0] = -math.degrees(th + sh) + math.degrees(toe)
        # Arms swing against the legs: the left arm back while the left foot is in front.
        a = math.cos(2 * math.pi * (u + (0.0 if side == "L" else 0.5)) + 0.4)
        rot["UpperArm." + side][0] = arm * a * plan.arm_swing
        rot["UpperArm." + side][1] = -s * 7.0
        rot["ForeArm." + side][0] = -(20.0 + 0.6 * arm) - 0.4 * arm * max(0.0, -a) - guard
        rot["Hand." + side][1] = -s * 4.0
    tw = math.sin(2 * math.pi * u)
    rot["Spine"][0] = lean
    rot["Spine"][2] = twist * tw
    rot["Chest"][2] = -1.6 * twist * tw
    rot["Head"][2] = 0.8 * twist * tw
    rot["Head"][0] = -0.6 * lean
    pose_rest(nodes, rest, rot, {"Hips": Vector((0, 0, hip_off))})
    return tracks


def pose_rest(nodes, rest, rot, off):
    for name, o in nodes.items():
        loc, r, scale = rest[name]
        if name in rot:
            r = r @ q(*rot[name])
        if name in off:
            loc = loc + off[name]
        apply(o, loc, r, scale)


def planted_legs(plan, world_rest, rot, hips_drop, feet_y=None):
    """Bend the legs so that both feet stay flat on the ground under a lowered body."""
    l1, l2 = leg_lengths(world_rest, "L")
    for side, s in LEGS:
        fy = (feet_y or {}).get(side, 0.0) * plan.scale
        dy = world_rest["Foot." + side].y + fy - world_rest["Thigh." + side].y
        dz = world_rest["Foot." + side].z - (world_rest["Thigh." + side].z - hips_drop)
        th, sh = solve_leg(l1, l2, dy, dz)
        rot["Thigh." + side][0] += math.degrees(th)
        rot["Shin." + side][0] = math.degrees(sh)
        rot["Foot." + side][0] = -math.degrees(th + sh)


def idle_pose(plan, t, nodes, rest, world_rest):
    k = plan.scale
    p = 2 * math.pi * t
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    drop = (0.035 + 0.012 * (1 - math.cos(p)) / 2) * k
    planted_legs(plan, world_rest, rot, drop)
    for side, s in LEGS:
        rot["Thigh." + side][1] = -s * 3.0
        rot["Foot." + side][1] = s * 3.0
        rot["UpperArm." + side][0] = 3.0 * math.cos(p)
        rot["UpperArm." + side][1] = -s * 6.0
        rot["ForeArm." + side][0] = -12.0
    rot["Chest"][0] = 2.0 * math.sin(p)
    rot["Head"][2] = 8.0 * math.sin(p + 0.6)
    rot["Head"][0] = -2.0 * math.sin(p)
    pose_rest(nodes, rest, rot, {"Hips": Vector((0, 0, -drop))})


def airborne_pose(plan, t, nodes, rest, world_rest):
    """The jump and fall: knees drawn up, one leg ahead, arms out for balance."""
    p = 2 * math.pi * t / 0.8
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    sn = math.sin(p)
    rot["Thigh.L"][0] = -52 + 6 * sn
    rot["Shin.L"][0] = 70 - 6 * sn
    rot["Foot.L"][0] = -8
    rot["Thigh.R"][0] = -12 - 5 * sn
    rot["Shin.R"][0] = 48 + 5 * sn
    rot["Foot.R"][0] = 22
    for side, s in LEGS:
        rot["Thigh." + side][1] = -s * 6
        rot["UpperArm." + side][0] = -18 + 8 * math.sin(p + s)
        rot["UpperArm." + side][1] = -s * (32 + 6 * math.sin(p + 0.5 * s))
        rot["ForeArm." + side][0] = -38
        rot["Hand." + side][1] = -s * 10
    rot["Spine"][0] = 8 + 2 * sn
    rot["Head"][0] = -10
    off = {"Hips": Vector((0, 0, 0.03 * plan.scale * sn))}
    pose_rest(nodes, rest, rot, off)


def crouch_pose(plan, t, nodes, rest, world_rest):
    """Crouched idle: hips low over bent knees, feet flat, guard up, breathing."""
    p = 2 * math.pi * t
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    l1, l2 = leg_lengths(world_rest, "L")
    drop = (0.38 * (l1 + l2) + 0.01 * plan.scale * (1 - math.cos(p)) / 2)
    for side, s in LEGS:
        rot["Thigh." + side][1] = -s * 8
        rot["Foot." + side][1] = s * 8
    planted_legs(plan, world_rest, rot, drop, {"L": -0.08, "R": 0.12})
    for side, s in LEGS:
        rot["UpperArm." + side][0] = -30 + 2 * math.sin(p)
        rot["UpperArm." + side][1] = -s * 14
        rot["ForeArm." + side][0] = -62
        rot["Hand." + side][1] = -s * 8
    rot["Spine"][0] = -26 - 1.5 * math.sin(p)
    rot["Chest"][0] = -8
    rot["Head"][0] = 24
    rot["Head"][2] = 6 * math.sin(p)
    pose_rest(nodes, rest, rot, {"Hips": Vector((0, 0.04 * plan.scale, -drop))})


# --------------------------------------------------------------------------- combat
# A blow is posed by keys: K(seconds, joint rotations (degrees, Euler XYZ about the rest
# joint), hips=(forward, up) metres, feet={"L": (forward, up), "R": ...} metres from the
# foot's rest place, ease). The legs are always placed by the two-bone solve, so a foot
# that keeps its place between two keys stays planted on the ground while the body moves
# over it. The ease shapes the way into a key: "in" accelerates into it (a strike that
# lands at full speed), "out" decelerates (a wind-up settling, a recoil snapping away),
# "smooth" both. Only the hips move; every other joint only turns, so a clip suits any
# robot's proportions. Lengths are at hero size and scale with the robot.
FEET = {"L": (0.0, 0.0), "R": (0.0, 0.0)}
EASES = {"smooth": artlib.smooth, "in": lambda x: x * x, "out": lambda x: 1 - (1 - x) * (1 - x),
         "linear": lambda x: x}


def K(t, rot=None, hips=(0.0, -0.04), feet=None, ease="smooth"):
    f = dict(FEET)
    f.update(feet or {})
    return {"t": t, "rot": rot or {}, "hips": hips, "feet": f, "ease": ease}


def sided(d):
    """Mirror a pose written for the left side onto the right."""
    out = dict(d)
    for k, (x, y, z) in d.items():
        if k.endswith(".L"):
            out[k[:-2] + ".R"] = (x, -y, -z)
    return out


def merge(*ds):
    out = {}
    for d in ds:
        out.update(d)
    return out


def combat_pose(plan, t, nodes, rest, world_rest, keys):
    k = plan.scale
    for a, b in zip(keys, keys[1:]):
        if a["t"] <= t <= b["t"]:
            break
    span = b["t"] - a["t"]
    x = max(0.0, min(1.0, (t - a["t"]) / span)) if span > 0 else 1.0
    w = EASES[b["ease"]](x)
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    for name in set(a["rot"]) | set(b["rot"]):
        ra, rb = a["rot"].get(name, (0, 0, 0)), b["rot"].get(name, (0, 0, 0))
        rot[name] = [p + (r - p) * w for p, r in zip(ra, rb)]
    fwd = (a["hips"][0] + (b["hips"][0] - a["hips"][0]) * w) * k
    up = (a["hips"][1] + (b["hips"][1] - a["hips"][1]) * w) * k
    l1, l2 = leg_lengths(world_rest, "L")
    for side, _s in LEGS:
        fa, fb = a["feet"][side], b["feet"][side]
        ff = (fa[0] + (fb[0] - fa[0]) * w) * k
        fu = (fa[1] + (fb[1] - fa[1]) * w) * k
        if abs(fa[0] - fb[0]) > 0.02 and fa[1] == 0.0 and fb[1] == 0.0:
            fu += 0.08 * k * math.sin(math.pi * w)  # a step: the foot lifts on its way
        thigh = world_rest["Thigh." + side]
        foot = world_rest["Foot." + side]
        dy = (foot.y - ff) - (thigh.y - fwd)  # forward is -Y
        dz = (foot.z + fu) - (thigh.z + up)
        th, sh = solve_leg(l1, l2, dy, dz)
        rot["Thigh." + side][0] = math.degrees(th)
        rot["Shin." + side][0] = math.degrees(sh)
        rot["Foot." + side][0] += -math.degrees(th + sh)
    pose_rest(nodes, rest, rot, {"Hips": Vector((0, -fwd, up))})


def hero_blows(hip):
    """The heroes' combat clips: name -> (seconds, keys). `hip` is the hips' rest height
    at hero size (m), for the fall that ends lying on the ground."""
    ready = {"UpperArm.L": (3, -6, 0), "UpperArm.R": (3, 6, 0), "ForeArm.L": (-12, 0, 0), "ForeArm.R": (-12, 0, 0)}
    guard = merge(sided({"UpperArm.L": (-42, -12, 0), "ForeArm.L": (-112, 0, 0), "Hand.L": (0, -10, 0)}),
                  {"Spine": (6, 0, 0), "Head": (-4, 0, 0)})
    stance = {"L": (0.1, 0.0), "R": (-0.1, 0.0)}
    jab = merge(guard, {"UpperArm.L": (-88, -4, -8), "ForeArm.L": (-4, 0, 0), "Spine": (8, 0, -22),
                        "Chest": (0, 0, -8), "Head": (-6, 0, 22)})
    cross = merge(guard, {"UpperArm.R": (-90, 4, 10), "ForeArm.R": (-3, 0, 0), "Spine": (12, 0, 30),
                          "Chest": (0, 0, 10), "Head": (-8, 0, -30), "UpperArm.L": (-30, -20, 0),
                          "ForeArm.L": (-120, 0, 0)})
    blows = {}
    blows["Melee1"] = (0.7, [
        K(0.0, ready),
        K(0.1, merge(guard, {"Spine": (4, 0, -8), "UpperArm.L": (-30, -14, 0)}), (-0.02, -0.08), stance, "out"),
        K(0.18, jab, (0.04, -0.07), stance, "in"),
        K(0.26, merge(guard, {"Spine": (4, 0, -16)}), (0.0, -0.08), stance, "out"),
        K(0.34, cross, (0.12, -0.1), stance, "in"),
        K(0.5, merge(cross, {"Spine": (14, 0, 33)}), (0.13, -0.11), stance, "out"),
        K(0.7, ready)])
    # A right roundhouse: the knee comes up out to the side, the shin whips round across
    # the front and stays out, the body leaning away from it.
    chamber = {"R": (0.3, 0.55)}
    kick = merge(guard, {"Spine": (-10, 26, 24), "Chest": (0, 0, 8), "Head": (6, -10, -26),
                         "UpperArm.R": (16, 40, 0), "ForeArm.R": (-50, 0, 0), "Foot.R": (-30, 0, 0)})
    blows["Melee2"] = (0.8, [
        K(0.0, ready),
        K(0.22, merge(guard, {"Spine": (-4, 8, -16), "Head": (0, 0, 16), "Thigh.R": (0, 10, -62)}),
          (-0.02, -0.1), chamber, "out"),
        K(0.32, merge(kick, {"Thigh.R": (0, 14, -42)}), (0.04, -0.08), {"R": (1.0, 0.92)}, "in"),
        K(0.5, merge(kick, {"Spine": (-12, 28, 30), "Thigh.R": (0, 14, -22)}), (0.06, -0.08),
          {"R": (1.0, 0.88)}, "out"),
        K(0.64, merge(guard, {"Thigh.R": (0, 6, -20)}), (0.0, -0.08), chamber),
        K(0.8, ready)])
    arm_out = {"UpperArm.R": (-4, 86, 0), "ForeArm.R": (0, 0, 0), "Hand.R": (0, 0, 0)}
    blows["MeleeSpecial"] = (1.0, [
        K(0.0, ready),
        K(0.24, merge(guard, {"Spine": (8, 0, 40), "Chest": (0, 0, 10), "UpperArm.R": (-70, -10, 30),
                              "ForeArm.R": (-120, 0, 0), "Head": (0, 0, -30)}), (0.0, -0.14), stance, "out"),
        K(0.44, merge(guard, arm_out, {"Spine": (2, 0, -140), "Chest": (0, 0, -20), "Head": (0, 0, 20),
                                       "Thigh.L": (0, 0, -30), "Thigh.R": (0, 0, -30)}), (0.0, 0.0), stance, "in"),
        K(0.56, merge(guard, arm_out, {"Spine": (6, 0, -250), "Chest": (0, 0, -20), "Head": (0, 0, 10),
                                       "Thigh.L": (0, 0, -20), "Thigh.R": (0, 0, -20)}), (0.04, -0.06), stance, "linear"),
        K(0.74, merge(guard, arm_out, {"Spine": (8, 0, -275), "Chest": (0, 0, -22), "Head": (0, 0, 8),
                                       "Thigh.L": (0, 0, -16), "Thigh.R": (0, 0, -16)}), (0.05, -0.08), stance, "out"),
        K(1.0, merge(ready, {"Spine": (0, 0, -360)}))])
    # Sword: the blade sticks out forward of the right fist when the arm hangs.
    sguard = merge(guard, {"UpperArm.R": (-40, 14, 0), "ForeArm.R": (-60, 0, 0), "Hand.R": (20, 0, 0)})
    high_r = merge(guard, {"UpperArm.R": (-150, 50, 0), "ForeArm.R": (-40, 0, 0), "Hand.R": (-30, 0, 0),
                           "Spine": (-4, 0, -30), "Chest": (0, 0, -10), "Head": (0, 0, 30)})
    low_l = merge(guard, {"UpperArm.R": (-50, -40, -40), "ForeArm.R": (-10, 0, 0), "Hand.R": (60, 0, 0),
                          "Spine": (20, 0, 35), "Chest": (0, 0, 10), "Head": (-14, 0, -30)})
    blows["Sword1"] = (0.7, [
        K(0.0, sguard),
        K(0.2, high_r, (-0.04, -0.06), stance, "out"),
        K(0.3, low_l, (0.14, -0.16), stance, "in"),
        K(0.48, merge(low_l, {"Spine": (22, 0, 38)}), (0.15, -0.17), stance, "out"),
        K(0.7, sguard)])
    wide_l = merge(guard, {"UpperArm.R": (-84, -20, -60), "ForeArm.R": (-90, 0, 0), "Hand.R": (10, 0, -30),
                           "Spine": (4, 0, 40), "Chest": (0, 0, 12), "Head": (0, 0, -36)})
    wide_r = merge(guard, {"UpperArm.R": (-84, 80, 10), "ForeArm.R": (-6, 0, 0), "Hand.R": (10, 0, 30),
                           "Spine": (8, 0, -40), "Chest": (0, 0, -12), "Head": (0, 0, 30)})
    blows["Sword2"] = (0.7, [
        K(0.0, sguard),
        K(0.2, wide_l, (-0.02, -0.08), stance, "out"),
        K(0.3, wide_r, (0.12, -0.12), stance, "in"),
        K(0.48, merge(wide_r, {"Spine": (10, 0, -46)}), (0.13, -0.13), stance, "out"),
        K(0.7, sguard)])
    over = merge(guard, {"UpperArm.R": (-185, 10, 0), "ForeArm.R": (-30, 0, 0), "Hand.R": (-20, 0, 0),
                         "UpperArm.L": (-170, -20, 0), "ForeArm.L": (-40, 0, 0),
                         "Spine": (-16, 0, 0), "Chest": (-6, 0, 0), "Head": (10, 0, 0)})
    cleave = merge(guard, {"UpperArm.R": (-55, 6, 0), "ForeArm.R": (-6, 0, 0), "Hand.R": (50, 0, 0),
                           "UpperArm.L": (-50, -20, 0), "ForeArm.L": (-30, 0, 0),
                           "Spine": (34, 0, 0), "Chest": (8, 0, 0), "Head": (-30, 0, 0)})
    lunge = {"L": (0.42, 0.0), "R": (-0.2, 0.0)}
    blows["SwordSpecial"] = (1.0, [
        K(0.0, sguard),
        K(0.34, over, (-0.06, 0.02), stance, "out"),
        K(0.44, merge(over, {"Spine": (-20, 0, 0)}), (-0.06, 0.03), stance),
        K(0.54, cleave, (0.3, -0.3), lunge, "in"),
        K(0.78, merge(cleave, {"Spine": (36, 0, 0)}), (0.3, -0.32), lunge, "out"),
        K(1.0, sguard)])
    # The draw: the hand reaches over the right shoulder for the grip on the back (it holds
    # it at 0.32 s), then brings the blade forward into the guard; the holster is the reverse.
    reach = merge(guard, {"UpperArm.R": (-165, 30, 0), "ForeArm.R": (-120, 0, 0), "Hand.R": (0, 0, 0),
                          "Spine": (0, 0, -20), "Head": (0, 0, 20)})
    draw = [K(0.0, ready), K(0.32, reach, (0.0, -0.05), None, "out"),
            K(0.4, merge(reach, {"UpperArm.R": (-160, 30, 0)}), (0.0, -0.05)),
            K(0.62, merge(sguard, {"UpperArm.R": (-60, 20, 0)}), (0.02, -0.08), stance, "in"),
            K(0.8, sguard, (0.0, -0.04), stance, "out")]
    blows["SwordOut"] = (0.8, draw)
    blows["SwordBack"] = (0.8, [dict(kk, t=round(0.8 - kk["t"], 4), ease="smooth") for kk in reversed(draw)])
    overhead = merge(sided({"UpperArm.L": (-172, -12, 0), "ForeArm.L": (-24, 0, 0)}),
                     {"Spine": (-14, 0, 0), "Chest": (-6, 0, 0), "Head": (10, 0, 0)})
    slam = merge(sided({"UpperArm.L": (-52, -8, 0), "ForeArm.L": (-8, 0, 0), "Hand.L": (20, 0, 0)}),
                 {"Spine": (58, 0, 0), "Chest": (8, 0, 0), "Head": (-40, 0, 0)})
    wide = {"L": (0.05, 0.0), "R": (0.05, 0.0)}
    blows["Special1"] = (1.2, [
        K(0.0, ready),
        K(0.36, overhead, (-0.04, 0.05), None, "out"),
        K(0.48, merge(overhead, {"Spine": (-18, 0, 0)}), (-0.05, 0.07)),
        K(0.6, slam, (0.12, -0.46), wide, "in"),
        K(0.9, merge(slam, {"Spine": (60, 0, 0)}), (0.12, -0.47), wide, "out"),
        K(1.2, ready)])
    blows["Special2"] = (1.0, [
        K(0.0, ready),
        K(0.3, merge(guard, {"Spine": (28, 0, -28), "Head": (-20, 0, 24), "UpperArm.R": (24, 16, 0),
                             "ForeArm.R": (-100, 0, 0)}), (0.0, -0.32), stance, "out"),
        K(0.42, merge(guard, {"Spine": (-12, 0, 22), "Head": (-10, 0, -20), "UpperArm.R": (-172, 0, -6),
                              "ForeArm.R": (-14, 0, 0)}), (0.02, 0.26), {"L": (0.1, 0.18), "R": (-0.1, 0.24)}, "in"),
        K(0.6, merge(guard, {"Spine": (-14, 0, 24), "Head": (-12, 0, -20), "UpperArm.R": (-176, 0, -6),
                             "ForeArm.R": (-10, 0, 0)}), (0.02, 0.3), {"L": (0.1, 0.22), "R": (-0.1, 0.3)}, "out"),
        K(0.76, merge(guard, {"Spine": (16, 0, 8)}), (0.0, -0.16), stance, "in"),
        K(1.0, ready)])
    tuck = {"L": (0.1, 0.72), "R": (0.0, 0.66)}
    blows["Special3"] = (1.2, [
        K(0.0, ready),
        K(0.26, merge(sided({"UpperArm.L": (44, -10, 0), "ForeArm.L": (-20, 0, 0)}),
                      {"Spine": (26, 0, 0), "Head": (-20, 0, 0)}), (0.0, -0.32), None, "out"),
        K(0.5, merge(sided({"UpperArm.L": (-150, -20, 0), "ForeArm.L": (-30, 0, 0)}),
                     {"Spine": (-6, 0, 0)}), (0.1, 0.95), tuck, "out"),
        K(0.62, merge(sided({"UpperArm.L": (-30, -60, 0), "ForeArm.L": (-10, 0, 0)}),
                      {"Spine": (28, 0, 0), "Head": (-20, 0, 0)}), (0.2, -0.36), {"L": (0.3, 0.0), "R": (0.1, 0.0)}, "in"),
        K(0.92, merge(sided({"UpperArm.L": (-26, -56, 0), "ForeArm.L": (-14, 0, 0)}),
                      {"Spine": (30, 0, 0), "Head": (-22, 0, 0)}), (0.2, -0.38), {"L": (0.3, 0.0), "R": (0.1, 0.0)}, "out"),
        K(1.2, ready, (0.0, -0.04), {"L": (0.0, 0.0), "R": (0.0, 0.0)})])
    recoil = merge(sided({"UpperArm.L": (28, -22, 0), "ForeArm.L": (-36, 0, 0), "Hand.L": (0, -10, 0)}),
                   {"Spine": (-22, 0, 6), "Chest": (-8, 0, 0), "Head": (-26, 0, 8)})
    blows["Hit"] = (0.5, [
        K(0.0, ready),
        K(0.08, recoil, (-0.14, -0.08), None, "out"),
        K(0.2, merge(recoil, {"Spine": (-16, 0, 4), "Head": (-18, 0, 6)}), (-0.14, -0.1)),
        K(0.5, ready)])
    lie = hip * 0.26
    flat = merge(sided({"UpperArm.L": (-10, -70, 0), "ForeArm.L": (-20, 0, 0), "Thigh.L": (0, -8, 0)}),
                 {"Spine": (-84, 0, 0), "Chest": (-4, 0, 0), "Head": (4, 0, 14)})
    out_legs = {"L": (hip * 1.0, 0.02), "R": (hip * 0.9, 0.02)}
    blows["Dead"] = (1.6, [
        K(0.0, ready),
        K(0.12, merge(recoil, {"Spine": (-26, 0, 8), "Head": (-30, 0, 10)}), (-0.12, -0.06), None, "out"),
        K(0.45, merge(sided({"UpperArm.L": (20, -40, 0), "ForeArm.L": (-40, 0, 0)}),
                      {"Spine": (-34, 0, 10), "Head": (-20, 0, 10)}), (-0.3, -hip * 0.45), None, "in"),
        K(0.8, flat, (-0.5, lie - hip), out_legs, "in"),
        K(0.95, merge(flat, {"Spine": (-74, 0, 0), "Head": (-10, 0, 14)}), (-0.5, lie - hip + 0.04), out_legs, "out"),
        K(1.15, flat, (-0.5, lie - hip), out_legs, "in"),
        K(1.6, flat, (-0.5, lie - hip), out_legs)])
    return blows


def hero_events(gaits):
    """The calls the heroes' clips make on the body (their `events`: seconds from the clip's
    start, the operation, its optional argument), at the moments the poses above reach.

    gaits: the Walk / Run gait arguments; a foot lands where its planted phase begins (the
    left at the cycle's start, the right half a cycle later). The sword's draw takes the grip
    at 0.32 s and the holster lets go at 0.48 s. The trail comes on when a blow's wind-up
    ends (its argument is the game's time scale while it shows: the cleave plays slowed) and
    goes off once the follow-through has been held."""
    events = {}
    for clip, args in gaits.items():
        half = round(args["period"] / 2, 4)
        events[clip] = [{"time": 0.0, "op": "LeftFoot"}, {"time": half, "op": "RightFoot"}]
    events["SwordOut"] = [{"time": 0.32, "op": "MakeSwordInHand"}]
    events["SwordBack"] = [{"time": 0.48, "op": "MakeSwordInHand"}]
    for clip, start, end, scale in (("Sword1", 0.2, 0.5, 1), ("Sword2", 0.2, 0.5, 1), ("SwordSpecial", 0.44, 0.8, 0.35)):
        events[clip] = [{"time": start, "op": "ShowTrail", "arg": scale}, {"time": end, "op": "HideTrail"}]
    return events


COMBAT_CLIPS = ("Melee1", "Melee2", "MeleeSpecial", "Sword1", "Sword2", "SwordSpecial",
                "Special1", "Special2", "Special3", "Hit", "Dead", "SwordOut", "SwordBack")


def keyed_pose(plan, t, nodes, rest, world_rest, keys):
    """A clip posed by key poses [(seconds, {joint: (rx, ry, rz)}, hips drop (m), feet planted)],
    eased between keys. Planted keys bend the legs so that the feet stay on the ground."""
    for (t0, r0, d0, p0), (t1, r1, d1, p1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            break
    w = artlib.smooth((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
    rot = {n: [0.0, 0.0, 0.0] for n in nodes}
    for name in set(r0) | set(r1):
        a, b = r0.get(name, (0, 0, 0)), r1.get(name, (0, 0, 0))
        rot[name] = [x + (y - x) * w for x, y in zip(a, b)]
    drop = (d0 + (d1 - d0) * w) * plan.scale
    if p0 and p1:
        for side, _s in LEGS:
            rot["Shin." + side][0] = 0.0
            rot["Foot." + side][0] = 0.0
        planted_legs(plan, world_rest, rot, drop)
    pose_rest(nodes, rest, rot, {"Hips": Vector((0, 0, -drop))})


# --------------------------------------------------------------------------- check
def foot_slide(plan, nodes, sample, period, travel, frames):
    """The worst drift (m) of a planted foot over the ground while the body moves by
    its root motion: 0 means the stride matches the root motion."""
    worst = 0.0
    for side in ("L", "R"):
        planted = []
        for f in range(frames + 1):
            t = f / artlib.FPS
            tracks = sample(t)
            bpy.context.view_layer.update()
            y = nodes["Foot." + side].matrix_world.translation.y
            if tracks[side][1] == 0.0:
                planted.append(y - travel * t / period)  # the body moves to -Y (forward)
            else:
                if len(planted) > 1:
                    worst = max(worst, max(planted) - min(planted))
                planted = []
        if len(planted) > 1:
            worst = max(worst, max(planted) - min(planted))
    return worst


# --------------------------------------------------------------------------- make
def make(plan):
    """Build the robot, record every clip and write PLAN.file.glb; returns the rig."""
    root, joints, parts, world_rest = build(plan)
    rest, car = poses(plan, joints, parts, world_rest)
    nodes = dict(joints)
    nodes.update(parts)
    targets = [nodes[n] for n in sorted(nodes)]
    fps = artlib.FPS
    k = plan.scale
    # period, travel, duty, lift and drop (shares of the leg), arm swing, lean, twist, bounce
    gaits = {"Walk": dict(period=1.0, travel=plan.walk * k, duty=0.52, lift=0.12, drop=0.1, arm=22, lean=3,
                          twist=4, bounce=0.012),
             "Run": dict(period=0.6, travel=plan.run * k, duty=0.3, lift=0.3, drop=0.2, arm=46, lean=14,
                         twist=7, bounce=0.02)}
    for clip, extra in plan.gait.items():
        gaits[clip].update(extra)

    events = plan.events(gaits) if plan.events else {}

    def props(clip, base):
        """A clip's custom properties: `base` and its events, when it has any."""
        return dict(base, events=events[clip]) if clip in events else base

    def gait(args):
        return lambda t: gait_pose(plan, t, nodes, rest, world_rest, **args)

    for clip in ("Walk", "Run"):
        if clip not in plan.loops:
            continue
        args = gaits[clip]
        slide = foot_slide(plan, nodes, gait(args), args["period"], args["travel"], int(round(args["period"] * fps)))
        print("robot: %s %s planted feet drift %.3f m over a cycle of %.2f m" % (plan.file, clip, slide, args["travel"]))
        if slide > 0.02 * k:
            raise SystemExit("robot: %s %s: the feet slide %.3f m" % (plan.file, clip, slide))

    artlib.key_clip("Idle", fps, targets, lambda t: idle_pose(plan, t, nodes, rest, world_rest))
    for clip in ("Walk", "Run"):
        if clip in plan.loops:
            args = gaits[clip]
            artlib.key_clip(clip, int(round(args["period"] * fps)), targets, gait(args),
                            props(clip, {"root_motion": [0.0, 0.0, args["travel"]]}))
    if "Airborne" in plan.loops:
        artlib.key_clip("Airborne", int(round(0.8 * fps)), targets, lambda t: airborne_pose(plan, t, nodes, rest, world_rest))
    if "Crouch" in plan.loops:
        artlib.key_clip("Crouch", fps, targets, lambda t: crouch_pose(plan, t, nodes, rest, world_rest))
    # The blows play on the robot body only, which never folds: they turn the joints and
    # move the hips, and key nothing else (the other channels stay at rest on that body).
    hip = world_rest["Hips"].z / k
    joint_names = set(joints)

    def blow_paths(o):
        if o.name == "Hips":
            return ("location",)
        return ("rotation_quaternion",) if o.name in joint_names else ()

    for clip, (seconds, keys) in sorted(plan.blows(hip).items()):
        artlib.key_clip(clip, int(round(seconds * fps)), targets,
                        lambda t, keys=keys: combat_pose(plan, t, nodes, rest, world_rest, keys),
                        props(clip, {"loop": False}),
                        blow_paths)
    n = int(round(FOLD_SECONDS * fps))
    if not plan.transforms:
        pass
    elif plan.change:
        to_keys, back_keys = plan.change
        artlib.key_clip("TransformerToCar", n, targets,
                        lambda t: keyed_pose(plan, t, nodes, rest, world_rest, to_keys), {"loop": False})
        artlib.key_clip("CarToTransformer", n, targets,
                        lambda t: keyed_pose(plan, t, nodes, rest, world_rest, back_keys), {"loop": False})
    else:
        artlib.key_clip("TransformerToCar", n, targets,
                        lambda t: fold_pose(plan, t / FOLD_SECONDS, nodes, rest, car), {"loop": False})
        artlib.key_clip("CarToTransformer", n, targets,
                        lambda t: fold_pose(plan, 1.0 - t / FOLD_SECONDS, nodes, rest, car), {"loop": False})
    for name, o in nodes.items():
        apply(o, *rest[name])
    clear_back(plan, joints)
    artlib.export(plan.file)
    return root, nodes, rest, car


def clear_back(plan, joints):
    """Move Chest/Socket.Back out behind whatever the chest carries on its back (a folded
    cabin, a hump), so that a sword hung there shows over the back instead of inside it."""
    bpy.context.view_layer.update()
    chest = joints["Chest"]
    sock = bpy.data.objects["Socket.Back"]
    k = plan.scale
    at = sock.matrix_world.translation
    back = -1e9
    for o in chest.children:
        if o.type != "MESH":
            continue
        for v in o.data.vertices:
            w = o.matrix_world @ v.co
            if abs(w.z - at.z) < 0.35 * k and -0.45 * k < w.x < 0.15 * k:
                back = max(back, w.y)
    if back + 0.04 * k > at.y:
        sock.location.y += back + 0.04 * k - at.y


def export_form(plan, nodes, car, form_root, keep, drop=()):
    """Write the folded form alone as FORM file: `keep` nodes (wheels, lamps, cabin) stay
    nodes of their own directly under `form_root`; every other visible part is joined
    into `Body`. Parts listed in `drop` (tucked away inside the shell) are left out."""
    for name, o in nodes.items():
        apply(o, *car[name])
        if o.animation_data:
            o.animation_data_clear()
    bpy.context.view_layer.update()
    top = node(form_root)
    body = Builder()
    body.bm.free()
    body_me = bpy.data.meshes.new("Body.Joined")
    bm = bmesh.new()
    kept = {}
    for o in sorted(bpy.data.objects, key=lambda x: x.name):
        if o.type != "MESH" or o.name in drop:
            continue
        if o.name in keep:
            kept[o.name] = o
            continue
        me = o.data.copy()
        me.transform(o.matrix_world)
        if o.matrix_world.determinant() < 0:
            me.flip_normals()
        # Materials by name into the joined mesh's slots.
        tmp = bmesh.new()
        tmp.from_mesh(me)
        for f in tmp.faces:
            key = me.materials[f.material_index].name
            f.material_index = body._index(key)
        tmp.to_mesh(me)
        tmp.free()
        bm.from_mesh(me)
        bpy.data.meshes.remove(me)
    bm.to_mesh(body_me)
    bm.free()
    for key in body.mats:
        body_me.materials.append(artlib.material(key))
    for p in body_me.polygons:
        p.use_smooth = False
    parts = {}
    for name, o in kept.items():
        mw = o.matrix_world.copy()
        loc, rot, scale = mw.decompose()
        me = o.data.copy()
        me.transform(Matrix.LocRotScale(Vector((0, 0, 0)), rot, scale))
        parts[name] = (me, loc)
    for o in list(bpy.data.objects):
        if o is not top:
            bpy.data.objects.remove(o)
    if "Body" in bpy.data.meshes:
        bpy.data.meshes.remove(bpy.data.meshes["Body"])
    body_me.name = "Body"
    ob = bpy.data.objects.new("Body", body_me)
    bpy.context.scene.collection.objects.link(ob)
    ob.parent = top
    for name in sorted(parts):
        me, loc = parts[name]
        if name in bpy.data.meshes and bpy.data.meshes[name] is not me:
            bpy.data.meshes.remove(bpy.data.meshes[name])
        me.name = name
        o = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(o)
        o.parent = top
        o.location = loc
    for a in list(bpy.data.actions):
        bpy.data.actions.remove(a)
    artlib.export(plan.file + "_form")


def script_main(plan, form=None):
    """The usual end of a hero script: the robot file, then its form file if any."""
    _root, nodes, _rest, car = make(plan)
    if form:
        export_form(plan, nodes, car, **form)
