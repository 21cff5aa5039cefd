"""Checks the exported models against the names and rules the game relies on.

    python3 tools/art/check.py [FILE.glb ...]           # structure only, no Blender needed
    blender -b -P tools/art/check.py [-- FILE.glb ...]  # also re-imports every file

Lists every file's top-level nodes, triangles and animations, then fails (exit code 1)
with one line per fault naming the file and the node, clip or field at fault: a missing
or misplaced joint, a wrong top node, a clip with the wrong name, length or
interpolation, a loop whose ends differ, a one-shot clip without `loop` = false in its
extras (or a loop with it), a blow that keys more than the joints' turns and the hips'
place, a Walk or Run without a forward `root_motion` of the
expected size, a transform clip that does not end where the next begins, a form without
its vehicle parts, a skin without inverse bind matrices or with more than 4 weights a
vertex, a sword whose grip is not at its origin, a pickup off the ground, a kit piece off its tile, with child nodes or with more than one primitive of a
material; a shooting enemy without its gun under Hand.R, its muzzles under the gun looking
ahead, a "body" material with a base-colour texture and texture coordinates, or the
InstantiateBullet events of its firing clips; clip events that are not a time-ordered list
of {time within the clip, op, optional arg}; a bullet that is not a glowing 0.3 m slug along
+Z; a flying thing off its centre; a gun whose children are not Grip then Muzzle.
"""

import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.normpath(os.path.join(HERE, "..", "..", "data", "resources", "models"))
MAX_TOTAL_BYTES = 10 * 1024 * 1024

ROBOT_JOINTS = {
    "Hips": None, "Spine": "Hips", "Chest": "Spine", "Head": "Chest",
    "UpperArm.L": "Chest", "ForeArm.L": "UpperArm.L", "Hand.L": "ForeArm.L",
    "UpperArm.R": "Chest", "ForeArm.R": "UpperArm.R", "Hand.R": "ForeArm.R",
    "Thigh.L": "Hips", "Shin.L": "Thigh.L", "Foot.L": "Shin.L",
    "Thigh.R": "Hips", "Shin.R": "Thigh.R", "Foot.R": "Shin.R",
    "Socket.Weapon": "Hand.R", "Socket.Back": "Chest",
}
CAR_PARTS = ["Body", "Cabin", "Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR", "Light.L", "Light.R"]
TRUCK_PARTS = CAR_PARTS + ["Wheel.ML", "Wheel.MR"]
ROBOT_CLIPS = {"Idle": 1.0, "Walk": 1.0, "Run": 0.6, "Airborne": 0.8, "Crouch": 1.0,
               "TransformerToCar": 2.5, "CarToTransformer": 2.5}
# The blows every robot body plays (one shot): they turn the joints and move the hips only.
BLOWS = {"Melee1": 0.7, "Melee2": 0.8, "MeleeSpecial": 1.0, "Sword1": 0.7, "Sword2": 0.7,
         "SwordSpecial": 1.0, "Special1": 1.2, "Special2": 1.0, "Special3": 1.2, "Hit": 0.5,
         "Dead": 1.6, "SwordOut": 0.8, "SwordBack": 0.8}
ROBOT_CLIPS.update(BLOWS)
LOOPS = ("Idle", "Walk", "Run", "Airborne", "Crouch")
ENEMY_BLOWS = {"Attack1": 0.9, "Attack2": 1.1, "Attack3": 0.9, "Hit": 0.5, "Dead": 1.6, "Special": 1.6}
# The shooting enemies' one-shot clips; Shoot and Shoot2 fire bullets by their events.
SHOOTER_BLOWS = {"Shoot": 0.8, "Shoot2": 1.0, "Hit": 0.5, "Dead": 1.6}
ONE_SHOTS = ("TransformerToCar", "CarToTransformer") + tuple(BLOWS) + tuple(ENEMY_BLOWS) + tuple(SHOOTER_BLOWS)
# Enemies: top node, clips (seconds).
ENEMIES = {"enemy_brawler": ("Brawler", dict({"Idle": 1.0, "Walk": 1.0}, **ENEMY_BLOWS))}
# Shooting enemies: top node, the gun under Hand.R (it holds Muzzle.A and Muzzle.B), the
# events each firing clip must carry in order.
SHOOTERS = {"enemy_rifle": ("Rifleman", "Rifle"), "enemy_gunner": ("Gunner", "HeavyGun")}
SHOOTER_CLIPS = dict({"Idle": 1.0, "Walk": 1.0}, **SHOOTER_BLOWS)
SHOOTER_EVENTS = {"Shoot": ["InstantiateBullet", "InstantiateBullet"],
                  "Shoot2": ["InstantiateBullet", "InstantiateBullet1", "InstantiateBullet", "InstantiateBullet1"]}
