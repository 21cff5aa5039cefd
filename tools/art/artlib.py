"""Shared helpers of the titanshift art scripts (run inside Blender 3.4, headless).

Every model script starts with `artlib.reset()`, builds its meshes with a `Builder`
(bevelled boxes, cylinders, prisms, lofts, flat decals), names every object and mesh
itself, and ends with `artlib.export(NAME)`, which writes data/resources/models/NAME.glb
with the one set of exporter settings the engine expects.

Blender axes: Z up, a model faces -Y (the front view). The exporter turns that into
glTF's Y up with the model facing +Z. The model's left (".L") is +X in both.
"""

import math
import os
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MODELS = os.path.join(ROOT, "data", "resources", "models")

FPS = 30

# ---------------------------------------------------------------------------------
# Palettes: a few bold colours per hero and per district, dark trim, emissive lights.
# Colours are linear RGB (what the Principled BSDF takes). Keys are "Family.Name";
# the material of that key is named the same in every file.
# ---------------------------------------------------------------------------------


def srgb(hex_text):
    """'#rrggbb' -> linear RGB tuple, so palettes read like a paint program's swatches."""
    h = hex_text.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return tuple(out)


def _m(hex_text, rough=0.55, metal=0.0, emit=None, strength=0.0):
    return {"color": srgb(hex_text), "rough": rough, "metal": metal,
            "emit": srgb(emit) if emit else None, "strength": strength}


