"""What the shooting enemies (enemy_rifle.py, enemy_gunner.py) add to the robot rig of
robot.py (run inside Blender 3.4, headless).

A shooter is a robot `Plan` plus:

- a gun held in both hands: a mesh node under `Hand.R` with the empties `Muzzle.A` and
  `Muzzle.B` under it (their +Z in the file, -Y in Blender, is the barrel's direction);
- arms that keep their grip: the rest pose already holds the gun (the arm joints stand
  where the hands grip it), and every clip turns both upper arms alike about the shoulder
  line and leaves the forearms and hands straight, so the gun moves as one piece with both
  hands on it. The robot rig's Idle and Walk swing the arms; `make` rewrites those arm keys
  with the hold (a breathing bob, a walking bob);
- one "body" material (`Rifleman.body`, `Gunner.body`) whose base colour is a texture, the
  urban look data/resources/textures/enemy_body_urban.png, so that an enemy area can swap
  the main texture for another look. The meshes get box-projected texture coordinates
  (one repeat a metre) and the file is exported with them;
- the clips' events, written as the custom property `events` (a list of
  {"time": seconds, "op": name}) on every action of the clip: the exporter turns it into
  the glTF animation's `extras.events`.

`make(plan, ...)` runs robot.make with a hook on its export that adds the above just
before the file is written (robot.py itself stays as the heroes need it).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import bmesh  # noqa: E402
import bpy  # noqa: E402
import robot  # noqa: E402
from mathutils import Euler, Matrix, Vector  # noqa: E402

TEXTURES = os.path.join(artlib.ROOT, "data", "resources", "textures")
BODY_TEXTURE = "enemy_body_urban"
UV_PER_METRE = 1.0


def rot_x(p, deg, pivot):
    """Point p turned about the X axis through `pivot` (y, z) by deg degrees (+ tips the
    front, -Y, down)."""
    a = math.radians(deg)
    y, z = p[1] - pivot[0], p[2] - pivot[1]
    return (p[0], pivot[0] + y * math.cos(a) - z * math.sin(a), pivot[1] + y * math.sin(a) + z * math.cos(a))


def seg(b, a, c, w, d, key, bevel=0.03, extend=0.0, segments=1):
    """A box from point a to point c (local metres), w wide (X) and d deep, its length
    along a->c, reaching `extend` past both ends (so joints overlap)."""
    a, c = Vector(a), Vector(c)
    v = c - a
    length = v.length + 2 * extend
    quat = v.normalized().to_track_quat("Z", "Y")
    e = quat.to_euler("XYZ")
    b.box((w, d, length), tuple((a + c) / 2), key, rot=tuple(math.degrees(x) for x in e), bevel=bevel,
          segments=segments)


def rod(b, a, c, r, key, verts=10, bevel=0.01, r2=None):
    """A cylinder from a to c."""
    a, c = Vector(a), Vector(c)
    v = c - a
    e = v.normalized().to_track_quat("Z", "Y").to_euler("XYZ")
    b.cyl(r, v.length, tuple((a + c) / 2), key, rot=tuple(math.degrees(x) for x in e), verts=verts, bevel=bevel,
          radius2=r2)


# --------------------------------------------------------------------------- body texture
def texture_body(key):
    """The body material's base colour becomes the urban pattern, and every mesh that
    uses it gets texture coordinates."""
    m = bpy.data.materials[key]
    path = os.path.join(TEXTURES, BODY_TEXTURE + ".png")
    img = bpy.data.images.load(path)
    img.name = BODY_TEXTURE
    nodes, links = m.node_tree.nodes, m.node_tree.links
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = "Linear"
    bsdf = nodes["Principled BSDF"]
    links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    for o in sorted(bpy.data.objects, key=lambda x: x.name):
        if o.type == "MESH" and key in [s.name for s in o.data.materials]:
            box_uv(o.data)


def box_uv(me):
    """Box projection: each face takes the two axes across its normal, in metres."""
    bm = bmesh.new()
    bm.from_mesh(me)
    uv = bm.loops.layers.uv.new("UVMap")
    for f in bm.faces:
        n = f.normal
        ax = max(range(3), key=lambda i: abs(n[i]))
        a, c = [(1, 2), (0, 2), (0, 1)][ax]
        for lp in f.loops:
            co = lp.vert.co
            lp[uv].uv = (co[a] * UV_PER_METRE, -co[c] * UV_PER_METRE)
    bm.to_mesh(me)
    bm.free()


# --------------------------------------------------------------------------- arms
ARMS = ("UpperArm.L", "UpperArm.R", "ForeArm.L", "ForeArm.R", "Hand.L", "Hand.R")


def hold_arms(clips):
    """Rewrite the arm keys of the robot's looping clips: clips = {clip: fn(t) -> the upper
    arms' common X turn (degrees)}; forearms and hands stay straight."""
    for o in bpy.data.objects:
        if o.name not in ARMS or o.animation_data is None:
            continue
        for track in o.animation_data.nla_tracks:
            fn = clips.get(track.name)
            if fn is None:
                continue
            act = track.strips[0].action
            curves = {fc.array_index: fc for fc in act.fcurves if fc.data_path == "rotation_quaternion"}
            for i in range(4):
                for kp in curves[i].keyframe_points:
                    t = kp.co[0] / artlib.FPS
                    deg = fn(t) if o.name.startswith("UpperArm") else 0.0
                    qv = Euler((math.radians(deg), 0, 0), "XYZ").to_quaternion()
                    kp.co[1] = qv[i]
                    kp.handle_left[1] = kp.handle_right[1] = qv[i]
                    kp.interpolation = "LINEAR"
                curves[i].update()