# Things that fly (fired, thrown): one mesh node centred on the origin, no clips, no skin.
FLYING = {"bullet": "Bullet", "cat_flying": "CatFlying"}
# Props the game places or attaches: top node (one mesh node, no children, no clips).
PROPS = {"hero_sword": "Sword", "health_pack": "HealthPack"}
# The heroes' gun: its top node's children in this order (the game aims along the second's +Z).
GUNS = {"hero_gun": ("HeroGun", ["Grip", "Muzzle"])}
# Metres forward a cycle of a hero's Walk and Run (root_motion = [0, 0, d]); the giant's
# are three times these.
ROOT_MOTION = {"Walk": (1.2, 2.0), "Run": (2.6, 4.0)}
# Every robot file: top node, the vehicle parts it carries (none: no vehicle), how much
# bigger than a hero it is.
ROBOTS = {
    "hero_ranger": ("Ranger", CAR_PARTS, 1),
    "hero_bulwark": ("Bulwark", TRUCK_PARTS, 1),
    "hero_volt": ("Volt", CAR_PARTS, 1),
    "hero_sabre": ("Sabre", [], 1),
    "giant": ("Giant", [], 3),
}
# The transformed bodies placed alone: vehicles (top node, parts) and the panther.
FORMS = {
    "hero_ranger_form": ("RangerForm", CAR_PARTS),
    "hero_bulwark_form": ("BulwarkForm", TRUCK_PARTS),
    "hero_volt_form": ("VoltForm", CAR_PARTS),
}
CATS = {"cat": "Cat", "hero_sabre_form": "SabreForm"}
CAT_JOINTS = ["Root", "Spine1", "Spine2", "Neck", "Head", "Tail1", "Tail2", "Tail3",
              "FrontLeg.L", "FrontPaw.L", "FrontLeg.R", "FrontPaw.R",
              "HindLeg.L", "HindPaw.L", "HindLeg.R", "HindPaw.R"]
CAT_CLIPS = ("Idle", "Walk", "Run")
KIT_REQUIRED = {
    "city_roads": ["Kit.RoadStraight", "Kit.RoadCross", "Kit.RoadCorner", "Kit.Sidewalk"],
    "city_props": ["Kit.StreetLight", "Kit.Bench", "Kit.Bin", "Kit.Crate", "Kit.Barrel", "Kit.Fence",
                   "Kit.ParkedCar", "Kit.Tree", "Kit.Ramp"],
    "city_buildings": [],
}
ROAD_TILES = ("Kit.Road", "Kit.Sidewalk", "Kit.Grass")
COMPONENTS = {5126: ("f", 4), 5125: ("I", 4), 5123: ("H", 2), 5121: ("B", 1)}
SIZES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Glb:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        magic, version, _length = struct.unpack("<4sII", data[:12])
        if magic != b"glTF" or version != 2:
            raise ValueError("not a glTF 2.0 binary")
        n, kind = struct.unpack("<I4s", data[12:20])
        if kind != b"JSON":
            raise ValueError("first chunk is not JSON")
        self.doc = json.loads(data[20:20 + n])
        rest = data[20 + n:]
        self.bin = b""
        if len(rest) >= 8:
            m, kind = struct.unpack("<I4s", rest[:8])
            if kind == b"BIN\x00":
                self.bin = rest[8:8 + m]
        self.nodes = self.doc.get("nodes", [])
        self.parent = {}
        for i, nd in enumerate(self.nodes):
            for c in nd.get("children", []):
                self.parent[c] = i
        self.by_name = {}
        for i, nd in enumerate(self.nodes):
            self.by_name.setdefault(nd.get("name", ""), []).append(i)

    def read(self, index):
        """Accessor values as a list of tuples (floats or ints)."""
        acc = self.doc["accessors"][index]
        view = self.doc["bufferViews"][acc["bufferView"]]
        fmt, size = COMPONENTS[acc["componentType"]]
        comps = SIZES[acc["type"]]
        stride = view.get("byteStride", size * comps)
        base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        out = []
        for k in range(acc["count"]):
            off = base + k * stride
            out.append(struct.unpack_from("<%d%s" % (comps, fmt), self.bin, off))
        return out

    def name(self, i):
        return self.nodes[i].get("name", "")

    def parent_name(self, i):
        p = self.parent.get(i)
        return None if p is None else self.name(p)

    def top_level(self):
        scene = self.doc["scenes"][self.doc.get("scene", 0)]
        return [self.name(i) for i in scene.get("nodes", [])]

    def rest(self, i, path):
        nd = self.nodes[i]
        default = {"translation": (0, 0, 0), "rotation": (0, 0, 0, 1), "scale": (1, 1, 1)}[path]
        return tuple(nd.get(path, default))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def qrot(q, v):
    """Vector v turned by the unit quaternion q (x, y, z, w)."""
    x, y, z, _w = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), (-q[0], -q[1], -q[2], q[3]))
    return (x, y, z)


def close(a, b, eps=1e-3, rotation=False):
    d = max(abs(x - y) for x, y in zip(a, b))
    if rotation:  # q and -q are the same turn
        d = min(d, max(abs(x + y) for x, y in zip(a, b)))
    return d <= eps