PALETTE = {
    # The ranger: racing red and white, gunmetal trim, cyan glow.
    "Ranger.Red": _m("#d7261e", 0.35, 0.2),
    "Ranger.White": _m("#f2f0ea", 0.4, 0.1),
    "Ranger.Trim": _m("#26282e", 0.5, 0.6),
    "Ranger.Metal": _m("#8a9098", 0.35, 0.8),
    "Ranger.Glass": _m("#1b2a3c", 0.1, 0.3),
    "Ranger.Glow": _m("#5ff4ff", 0.3, 0.0, "#5ff4ff", 6.0),
    "Ranger.Tail": _m("#ff2a2a", 0.3, 0.0, "#ff2020", 4.0),
    "Ranger.Tyre": _m("#17171a", 0.85, 0.0),
    # The bulwark: steel blue and hazard yellow, dark trim, amber lamps.
    "Bulwark.Blue": _m("#2d62c0", 0.4, 0.3),
    "Bulwark.Yellow": _m("#ffc414", 0.45, 0.1),
    "Bulwark.Trim": _m("#20242b", 0.55, 0.5),
    "Bulwark.Metal": _m("#8d949c", 0.35, 0.8),
    "Bulwark.Glass": _m("#17283a", 0.1, 0.3),
    "Bulwark.Glow": _m("#ffb52e", 0.3, 0.0, "#ffb52e", 6.0),
    "Bulwark.Tail": _m("#ff2a2a", 0.3, 0.0, "#ff2020", 4.0),
    "Bulwark.Tyre": _m("#17171a", 0.85, 0.0),
    # The volt: signal yellow and black, lime glow.
    "Volt.Yellow": _m("#ffd81f", 0.4, 0.15),
    "Volt.Black": _m("#1c1d21", 0.5, 0.3),
    "Volt.Trim": _m("#474b53", 0.45, 0.7),
    "Volt.Glow": _m("#a4ff2e", 0.3, 0.0, "#a4ff2e", 6.0),
    "Volt.Tail": _m("#ff2a2a", 0.3, 0.0, "#ff2020", 4.0),
    "Volt.Tyre": _m("#17171a", 0.9, 0.0),
    # The sabre: violet and black, silver claws, magenta glow.
    "Sabre.Violet": _m("#7a3ce6", 0.4, 0.2),
    "Sabre.Black": _m("#18151f", 0.5, 0.4),
    "Sabre.Claw": _m("#c9cdd6", 0.25, 0.9),
    "Sabre.Glow": _m("#ff46d2", 0.3, 0.0, "#ff46d2", 6.0),
    # The sabre's panther body: violet fur, black bands, lavender belly, magenta eyes.
    "Panther.Fur": _m("#5b2ab8", 0.75),
    "Panther.Stripe": _m("#141119", 0.75),
    "Panther.Belly": _m("#b59ae6", 0.8),
    "Panther.Nose": _m("#2a1d30", 0.6),
    "Panther.Eye": _m("#ff46d2", 0.3, 0.0, "#ff46d2", 5.0),
    # The giant: gunmetal armour, orange plates, black trim, a furnace glow.
    "Giant.Gunmetal": _m("#505862", 0.4, 0.75),
    "Giant.Orange": _m("#ff6a13", 0.45, 0.2),
    "Giant.Trim": _m("#1a1c20", 0.55, 0.5),
    "Giant.Metal": _m("#9aa1aa", 0.3, 0.85),
    "Giant.Glow": _m("#ffa23a", 0.3, 0.0, "#ff9a2a", 7.0),
    # The street brawler (the enemy): rust red, dark grey, hazard stripes, red glow.
    "Brawler.Rust": _m("#b3411f", 0.6, 0.35),
    "Brawler.Dark": _m("#3b3e44", 0.5, 0.55),
    "Brawler.Black": _m("#16171a", 0.6, 0.3),
    "Brawler.Hazard": _m("#f5b800", 0.55, 0.1),
    "Brawler.Metal": _m("#8b9097", 0.3, 0.85),
    "Brawler.Glow": _m("#ff3a1a", 0.3, 0.0, "#ff2a10", 7.0),
    # The hero sword: bright steel, a glowing edge, dark grip, brass guard.
    "Sword.Steel": _m("#c8d0da", 0.2, 0.95),
    "Sword.Edge": _m("#bff6ff", 0.2, 0.0, "#8beeff", 4.0),
    "Sword.Grip": _m("#1d1e22", 0.7, 0.2),
    "Sword.Guard": _m("#d99a2b", 0.3, 0.85),
    # Pickups: the health pack, a glowing green crate with a white cross.
    "Pickup.Green": _m("#2fd35a", 0.4, 0.1, "#1fc24a", 1.6),
    "Pickup.Cross": _m("#ffffff", 0.3, 0.0, "#ffffff", 3.0),
    "Pickup.Trim": _m("#1f2a24", 0.5, 0.5),
    # The big cat: tiger orange, black stripes, cream belly, green eyes.
    "Cat.Fur": _m("#ee7a18", 0.8),
    "Cat.Stripe": _m("#1c1512", 0.8),
    "Cat.Belly": _m("#f5e6c8", 0.8),
    "Cat.Nose": _m("#3a2420", 0.6),
    "Cat.Eye": _m("#b8ff3a", 0.3, 0.0, "#b8ff3a", 5.0),
    # Streets: shared by every district.
    "Street.Asphalt": _m("#34353b", 0.9),
    "Street.White": _m("#f4f4ee", 0.7),
    "Street.Yellow": _m("#ffc21a", 0.7),
    "Street.Curb": _m("#a9a9a4", 0.8),
    "Street.Paving": _m("#b8aa96", 0.85),
    "Street.PavingDark": _m("#8e7f70", 0.85),
    "Street.Grass": _m("#5fae3c", 0.9),
    # Downtown (style A): steel blue towers, teal glass, navy trim.
    "Downtown.Wall": _m("#5d88b8", 0.6),
    "Downtown.Accent": _m("#e8eef4", 0.5),
    "Downtown.Trim": _m("#1f2a44", 0.5, 0.4),
    "Downtown.Glass": _m("#2fd0d8", 0.1, 0.4, "#1a9aa4", 0.6),
    # Old town (style B): brick red, cream trim, slate roofs, warm windows.
    "OldTown.Brick": _m("#b8432e", 0.85),
    "OldTown.Cream": _m("#f1dfb5", 0.7),
    "OldTown.Roof": _m("#3b3f52", 0.7),
    "OldTown.Door": _m("#2f5d3a", 0.6),
    "OldTown.Glass": _m("#ffd27a", 0.2, 0.0, "#ffb545", 0.8),
    # Harbour (style C): signal yellow sheds, dark grey frames, orange doors.
    "Harbour.Wall": _m("#f0b429", 0.7),
    "Harbour.Band": _m("#3a3d42", 0.6, 0.4),
    "Harbour.Door": _m("#e8562a", 0.6),
    "Harbour.Roof": _m("#6d737a", 0.6, 0.5),
    "Harbour.Glass": _m("#9fe3ff", 0.1, 0.2, "#63bde0", 0.5),
    # Street furniture and parked cars.
    "Props.Metal": _m("#4a5058", 0.45, 0.7),
    "Props.Dark": _m("#22252a", 0.6, 0.3),
    "Props.Wood": _m("#b87a3e", 0.8),
    "Props.WoodDark": _m("#7d4f27", 0.8),
    "Props.Green": _m("#2f8a4a", 0.6),
    "Props.Red": _m("#d8322a", 0.5),
    "Props.Blue": _m("#2b63d9", 0.4, 0.2),
    "Props.Taxi": _m("#ffc61a", 0.4, 0.2),
    "Props.Lamp": _m("#fff1b8", 0.3, 0.0, "#ffe08a", 5.0),
    "Props.Glass": _m("#1b2a3c", 0.1, 0.3),
    "Props.Tyre": _m("#17171a", 0.85),
    "Props.Leaf": _m("#3fa34d", 0.8),
    "Props.LeafLight": _m("#7cc84a", 0.8),
    "Props.Bark": _m("#6b4428", 0.9),
    "Props.Hazard": _m("#ffcc00", 0.6),
    "Props.Orange": _m("#ff6a13", 0.6),
    "Props.Headlight": _m("#fffbe8", 0.3, 0.0, "#fff4cc", 2.0),
    "Props.Taillight": _m("#ff2a2a", 0.3, 0.0, "#ff2020", 1.5),
}