# --------------------------------------------------------------------------- clips
def shots(times, hold_until, length, aim, kick, stance, crouch=-0.05):
    """Key poses of a firing clip: from the rest hold into `aim` just before the first
    shot; at each shot the gun stays on aim for a frame after it (the bullet leaves along a
    level barrel wherever the shot falls between two frames), kicks (`kick`, the hips
    rocked back 3 cm) 0.075 s after it and is back on aim 0.15 s after; held until
    `hold_until`, then back to the rest hold at `length`. Shots 0.16 s apart or more."""
    from robot import K
    keys = [K(0.0, {}), K(times[0] - 0.06, aim, (0.0, crouch), stance, "out")]
    for t in times:
        keys.append(K(t, aim, (0.0, crouch), stance))
        keys.append(K(t + 1.05 / artlib.FPS, aim, (0.0, crouch), stance))
        keys.append(K(t + 0.075, kick, (-0.03, crouch), stance, "out"))
        keys.append(K(t + 0.15, aim, (0.0, crouch), stance, "smooth"))
    keys.append(K(hold_until, aim, (0.0, crouch), stance))
    keys.append(K(length, {}, (0.0, -0.04), None, "smooth"))
    return keys


def dead_holding(keys, turn, after=0.8):
    """A fall (robot.hero_blows' Dead) with the gun kept in both hands and laid along the
    body once it lies: both upper arms turned `turn` degrees, forearms and hands straight."""
    from robot import merge
    hold = {"UpperArm.L": (turn, 0, 0), "UpperArm.R": (turn, 0, 0), "ForeArm.L": (0, 0, 0),
            "ForeArm.R": (0, 0, 0), "Hand.L": (0, 0, 0), "Hand.R": (0, 0, 0)}
    return [dict(k, rot=merge(k["rot"], hold)) if k["t"] >= after else k for k in keys]


# --------------------------------------------------------------------------- events
def add_events(events):
    """events = {clip: [(seconds, op), ...]}: the custom property `events` on every action
    of the clip, exported as the glTF animation's extras."""
    for o in bpy.data.objects:
        if o.animation_data is None:
            continue
        for track in o.animation_data.nla_tracks:
            if track.name in events:
                act = track.strips[0].action
                act["events"] = [{"time": round(t, 4), "op": op} for t, op in events[track.name]]


# --------------------------------------------------------------------------- gun
def place_gun(gun, hand, world_loc, pitch):
    """Put the gun node under the hand so that it stands at world_loc (rest pose), its
    barrel along -Y tipped down by `pitch` degrees."""
    bpy.context.view_layer.update()
    gun.parent = hand
    gun.matrix_parent_inverse = Matrix.Identity(4)
    gun.location = Vector(world_loc) - hand.matrix_world.translation
    gun.rotation_mode = "QUATERNION"
    gun.rotation_quaternion = Euler((math.radians(pitch), 0, 0), "XYZ").to_quaternion()


def muzzle(name, gun, loc):
    m = artlib.node(name, gun, loc)
    m.rotation_mode = "QUATERNION"
    return m


# --------------------------------------------------------------------------- export
def export_textured(name):
    """artlib.export's settings, with texture coordinates (the body texture needs them)."""
    os.makedirs(artlib.MODELS, exist_ok=True)
    path = os.path.join(artlib.MODELS, name + ".glb")
    scene = bpy.context.scene
    scene.frame_set(0)
    bpy.ops.export_scene.gltf(
        filepath=path, check_existing=False, export_format="GLB", export_copyright="",
        export_yup=True, export_apply=True, export_animations=True,
        export_force_sampling=True, export_nla_strips=True, export_frame_range=False,
        export_frame_step=1, export_optimize_animation_size=False, export_current_frame=False,
        export_reset_pose_bones=True, export_def_bones=False, export_skins=True,
        export_all_influences=False, export_morph=False, export_texcoords=True,
        export_normals=True, export_tangents=False, export_colors=False,
        export_materials="EXPORT", export_image_format="AUTO", export_cameras=False, export_lights=False,
        export_extras=True, use_selection=False, use_visible=False, use_renderable=False,
        export_draco_mesh_compression_enable=False, will_save_settings=False)
    print("artlib: wrote", os.path.relpath(path, artlib.ROOT), os.path.getsize(path), "bytes")
    return path


def make(plan, body_key, build_gun, holds, events):
    """robot.make(plan) with the shooter's additions made just before the export:
    build_gun(hand_r) makes the gun and its muzzles, holds = {clip: fn(t) -> degrees}
    for hold_arms, events = {clip: [(seconds, op)]}."""
    real = artlib.export

    def export(name, *args, **kwargs):
        artlib.export = real
        build_gun(bpy.data.objects["Hand.R"])
        hold_arms(holds)
        add_events(events)
        texture_body(body_key)
        return export_textured(name)

    artlib.export = export
    try:
        return robot.make(plan)
    finally:
        artlib.export = real