class Checker:
    def __init__(self):
        self.faults = []

    def fault(self, file, text):
        self.faults.append("%s: %s" % (file, text))

    def unique(self, g, file, name):
        ids = g.by_name.get(name, [])
        if not ids:
            self.fault(file, "node '%s' is missing" % name)
            return None
        if len(ids) > 1:
            self.fault(file, "node name '%s' is used %d times" % (name, len(ids)))
        return ids[0]

    def common(self, g, file):
        for m in g.doc.get("materials", []):
            mode = m.get("alphaMode", "OPAQUE")
            if mode not in ("OPAQUE", "BLEND"):
                self.fault(file, "material '%s' alphaMode %s (OPAQUE or BLEND only)" % (m.get("name"), mode))
        for a in g.doc.get("animations", []):
            for s in a["samplers"]:
                interp = s.get("interpolation", "LINEAR")
                if interp not in ("LINEAR", "STEP"):
                    self.fault(file, "animation '%s' uses %s interpolation" % (a.get("name"), interp))
            for c in a["channels"]:
                if c["target"]["path"] not in ("translation", "rotation", "scale"):
                    self.fault(file, "animation '%s' animates '%s'" % (a.get("name"), c["target"]["path"]))
            self.events(g, file, a)
        for m in g.doc.get("meshes", []):
            for p in m["primitives"]:
                if "NORMAL" not in p["attributes"]:
                    self.fault(file, "mesh '%s' has no normals" % m.get("name"))

    def events(self, g, file, a):
        """A clip's events (extras.events): a list of {"time": seconds within the clip,
        "op": name, "arg": optional number, text or bool}, in time order."""
        ev = (a.get("extras") or {}).get("events")
        if ev is None:
            return
        name = a.get("name")
        length = max(g.doc["accessors"][s["input"]]["max"][0] for s in a["samplers"]) if a["samplers"] else 0.0
        if not isinstance(ev, list):
            self.fault(file, "animation '%s' extras.events is %s, wants a list of {time, op}" % (name, type(ev).__name__))
            return
        last = -1.0
        for i, e in enumerate(ev):
            if not isinstance(e, dict) or not isinstance(e.get("op"), str) or not e["op"]:
                self.fault(file, "animation '%s' event %d has no op name: %r" % (name, i, e))
                continue
            t = e.get("time")
            if not isinstance(t, (int, float)) or isinstance(t, bool) or not -1e-6 <= t <= length + 1e-6:
                self.fault(file, "animation '%s' event %d (%s) time %r is outside 0..%.2f s" % (name, i, e["op"], t, length))
                continue
            if t < last:
                self.fault(file, "animation '%s' event %d (%s) comes before the one ahead of it" % (name, i, e["op"]))
            last = t
            if "arg" in e and not isinstance(e["arg"], (int, float, str, bool)):
                self.fault(file, "animation '%s' event %d (%s) arg %r is not a number, text or bool" % (name, i, e["op"], e["arg"]))
            for k in e:
                if k not in ("time", "op", "arg"):
                    self.fault(file, "animation '%s' event %d has an unknown field '%s'" % (name, i, k))

    def clips(self, g, file, lengths, loops):
        anims = {a.get("name"): a for a in g.doc.get("animations", [])}
        for name in anims:
            if name not in lengths:
                self.fault(file, "unexpected animation '%s'" % name)
        samples = {}
        for name, length in lengths.items():
            a = anims.get(name)
            if a is None:
                self.fault(file, "animation '%s' is missing" % name)
                continue
            ends = {}
            extras = a.get("extras") or {}
            loop = extras.get("loop", True)
            if name in ONE_SHOTS and loop not in (False, 0):
                self.fault(file, "one-shot animation '%s' has no extras loop = false (custom property on its action)" % name)
            if name in loops and loop in (False, 0):
                self.fault(file, "looping animation '%s' says loop = false" % name)
            for c in a["channels"]:
                s = a["samplers"][c["sampler"]]
                times = [t[0] for t in g.read(s["input"])]
                values = g.read(s["output"])
                if abs(times[0]) > 1e-4 or abs(times[-1] - length) > 2e-3:
                    self.fault(file, "animation '%s' runs %.3f..%.3f s, wants 0..%.3f" % (name, times[0], times[-1], length))
                    break
                node = c["target"].get("node")
                key = (node, c["target"]["path"])
                rot = c["target"]["path"] == "rotation"
                moved = max(0.0 if close(v, values[0], 0.05, rot) else 1.0 for v in values)
                ends[key] = (values[0], values[-1], moved > 0)
            samples[name] = ends
            if name in loops:
                for (node, path), (first, last, _moved) in ends.items():
                    if not close(first, last, rotation=path == "rotation"):
                        self.fault(file, "looping animation '%s' starts and ends apart on '%s' %s"
                                   % (name, g.name(node), path))
        return samples

    def root_motion(self, g, file, size):
        for a in g.doc.get("animations", []):
            name = a.get("name")
            rm = (a.get("extras") or {}).get("root_motion")
            if name not in ROOT_MOTION:
                if rm is not None:
                    self.fault(file, "animation '%s' carries root_motion (only Walk and Run do)" % name)
                continue
            lo, hi = ROOT_MOTION[name]
            if (not isinstance(rm, list) or len(rm) != 3 or not all(isinstance(v, (int, float)) for v in rm)):
                self.fault(file, "animation '%s' has no root_motion [x, y, z] in its extras (got %r)" % (name, rm))
            elif abs(rm[0]) > 1e-6 or abs(rm[1]) > 1e-6 or not lo * size <= rm[2] <= hi * size:
                self.fault(file, "animation '%s' root_motion %s, wants [0, 0, %.1f..%.1f]" % (name, rm, lo * size, hi * size))

    def foot_slide(self, g, file, size):
        """A planted foot must stay put on the ground while the body travels by the clip's
        root motion: the worst drift of a foot over the frames it stands lowest."""
        for a in g.doc.get("animations", []):
            name = a.get("name")
            rm = (a.get("extras") or {}).get("root_motion")
            if name not in ROOT_MOTION or not isinstance(rm, list) or len(rm) != 3:
                continue
            keys = {}
            times = None
            for c in a["channels"]:
                smp = a["samplers"][c["sampler"]]
                times = [t[0] for t in g.read(smp["input"])]
                keys[(c["target"].get("node"), c["target"]["path"])] = g.read(smp["output"])
            length = times[-1]

            def local(i, k):
                return [keys[(i, p)][k] if (i, p) in keys else g.rest(i, p) for p in ("translation", "rotation", "scale")]

            worst = 0.0
            for side in ("L", "R"):
                ids = g.by_name.get("Foot." + side)
                if not ids:
                    continue
                chain = []
                i = ids[0]
                while i is not None and g.parent.get(i) is not None:  # up to, not through, the root
                    chain.append(i)
                    i = g.parent.get(i)
                track = []
                for k, t in enumerate(times):
                    pos, rot = (0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0)
                    for n in reversed(chain):  # from Hips down to the foot
                        tr, r, sc = local(n, k)
                        pos = tuple(p + d for p, d in zip(pos, qrot(rot, tr)))
                        rot = qmul(rot, r)
                    track.append((t, pos))
                low = min(p[1] for _t, p in track)
                drift, run = 0.0, []
                for t, p in track + [(None, None)]:
                    if p is not None and p[1] <= low + 0.003 * size:
                        run.append(p[2] + rm[2] * t / length)  # over the ground: body travel added
                        continue
                    if len(run) > 1:
                        drift = max(drift, max(run) - min(run))
                    run = []
                worst = max(worst, drift)
                if drift > 0.03 * size:
                    self.fault(file, "'%s': the planted Foot.%s slides %.3f m over the ground (root_motion %s)"
                               % (name, side, drift, rm))
            print("  %s: root motion %.2f m a cycle, planted feet drift %.3f m" % (name, rm[2], worst))

    def blows(self, g, file, names):
        """A blow turns the joints below the hips and moves the hips, nothing else, so that
        it fits any robot's proportions: translation keys on `Hips` only, rotation keys on
        every joint below it, no scale keys."""
        joints = [n for n, p in ROBOT_JOINTS.items() if not n.startswith("Socket.")]
        for a in g.doc.get("animations", []):
            name = a.get("name")
            if name not in names:
                continue
            turned = set()
            for c in a["channels"]:
                node, path = g.name(c["target"].get("node")), c["target"]["path"]
                if path == "translation" and node != "Hips":
                    self.fault(file, "blow '%s' moves '%s' (only Hips may move)" % (name, node))
                elif path == "scale":
                    self.fault(file, "blow '%s' scales '%s'" % (name, node))
                elif path == "rotation":
                    if node == "Hips":
                        self.fault(file, "blow '%s' turns 'Hips' (it may only move them)" % name)
                    turned.add(node)
            missing = [j for j in joints if j != "Hips" and j not in turned]
            if missing:
                self.fault(file, "blow '%s' does not key %s" % (name, ", ".join(missing)))

    def joints(self, g, file):
        for name, parent in ROBOT_JOINTS.items():
            i = self.unique(g, file, name)
            if i is None:
                continue
            got = g.parent_name(i)
            if parent is None:
                if got is None or g.parent_name(g.parent[i]) is not None:
                    self.fault(file, "'Hips' must be a child of the model root, is under %s" % got)
            elif got != parent:
                self.fault(file, "'%s' is under '%s', wants '%s'" % (name, got, parent))

    def enemy(self, g, file, family):
        root, clips = ENEMIES[family]
        self.top(g, file, root)
        self.root_motion(g, file, 1)
        self.foot_slide(g, file, 1)
        self.joints(g, file)
        self.clips(g, file, clips, ("Idle", "Walk"))
        self.blows(g, file, ENEMY_BLOWS)

    def world_rest(self, g, i):
        """Rest position and rotation of node i in its file's top node's space."""
        chain = []
        while i is not None and g.parent.get(i) is not None:
            chain.append(i)
            i = g.parent.get(i)
        pos, rot = (0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0)
        for n in reversed(chain):
            tr = g.rest(n, "translation")
            pos = tuple(p + d for p, d in zip(pos, qrot(rot, tr)))
            rot = qmul(rot, g.rest(n, "rotation"))
        return pos, rot

    def posed(self, g, a, i, t):
        """Position and rotation of node i in the top node's space at t seconds into
        animation a (keys blended linearly; unkeyed channels at rest)."""
        keys = {}
        for c in a["channels"]:
            smp = a["samplers"][c["sampler"]]
            times = [x[0] for x in g.read(smp["input"])]
            values = g.read(smp["output"])
            k = max(0, min(len(times) - 2, max(j for j in range(len(times)) if times[j] <= t or j == 0)))
            w = max(0.0, min(1.0, (t - times[k]) / (times[k + 1] - times[k]))) if len(times) > 1 else 0.0
            va, vb = values[k], values[min(k + 1, len(values) - 1)]
            if c["target"]["path"] == "rotation" and sum(x * y for x, y in zip(va, vb)) < 0:
                vb = tuple(-x for x in vb)
            v = tuple(x + (y - x) * w for x, y in zip(va, vb))
            if c["target"]["path"] == "rotation":
                n = math.sqrt(sum(x * x for x in v))
                v = tuple(x / n for x in v)
            keys[(c["target"].get("node"), c["target"]["path"])] = v
        chain = []
        while i is not None and g.parent.get(i) is not None:
            chain.append(i)
            i = g.parent.get(i)
        pos, rot = (0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0)
        for n in reversed(chain):
            tr = keys.get((n, "translation"), g.rest(n, "translation"))
            pos = tuple(p + d for p, d in zip(pos, qrot(rot, tr)))
            rot = qmul(rot, keys.get((n, "rotation"), g.rest(n, "rotation")))
        return pos, rot

    def body_textures(self, g, file):
        """The materials an enemy area swaps: a name holding "body", a base-colour
        texture, and texture coordinates on every primitive drawn with it."""
        mats = g.doc.get("materials", [])
        body = [i for i, m in enumerate(mats) if "body" in m.get("name", "")]
        if not body:
            self.fault(file, "no material whose name holds 'body' (the look an enemy area swaps)")
        for i in body:
            if "baseColorTexture" not in mats[i].get("pbrMetallicRoughness", {}):
                self.fault(file, "material '%s' has no base-colour texture" % mats[i].get("name"))
        used = False
        for m in g.doc.get("meshes", []):
            for p in m["primitives"]:
                if p.get("material") in body:
                    used = True
                    if "TEXCOORD_0" not in p["attributes"]:
                        self.fault(file, "mesh '%s' draws '%s' without texture coordinates" % (m.get("name"), mats[p["material"]]["name"]))
        if body and not used:
            self.fault(file, "no mesh uses the body material")

    def shooter(self, g, file, family):
        root, gun = SHOOTERS[family]
        self.top(g, file, root)
        self.root_motion(g, file, 1)
        self.foot_slide(g, file, 1)
        self.joints(g, file)
        self.clips(g, file, SHOOTER_CLIPS, ("Idle", "Walk"))
        self.blows(g, file, SHOOTER_BLOWS)
        self.body_textures(g, file)
        gi = self.unique(g, file, gun)
        if gi is not None and g.parent_name(gi) != "Hand.R":
            self.fault(file, "the gun '%s' is under '%s', wants 'Hand.R'" % (gun, g.parent_name(gi)))
        for mz in ("Muzzle.A", "Muzzle.B"):
            i = self.unique(g, file, mz)
            if i is None:
                continue
            if g.parent_name(i) != gun:
                self.fault(file, "'%s' is under '%s', wants the gun '%s'" % (mz, g.parent_name(i), gun))
            # At rest the gun is carried low; its barrel must still point ahead of the body.
            pos, rot = self.world_rest(g, i)
            fwd = qrot(rot, (0.0, 0.0, 1.0))
            if fwd[2] < 0.8 or pos[2] < 0.4:
                self.fault(file, "'%s' at rest sits at %s looking %s; wants ahead of the body, looking +Z"
                           % (mz, ["%.2f" % v for v in pos], ["%.2f" % v for v in fwd]))
        anims = {a.get("name"): a for a in g.doc.get("animations", [])}
        for clip, ops in SHOOTER_EVENTS.items():
            a = anims.get(clip)
            if a is None:
                continue
            ev = (a.get("extras") or {}).get("events")
            got = [e.get("op") for e in ev] if isinstance(ev, list) and all(isinstance(e, dict) for e in ev) else None
            if got != ops:
                self.fault(file, "'%s' fires %s by its events, wants %s" % (clip, got, ops))
                continue
            print("  %s events: %s" % (clip, ", ".join("%s %.2fs" % (e["op"], e["time"]) for e in ev)))
            # At each shot the gun is level and points ahead: the bullet leaves along the barrel.
            for e in ev:
                for mz in ("Muzzle.A", "Muzzle.B"):
                    ids = g.by_name.get(mz)
                    if not ids:
                        continue
                    _pos, rot = self.posed(g, a, ids[0], e["time"])
                    fwd = qrot(rot, (0.0, 0.0, 1.0))
                    pitch = math.degrees(math.asin(max(-1.0, min(1.0, fwd[1]))))
                    yaw = math.degrees(math.atan2(fwd[0], fwd[2]))
                    if abs(pitch) > 3.0 or abs(yaw) > 5.0:
                        self.fault(file, "'%s' at %.2f s (%s): '%s' looks %.1f degrees up and %.1f to the side, "
                                   "wants level and ahead" % (clip, e["time"], e["op"], mz, pitch, yaw))
        for name, a in anims.items():
            if name not in SHOOTER_EVENTS and (a.get("extras") or {}).get("events"):
                self.fault(file, "'%s' carries events (only the firing clips do)" % name)

    def flying(self, g, file, family):
        top = FLYING[family]
        self.top(g, file, top)
        nd = g.nodes[g.doc["scenes"][0]["nodes"][0]]
        if nd.get("children"):
            self.fault(file, "'%s' has child nodes; join its parts into one mesh" % top)
        if g.doc.get("animations") or g.doc.get("skins"):
            self.fault(file, "'%s' carries animations or a skin (it is one rigid mesh)" % top)
        if "mesh" not in nd:
            self.fault(file, "'%s' has no mesh" % top)
            return
        lo, hi = [1e9] * 3, [-1e9] * 3
        for p in g.doc["meshes"][nd["mesh"]]["primitives"]:
            acc = g.doc["accessors"][p["attributes"]["POSITION"]]
            lo = [min(a, b) for a, b in zip(lo, acc["min"])]
            hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        print("  bounds: %s .. %s" % (["%.2f" % v for v in lo], ["%.2f" % v for v in hi]))
        if any(abs(a + b) > 0.1 * max(b - a, 0.05) for a, b in zip(lo, hi)):
            self.fault(file, "'%s' is not centred on its origin (it spins about it)" % top)
        if family == "bullet":
            mats = g.doc.get("materials", [])
            if not 0.25 <= hi[2] - lo[2] <= 0.35 or max(hi[0] - lo[0], hi[1] - lo[1]) > 0.15:
                self.fault(file, "the bullet must be a slug about 0.3 m long along +Z")
            if not all(any(v > 0 for v in m.get("emissiveFactor", [0, 0, 0])) for m in mats):
                self.fault(file, "every material of the bullet must glow (emissive)")

    def gun(self, g, file, family):
        top, children = GUNS[family]
        self.top(g, file, top)
        nd = g.nodes[g.doc["scenes"][0]["nodes"][0]]
        got = [g.name(c) for c in nd.get("children", [])]
        if got != children:
            self.fault(file, "'%s' has the children %s, wants %s in this order" % (top, got, children))
            return
        if g.doc.get("animations"):
            self.fault(file, "the gun carries animations")
        grip, muzzle = nd["children"]
        if "mesh" not in g.nodes[grip]:
            self.fault(file, "'Grip' has no mesh")
        gp, _gr = self.world_rest(g, grip)
        mp, mr = self.world_rest(g, muzzle)
        fwd = qrot(mr, (0.0, 0.0, 1.0))
        print("  grip at %s, muzzle at %s looking %s" % (["%.2f" % v for v in gp], ["%.2f" % v for v in mp],
                                                       ["%.2f" % v for v in fwd]))
        if fwd[2] < 0.99 or mp[2] - gp[2] < 0.2 or max(abs(v) for v in gp) > 0.05:
            self.fault(file, "the grip must sit at the origin and the muzzle ahead of it along +Z, looking +Z")

    def prop(self, g, file, family):
        self.top(g, file, PROPS[family])
        top = g.doc["scenes"][0]["nodes"][0]
        nd = g.nodes[top]
        if nd.get("children"):
            self.fault(file, "'%s' has child nodes; join its parts into one mesh" % PROPS[family])
        if "mesh" not in nd:
            self.fault(file, "'%s' has no mesh" % PROPS[family])
            return
        if g.doc.get("animations"):
            self.fault(file, "a prop carries animations")
        lo, hi = [1e9] * 3, [-1e9] * 3
        for p in g.doc["meshes"][nd["mesh"]]["primitives"]:
            acc = g.doc["accessors"][p["attributes"]["POSITION"]]
            lo = [min(a, b) for a, b in zip(lo, acc["min"])]
            hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        print("  bounds: %s .. %s" % (["%.2f" % v for v in lo], ["%.2f" % v for v in hi]))
        if family == "hero_sword":  # the grip at the origin, the blade up +Y
            if not (lo[1] < 0.0 < 0.3 < hi[1]) or hi[1] < 3 * max(abs(lo[1]), 0.05) or max(
                    abs(lo[0]), hi[0], abs(lo[2]), hi[2]) > 0.3:
                self.fault(file, "the sword must hold its grip at the origin and its blade along +Y")
        elif lo[1] < -0.01 or lo[1] > 0.05:
            self.fault(file, "'%s' must stand on y = 0 (its lowest point is at %.2f)" % (PROPS[family], lo[1]))

    def top(self, g, file, want):
        tops = g.top_level()
        if tops != [want]:
            self.fault(file, "top-level nodes %s, wants the one node '%s'" % (tops, want))

    def robot(self, g, file, family):
        root, car_parts, size = ROBOTS[family]
        self.top(g, file, root)
        self.root_motion(g, file, size)
        self.foot_slide(g, file, size)
        self.joints(g, file)
        for name in car_parts:
            self.unique(g, file, name)
        if g.doc.get("skins"):
            self.fault(file, "the robot rig has a skin (rigid parts only)")
        s = self.clips(g, file, ROBOT_CLIPS, LOOPS)
        self.blows(g, file, BLOWS)
        to_car, to_robot = s.get("TransformerToCar"), s.get("CarToTransformer")
        if to_car and to_robot:
            for key, (_first, last, _moved) in to_car.items():
                if key in to_robot and not close(last, to_robot[key][0], rotation=key[1] == "rotation"):
                    self.fault(file, "'TransformerToCar' ends apart from where 'CarToTransformer' starts on '%s' %s"
                               % (g.name(key[0]), key[1]))
            for (node, path), (_first, last, _moved) in to_robot.items():
                if not close(last, g.rest(node, path), rotation=path == "rotation"):
                    self.fault(file, "'CarToTransformer' does not end in the rest pose on '%s' %s" % (g.name(node), path))
            # A fold moves the parts into the form and leaves them there; the giant's
            # power-up moves them and comes back to standing.
            if car_parts:
                moved = [g.name(n) for (n, p), (a, b, _m) in to_car.items() if not close(a, b, 0.05, p == "rotation")]
            else:
                moved = [g.name(n) for (n, p), (_a, _b, m) in to_car.items() if m]
            for name in ["Hips", "Chest", "UpperArm.L", "Thigh.L"] + [p for p in ("Body", "Cabin") if p in car_parts]:
                if name not in moved:
                    self.fault(file, "'%s' does not move in 'TransformerToCar'" % name)

    def form(self, g, file, family):
        root, parts = FORMS[family]
        self.top(g, file, root)
        for name in parts:
            i = self.unique(g, file, name)
            if i is None:
                continue
            if g.parent_name(i) != root:
                self.fault(file, "'%s' is under '%s', wants '%s'" % (name, g.parent_name(i), root))
            if name.startswith("Wheel.") and not close(g.rest(i, "rotation"), (0, 0, 0, 1), rotation=True):
                self.fault(file, "wheel '%s' is turned at rest (it spins about its local X)" % name)
        if g.doc.get("animations"):
            self.fault(file, "a form carries animations")

    def cat(self, g, file, family):
        self.top(g, file, CATS[family])
        i = self.unique(g, file, "CatMesh")
        for name in CAT_JOINTS:
            self.unique(g, file, name)
        if i is None:
            return
        nd = g.nodes[i]
        if "skin" not in nd:
            self.fault(file, "'CatMesh' has no skin")
            return
        skin = g.doc["skins"][nd["skin"]]
        names = [g.name(j) for j in skin["joints"]]
        if sorted(names) != sorted(CAT_JOINTS):
            self.fault(file, "skin joints %s, want %s" % (sorted(names), sorted(CAT_JOINTS)))
        if "inverseBindMatrices" not in skin:
            self.fault(file, "skin has no inverse bind matrices")
        elif g.doc["accessors"][skin["inverseBindMatrices"]]["count"] != len(skin["joints"]):
            self.fault(file, "inverse bind matrices do not match the joints")
        for p in g.doc["meshes"][nd["mesh"]]["primitives"]:
            at = p["attributes"]
            if "JOINTS_0" not in at or "WEIGHTS_0" not in at:
                self.fault(file, "'CatMesh' has a primitive without JOINTS_0/WEIGHTS_0")
                continue
            if "JOINTS_1" in at or "WEIGHTS_1" in at:
                self.fault(file, "'CatMesh' has more than 4 weights a vertex")
            for w in g.read(at["WEIGHTS_0"]):
                if abs(sum(w) - 1.0) > 0.02:
                    self.fault(file, "'CatMesh' has a vertex whose weights sum to %.3f" % sum(w))
                    break
        self.clips(g, file, self.cat_lengths(g), CAT_CLIPS)

    def cat_lengths(self, g):
        """The cat's clips are as long as their first channel; every channel must agree."""
        out = {}
        for a in g.doc.get("animations", []):
            if a.get("name") in CAT_CLIPS:
                s = a["samplers"][0]
                out[a["name"]] = g.doc["accessors"][s["input"]]["max"][0]
        for c in CAT_CLIPS:
            out.setdefault(c, 1.0)
        return out

    def kit(self, g, file, family):
        tops = g.top_level()
        for name in tops:
            if not name.startswith("Kit."):
                self.fault(file, "top-level node '%s' is not a Kit.<Piece>" % name)
        for name in KIT_REQUIRED.get(family, []):
            if name not in tops:
                self.fault(file, "kit piece '%s' is missing" % name)
        if family == "city_buildings":
            styles = {}
            for name in tops:
                if name.startswith("Kit.Building") and "_" in name:
                    style, storeys = name[len("Kit.Building"):].split("_", 1)
                    styles.setdefault(style, set()).add(storeys)
            if len([s for s in styles.values() if len(s) >= 2]) < 3:
                self.fault(file, "fewer than three building styles in two heights or more: %s" % styles)
        if g.doc.get("animations"):
            self.fault(file, "kit pieces carry animations")
        for i in g.doc["scenes"][0]["nodes"]:
            nd = g.nodes[i]
            name = nd.get("name", "")
            for path, identity in (("translation", (0, 0, 0)), ("rotation", (0, 0, 0, 1)), ("scale", (1, 1, 1))):
                if path in nd and not close(nd[path], identity):
                    self.fault(file, "kit piece '%s' is not at the origin (%s)" % (name, path))
            # One node, one mesh, one primitive per material: copies of a piece then share
            # every (mesh, material) pair and the renderer draws each pair once, instanced.
            if nd.get("children"):
                self.fault(file, "kit piece '%s' has child nodes (%s); join its parts into one mesh"
                           % (name, ", ".join(g.name(c) for c in nd["children"])))
            if "mesh" not in nd:
                self.fault(file, "kit piece '%s' has no mesh" % name)
                continue
            mats = [p.get("material") for p in g.doc["meshes"][nd["mesh"]]["primitives"]]
            if len(mats) != len(set(mats)):
                self.fault(file, "kit piece '%s' has %d primitives for %d materials (one per material)"
                           % (name, len(mats), len(set(mats))))
            if name.startswith(ROAD_TILES) and "mesh" in nd:
                lo = [1e9] * 3
                hi = [-1e9] * 3
                for p in g.doc["meshes"][nd["mesh"]]["primitives"]:
                    acc = g.doc["accessors"][p["attributes"]["POSITION"]]
                    lo = [min(a, b) for a, b in zip(lo, acc["min"])]
                    hi = [max(a, b) for a, b in zip(hi, acc["max"])]
                if (abs(lo[0] + 5) > 0.02 or abs(hi[0] - 5) > 0.02 or abs(lo[2] + 5) > 0.02
                        or abs(hi[2] - 5) > 0.02):
                    self.fault(file, "road tile '%s' spans x %.2f..%.2f, z %.2f..%.2f, wants -5..5"
                               % (name, lo[0], hi[0], lo[2], hi[2]))
                if abs(hi[1] - (0.01 if name.startswith("Kit.Road") else 0.21)) > 0.2:
                    self.fault(file, "road tile '%s' top is at y = %.2f" % (name, hi[1]))

    def file(self, path):
        root = os.path.normpath(os.path.join(MODELS, "..", "..", ".."))
        file = os.path.relpath(path, root) if path.startswith(root + os.sep) else path
        try:
            g = Glb(path)
        except (OSError, ValueError, KeyError, struct.error) as e:
            self.fault(file, "unreadable: %s" % e)
            return
        family = os.path.splitext(os.path.basename(path))[0]
        print("%s (%d bytes)" % (file, os.path.getsize(path)))
        print("  top-level nodes: %s" % ", ".join(g.top_level()))
        mesh_nodes = [nd for nd in g.nodes if "mesh" in nd]
        print("  mesh nodes: %d, primitives: %d, materials: %d" % (
            len(mesh_nodes), sum(len(g.doc["meshes"][nd["mesh"]]["primitives"]) for nd in mesh_nodes),
            len(g.doc.get("materials", []))))
        anims = g.doc.get("animations", [])
        tris = 0
        for nd in mesh_nodes:
            for p in g.doc["meshes"][nd["mesh"]]["primitives"]:
                acc = p.get("indices", p["attributes"]["POSITION"])
                tris += g.doc["accessors"][acc]["count"] // 3
        print("  triangles: %d" % tris)
        if anims:
            print("  animations: %s" % ", ".join(
                "%s %.2fs" % (a["name"], g.doc["accessors"][a["samplers"][0]["input"]]["max"][0]) for a in anims))
        self.common(g, file)
        if family in ROBOTS:
            self.robot(g, file, family)
        elif family in FORMS:
            self.form(g, file, family)
        elif family in CATS:
            self.cat(g, file, family)
        elif family in ENEMIES:
            self.enemy(g, file, family)
        elif family in SHOOTERS:
            self.shooter(g, file, family)
        elif family in PROPS:
            self.prop(g, file, family)
        elif family in FLYING:
            self.flying(g, file, family)
        elif family in GUNS:
            self.gun(g, file, family)
        elif family.startswith("city_"):
            self.kit(g, file, family)
        else:
            self.fault(file, "no rules for this model: teach tools/art/check.py its names")
        return g

    def reimport(self, path, g):
        """Import into an empty Blender scene; every node must come back by its name."""
        import bpy
        import numpy as np
        if "bool" not in vars(np):
            np.bool = bool  # Blender 3.4's importer still uses the alias numpy 1.24 dropped
        file = os.path.basename(path)
        bpy.ops.wm.read_factory_settings(use_empty=True)
        try:
            result = bpy.ops.import_scene.gltf(filepath=path)
        except RuntimeError as e:
            self.fault(file, "Blender cannot import it: %s" % str(e).splitlines()[0])
            return
        if "FINISHED" not in result:
            self.fault(file, "Blender's import did not finish")
            return
        names = {o.name for o in bpy.data.objects}
        for o in bpy.data.objects:
            if o.type == "ARMATURE":
                names.update(b.name for b in o.data.bones)
        for nd in g.nodes:
            if nd.get("name") not in names:
                self.fault(file, "node '%s' is lost on re-import" % nd.get("name"))
        tracks = {t.name for o in bpy.data.objects if o.animation_data for t in o.animation_data.nla_tracks}
        for a in g.doc.get("animations", []):
            if a["name"] not in tracks:
                self.fault(file, "animation '%s' is lost on re-import" % a["name"])
        print("  re-imported in Blender: %d objects, %d clips" % (len(bpy.data.objects), len(tracks)))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else (
        [] if "bpy" in sys.modules else sys.argv[1:])
    files = argv or sorted(os.path.join(MODELS, f) for f in os.listdir(MODELS) if f.endswith(".glb"))
    in_blender = "bpy" in sys.modules
    c = Checker()
    for name in sorted(set(ROBOTS) | set(FORMS) | set(CATS) | set(ENEMIES) | set(PROPS) | set(SHOOTERS)
                       | set(FLYING) | set(GUNS)
                       | {"city_roads", "city_buildings", "city_props"}):
        if not argv and not os.path.exists(os.path.join(MODELS, name + ".glb")):
            c.fault("data/resources/models/%s.glb" % name, "missing")
    total = 0
    for path in files:
        g = c.file(os.path.abspath(path))
        total += os.path.getsize(path) if os.path.exists(path) else 0
        if g is not None and in_blender:
            c.reimport(os.path.abspath(path), g)
    if not argv and total > MAX_TOTAL_BYTES:
        c.fault("data/resources/models", "%d bytes in all, over %d" % (total, MAX_TOTAL_BYTES))
    print("models: %d files, %d bytes" % (len(files), total))
    for f in c.faults:
        print("FAULT " + f)
    if c.faults:
        print("check: %d faults" % len(c.faults))
        sys.exit(1)
    print("check: all models match the conventions")


main()