def reset(fps=FPS):
    """Empty scene, fixed frame rate; every script starts here."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = fps
    scene.render.fps_base = 1.0
    scene.frame_start = 0
    scene.frame_end = 0
    return scene


def material(key):
    """The material of a palette key, made once per file (name = key)."""
    m = bpy.data.materials.get(key)
    if m is not None:
        return m
    p = PALETTE[key]
    m = bpy.data.materials.new(key)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*p["color"], 1.0)
    bsdf.inputs["Roughness"].default_value = p["rough"]
    bsdf.inputs["Metallic"].default_value = p["metal"]
    bsdf.inputs["Specular"].default_value = 0.4
    if p["emit"]:
        bsdf.inputs["Emission"].default_value = (*p["emit"], 1.0)
        bsdf.inputs["Emission Strength"].default_value = p["strength"]
    m.diffuse_color = (*p["color"], 1.0)
    m.blend_method = "OPAQUE"
    return m


# ---------------------------------------------------------------------------------
# Geometry: a Builder gathers primitives into one bmesh with material indices.
# Each primitive is made at the origin in a scratch bmesh, bevelled there (so every
# piece gets its own small chamfer, 1-2 segments), moved into place and copied in.
# ---------------------------------------------------------------------------------


def matrix(loc=(0, 0, 0), rot=(0, 0, 0), scale=None):
    """Matrix from a location (m), Euler XYZ rotation (degrees) and optional scale."""
    m = Matrix.Translation(Vector(loc)) @ Euler([math.radians(a) for a in rot], "XYZ").to_matrix().to_4x4()
    if scale is not None:
        s = scale if hasattr(scale, "__len__") else (scale, scale, scale)
        m = m @ Matrix.Diagonal((s[0], s[1], s[2], 1.0))
    return m


class Builder:
    def __init__(self, tagged=False):
        self.bm = bmesh.new()
        self.mats = []
        # Optional part tag per vertex (skinned meshes weight each part to its bones).
        self.tag = 0
        self.tags = self.bm.verts.layers.int.new("part") if tagged else None

    def _index(self, key):
        if key not in self.mats:
            self.mats.append(key)
        return self.mats.index(key)

    def _take(self, src, key, m, bevel=0.0, segments=1):
        """Bevel a scratch bmesh, transform it by m and copy it in with material key."""
        if bevel > 0.0:
            bmesh.ops.bevel(src, geom=list(src.verts) + list(src.edges), offset=bevel,
                            offset_type="OFFSET", segments=segments, profile=0.5,
                            affect="EDGES", clamp_overlap=True)
        mi = self._index(key) if isinstance(key, str) else None
        vmap = {}
        for v in src.verts:
            nv = self.bm.verts.new(m @ v.co)
            if self.tags is not None:
                nv[self.tags] = self.tag
            vmap[v] = nv
        flip = m.to_3x3().determinant() < 0
        for f in src.faces:
            vs = [vmap[v] for v in f.verts]
            if flip:
                vs.reverse()
            nf = self.bm.faces.new(vs)
            nf.material_index = mi if mi is not None else self._index(key(f))
            nf.smooth = False
        src.free()

    def box(self, size, loc=(0, 0, 0), key="Street.Curb", rot=(0, 0, 0), bevel=0.03, segments=1):
        """Box of size (x, y, z) metres centred at loc."""
        src = bmesh.new()
        bmesh.ops.create_cube(src, size=1.0)
        for v in src.verts:
            v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2]))
        bevel = min(bevel, 0.45 * min(size))
        self._take(src, key, matrix(loc, rot), bevel, segments)

    def cyl(self, radius, depth, loc=(0, 0, 0), key="Props.Metal", rot=(0, 0, 0), verts=12,
            bevel=0.02, radius2=None, segments=1):
        """Cylinder (or cone frustum, radius2 at the top) along its local Z, centred at loc."""
        src = bmesh.new()
        r2 = radius if radius2 is None else radius2
        bmesh.ops.create_cone(src, cap_ends=True, cap_tris=False, segments=verts,
                              radius1=radius, radius2=r2, depth=depth)
        bevel = min(bevel, 0.4 * min(radius, r2 if r2 > 0 else radius, depth))
        self._take(src, key, matrix(loc, rot), bevel, segments)

    def prism(self, profile, depth, loc=(0, 0, 0), key="Street.Curb", rot=(0, 0, 0), bevel=0.03,
              segments=1, axis="X"):
        """A 2D polygon (counter-clockwise list of (u, v)) extruded `depth` along axis.

        axis "X": profile in (Y, Z), the side view; "Y": profile in (X, Z); "Z": in (X, Y).
        """
        src = bmesh.new()

        def p3(u, v, w):
            if axis == "X":
                return Vector((w, u, v))
            if axis == "Y":
                return Vector((u, w, v))
            return Vector((u, v, w))

        h = depth / 2.0
        a = [src.verts.new(p3(u, v, -h)) for (u, v) in profile]
        b = [src.verts.new(p3(u, v, h)) for (u, v) in profile]
        n = len(profile)
        f1 = src.faces.new(list(reversed(a)))
        f2 = src.faces.new(b)
        for i in range(n):
            j = (i + 1) % n
            src.faces.new((a[i], a[j], b[j], b[i]))
        bmesh.ops.recalc_face_normals(src, faces=list(src.faces))
        self._take(src, key, matrix(loc, rot), bevel, segments)

    def ico(self, radius, loc=(0, 0, 0), key="Props.Leaf", subdiv=1, scale=(1, 1, 1), rot=(0, 0, 0)):
        """Low-poly icosphere (faceted foliage, heads)."""
        src = bmesh.new()
        bmesh.ops.create_icosphere(src, subdivisions=subdiv, radius=radius)
        for v in src.verts:
            v.co = Vector((v.co.x * scale[0], v.co.y * scale[1], v.co.z * scale[2]))
        self._take(src, key, matrix(loc, rot), 0.0)

    def quad(self, corners, key="Street.White", up=True):
        """One flat face from 3 or 4 corners (decals: road markings); faces up if `up`."""
        src = bmesh.new()
        c = [Vector(p) for p in corners]
        if up and (c[1] - c[0]).cross(c[2] - c[1]).z < 0:
            c.reverse()
        vs = [src.verts.new(p) for p in c]
        src.faces.new(vs)
        self._take(src, key, Matrix.Identity(4), 0.0)

    def strip(self, a, b, width, z=0.012, key="Street.White"):
        """A flat marking strip from point a to point b (x, y) at height z, facing up."""
        ax, ay = a
        bx, by = b
        dx, dy = bx - ax, by - ay
        ln = math.hypot(dx, dy)
        nx, ny = -dy / ln * width / 2, dx / ln * width / 2
        self.quad([(ax - nx, ay - ny, z), (bx - nx, by - ny, z), (bx + nx, by + ny, z),
                   (ax + nx, ay + ny, z)], key)

    def loft(self, rings, key, cap_start=True, cap_end=True):
        """Bridge a list of rings (each a list of 3D points, same count) with quads.

        key is a material key or a function face_centre -> key (stripes)."""
        src = bmesh.new()
        vrings = [[src.verts.new(Vector(p)) for p in ring] for ring in rings]
        n = len(rings[0])
        for r in range(len(vrings) - 1):
            for i in range(n):
                j = (i + 1) % n
                src.faces.new((vrings[r][i], vrings[r][j], vrings[r + 1][j], vrings[r + 1][i]))
        if cap_start:
            src.faces.new(list(reversed(vrings[0])))
        if cap_end:
            src.faces.new(vrings[-1])
        bmesh.ops.recalc_face_normals(src, faces=list(src.faces))
        if callable(key):
            fn = key
            self._take(src, lambda f: fn(f.calc_center_median()), Matrix.Identity(4), 0.0)
        else:
            self._take(src, key, Matrix.Identity(4), 0.0)

    def empty(self):
        return len(self.bm.faces) == 0

    def finish(self, name, parent=None, loc=(0, 0, 0), rot=(0, 0, 0)):
        """Make the mesh object `name` (mesh data named the same), flat-shaded.

        A tagged builder also returns the part tag of every vertex, in vertex order."""
        me = bpy.data.meshes.new(name)
        if self.tags is None:
            bmesh.ops.remove_doubles(self.bm, verts=list(self.bm.verts), dist=1e-5)
        self.bm.normal_update()
        self.bm.verts.index_update()
        tags = [v[self.tags] for v in self.bm.verts] if self.tags is not None else None
        if self.tags is not None:
            self.bm.verts.layers.int.remove(self.tags)
        self.bm.to_mesh(me)
        self.bm.free()
        for key in self.mats:
            me.materials.append(material(key))
        for p in me.polygons:
            p.use_smooth = False
        me.use_auto_smooth = False
        obj = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(obj)
        obj.parent = parent
        obj.location = loc
        obj.rotation_euler = [math.radians(a) for a in rot]
        if tags is not None:
            return obj, tags
        return obj


def node(name, parent=None, loc=(0, 0, 0)):
    """A transform node (empty): joints, model roots, attachment sockets."""
    obj = bpy.data.objects.new(name, None)
    obj.empty_display_size = 0.1
    bpy.context.scene.collection.objects.link(obj)
    obj.parent = parent
    obj.location = loc
    return obj


def ring(center, rx, rz, n=6, phase=0.5, plane="XZ"):
    """Ellipse of n points around `center`: in the X-Z plane (a cross-section across Y,
    for bodies and tails) or, with plane "XY", a level one (for legs)."""
    cx, cy, cz = center
    pts = []
    for i in range(n):
        a = 2 * math.pi * (i + phase) / n
        if plane == "XY":
            pts.append((cx + rx * math.cos(a), cy + rz * math.sin(a), cz))
        else:
            pts.append((cx + rx * math.cos(a), cy, cz + rz * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------------
# Animation: clips are NLA tracks named after the clip; the exporter merges every
# object's track of one name into one glTF animation. Keys are written on every frame
# with LINEAR interpolation, so what the game samples is what the script computed.
# ---------------------------------------------------------------------------------


def key_clip(clip, frames, targets, sample, props=None, paths=None):
    """Record clip `clip` of `frames` frames (0..frames inclusive).

    targets: list of objects or pose bones; sample(t_seconds) sets their
    location / rotation_quaternion / scale for that instant. props: custom properties of
    the clip's actions, exported as the glTF animation's extras (`loop`: false for a
    one-shot clip, `root_motion`: [x, y, z] metres a cycle in glTF axes). paths: optional
    fn(target) -> the channels to key on it (default location, rotation and scale).
    """
    every = ("location", "rotation_quaternion", "scale")
    keyed = [(t, paths(t) if paths else every) for t in targets]
    targets = [t for t, p in keyed if p]
    holders = {}
    for t in targets:
        owner = t.id_data if isinstance(t, bpy.types.PoseBone) else t
        if owner.animation_data is None:
            owner.animation_data_create()
        if owner.name not in holders:
            act = bpy.data.actions.new(clip + "." + owner.name)
            act.use_fake_user = False
            for k, v in sorted((props or {}).items()):
                act[k] = v
            owner.animation_data.action = act
            holders[owner.name] = (owner, act)
    for f in range(frames + 1):
        sample(f / FPS)
        for t, ps in keyed:
            for path in ps:
                t.keyframe_insert(path, frame=f)
    for owner, act in holders.values():
        for fc in act.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        owner.animation_data.action = None
        track = owner.animation_data.nla_tracks.new()
        track.name = clip
        strip = track.strips.new(clip, 0, act)
        strip.name = clip
        # Muted: the file's rest pose is the objects' own transforms, not a clip's
        # first frame; the exporter still writes every track.
        track.mute = True


def smooth(x):
    """Smoothstep of x clamped to 0..1."""
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


def window(t, a, b):
    """0 before a, 1 after b, eased in between."""
    return smooth((t - a) / (b - a)) if b > a else (1.0 if t >= b else 0.0)


# ---------------------------------------------------------------------------------
# Export
# ---------------------------------------------------------------------------------


def export(name):
    """Write data/resources/models/NAME.glb with the project's exporter settings."""
    os.makedirs(MODELS, exist_ok=True)
    path = os.path.join(MODELS, name + ".glb")
    scene = bpy.context.scene
    scene.frame_set(0)
    bpy.ops.export_scene.gltf(
        filepath=path, check_existing=False, export_format="GLB", export_copyright="",
        export_yup=True, export_apply=True, export_animations=True,
        export_force_sampling=True, export_nla_strips=True, export_frame_range=False,
        export_frame_step=1, export_optimize_animation_size=False, export_current_frame=False,
        export_reset_pose_bones=True, export_def_bones=False, export_skins=True,
        export_all_influences=False, export_morph=False, export_texcoords=False,
        export_normals=True, export_tangents=False, export_colors=False,
        export_materials="EXPORT", export_cameras=False, export_lights=False,
        export_extras=True, use_selection=False, use_visible=False, use_renderable=False,
        export_draco_mesh_compression_enable=False, will_save_settings=False)
    print("artlib: wrote", os.path.relpath(path, ROOT), os.path.getsize(path), "bytes")
    return path


def script_args():
    """Arguments after '--' on the Blender command line."""
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []


# ---------------------------------------------------------------------------------
# Kit pieces: static geometry that the game never moves, so faces nobody can see are
# left out (the city's triangles are most of a street view's vertex work).
# ---------------------------------------------------------------------------------


class KitBuilder(Builder):
    """A Builder for city kit pieces that leaves out the faces nobody can see.

    Every closed convex primitive (a box, a cylinder, a convex prism, an icosphere) is
    remembered as a solid. `finish` drops each face whose front lies inside another
    solid of the piece (a wall's end buried in a pier, a band's back in its wall, a
    part's base standing on another part), and each face that looks down from the
    ground (z <= 0), since pieces stand on the ground and are never lifted; a part
    standing on the ground hides, with the ground, what lies in it or under it.
    """

    NUDGE = 0.002   # metres in front of a face that must be inside the hiding solid
    TOL = 1e-4      # metres of slack on a solid's planes

    def __init__(self, ground=True):
        super().__init__()
        self.ground = ground
        self.solids = []      # per primitive: (box low, box high, planes [(normal, d)]), None when not closed and convex
        self.face_prim = []   # per face of self.bm, in creation order: its primitive
        self.culled = 0

    def _take(self, src, key, m, bevel=0.0, segments=1):
        if bevel > 0.0:
            bmesh.ops.bevel(src, geom=list(src.verts) + list(src.edges), offset=bevel,
                            offset_type="OFFSET", segments=segments, profile=0.5,
                            affect="EDGES", clamp_overlap=True)
        self.solids.append(self._solid(src, m))
        self.face_prim.extend([len(self.solids) - 1] * len(src.faces))
        super()._take(src, key, m, 0.0, segments)

    def _solid(self, src, m):
        """The planes of a closed convex scratch mesh moved by m, else None."""
        if any(len(e.link_faces) != 2 for e in src.edges) or not src.faces:
            return None
        src.normal_update()
        nm = m.to_3x3().inverted().transposed()
        pts = [m @ v.co for v in src.verts]
        planes = []
        for f in src.faces:
            n = (nm @ f.normal).normalized()
            if n.length < 0.5:
                return None
            d = n.dot(m @ f.verts[0].co)
            if any(n.dot(p) > d + 1e-4 for p in pts):
                return None   # not convex: it hides nothing
            planes.append((n, d))
        lo = Vector([min(p[i] for p in pts) - self.TOL for i in range(3)])
        hi = Vector([max(p[i] for p in pts) + self.TOL for i in range(3)])
        if self.ground and lo.z <= self.TOL:
            # Standing on the ground: together with the ground below it the part hides
            # what touches both (the chamfers at the foot of a pier standing in a plinth).
            planes = [(n, d) for (n, d) in planes if n.z > -0.01]
            lo.z = -1e9
        return lo, hi, planes

    def _hidden(self, f, prim):
        pts = [v.co + f.normal * self.NUDGE for v in f.verts]
        if self.ground and f.normal.z < -0.7 and all(v.co.z <= self.TOL for v in f.verts):
            return True
        lo = Vector([min(p[i] for p in pts) for i in range(3)])
        hi = Vector([max(p[i] for p in pts) for i in range(3)])
        for i, solid in enumerate(self.solids):
            if i == prim or solid is None:
                continue
            slo, shi, planes = solid
            if any(lo[k] < slo[k] or hi[k] > shi[k] for k in range(3)):
                continue
            if all(all(n.dot(p) <= d + self.TOL for (n, d) in planes) for p in pts):
                return True
        return False

    def cull(self):
        """Remove the hidden faces (and the vertices they leave alone)."""
        self.bm.normal_update()
        self.bm.faces.ensure_lookup_table()
        faces = list(self.bm.faces)
        gone = [f for f, prim in zip(faces, self.face_prim) if self._hidden(f, prim)]
        self.culled = len(gone)
        bmesh.ops.delete(self.bm, geom=gone, context="FACES_ONLY")
        loose = [v for v in self.bm.verts if not v.link_faces]
        bmesh.ops.delete(self.bm, geom=loose, context="VERTS")
        self.face_prim = None

    def face(self, corners, key, normal):
        """One flat face (a decal: window glass, a frame, a door) turned to face `normal`."""
        src = bmesh.new()
        c = [Vector(p) for p in corners]
        if (c[1] - c[0]).cross(c[2] - c[1]).dot(Vector(normal)) < 0:
            c.reverse()
        src.faces.new([src.verts.new(p) for p in c])
        self._take(src, key, Matrix.Identity(4), 0.0)

    def panel(self, size, loc, key, normal):
        """The one face of a box of `size` centred at `loc` that faces the axis `normal`
        (e.g. (0, -1, 0)): a flat stand-in for a thin slab on a wall."""
        n = Vector(normal)
        ax = max(range(3), key=lambda i: abs(n[i]))
        o = [i for i in range(3) if i != ax]
        h = [s / 2.0 for s in size]
        base = Vector(loc)
        base[ax] += math.copysign(h[ax], n[ax])
        pts = []
        for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = base.copy()
            p[o[0]] += du * h[o[0]]
            p[o[1]] += dv * h[o[1]]
            pts.append(p)
        self.face(pts, key, normal)

    def finish(self, name, parent=None, loc=(0, 0, 0), rot=(0, 0, 0)):
        faces = len(self.bm.faces)
        self.cull()
        obj = super().finish(name, parent, loc, rot)
        tris = sum(len(p.vertices) - 2 for p in obj.data.polygons)
        print("artlib: %s: %d faces, %d hidden ones left out, %d triangles" % (name, faces, self.culled, tris))
        return obj
