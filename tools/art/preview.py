"""Renders preview PNGs of an exported model, read back from its .glb (Eevee, headless).

    blender -b -P tools/art/preview.py -- data/resources/models/NAME.glb OUT_PREFIX [kit|character]

frames:     close looks at given frames, e.g. "... frames rest:0+Walk:0,8" (4th arg); a 5th
            arg "side", "game" (the game camera: behind, 20 degrees down), "facing" (the
            game camera's look at an enemy that faces the hero) or "front" shows
            every frame from one fixed place.
kit:        every top-level Kit.* node laid out in a grid, one overview from above at
            three quarters, plus one close look per piece in rows of a contact sheet.
beside:     "... beside OTHER.glb [Clip:frame+Clip:frame]": the model and another face to
            face (the other 3 m ahead, turned round), from the game camera behind the
            first and from the front.
character:  the rest pose from front and back, then for every animation a strip of
            frames across the clip (OUT_PREFIX_CLIP.png).
Previews go to /tmp; they are not committed.
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still says np.bool, which numpy 1.24 dropped.
if "bool" not in vars(np):
    np.bool = bool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def args():
    a = sys.argv[sys.argv.index("--") + 1:]
    only = a[3] if len(a) > 3 else None
    return a[0], a[1], (a[2] if len(a) > 2 else "kit"), only, (a[4] if len(a) > 4 else None)


def setup_world(scene):
    scene.render.engine = "BLENDER_EEVEE"
    scene.eevee.taa_render_samples = 16
    scene.eevee.use_soft_shadows = True
    scene.eevee.shadow_cube_size = "1024"
    scene.eevee.shadow_cascade_size = "2048"
    scene.eevee.use_bloom = True
    scene.eevee.bloom_intensity = 0.04
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "Medium High Contrast"
    world = bpy.data.worlds.new("PreviewWorld")
    world.use_nodes = True
    bg = world.node_tree.nodes["Background"]
    bg.inputs["Color"].default_value = (0.42, 0.55, 0.75, 1.0)
    bg.inputs["Strength"].default_value = 0.9
    scene.world = world
    sun = bpy.data.objects.new("PreviewSun", bpy.data.lights.new("PreviewSun", "SUN"))
    sun.data.energy = 4.0
    sun.data.angle = math.radians(3)
    sun.data.shadow_buffer_bias = 0.2
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(35))
    scene.collection.objects.link(sun)
    ground = bpy.data.meshes.new("PreviewGround")
    ground.from_pydata([(-500, -500, -0.002), (500, -500, -0.002), (500, 500, -0.002), (-500, 500, -0.002)],
                       [], [(0, 1, 2, 3)])
    gm = bpy.data.materials.new("PreviewGroundMat")
    gm.use_nodes = True
    gb = gm.node_tree.nodes["Principled BSDF"]
    gb.inputs["Base Color"].default_value = (0.3, 0.32, 0.3, 1)
    gb.inputs["Roughness"].default_value = 1.0
    gb.inputs["Specular"].default_value = 0.0
    ground.materials.append(gm)
    g = bpy.data.objects.new("PreviewGround", ground)
    scene.collection.objects.link(g)


def bounds(objs):
    lo = Vector((1e9, 1e9, 1e9))
    hi = Vector((-1e9, -1e9, -1e9))
    bpy.context.view_layer.update()
    for o in objs:
        if o.type != "MESH":
            continue
        for c in o.bound_box:
            w = o.matrix_world @ Vector(c)
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def camera(scene, target, direction, dist, lens=50, ortho=None):
    cam_data = bpy.data.cameras.new("PreviewCam")
    cam_data.lens = lens
    cam_data.clip_end = 2000
    if ortho:
        cam_data.type = "ORTHO"
        cam_data.ortho_scale = ortho
    cam = bpy.data.objects.new("PreviewCam", cam_data)
    scene.collection.objects.link(cam)
    d = Vector(direction).normalized()
    cam.location = Vector(target) + d * dist
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    return cam


def render(scene, path, w, h):
    scene.render.resolution_x = w
    scene.render.resolution_y = h
    scene.render.resolution_percentage = 100
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def sheet(paths, cols, out):
    """Tile equal-sized PNGs into one contact sheet."""
    imgs = []
    for p in paths:
        im = bpy.data.images.load(p)
        w, h = im.size
        a = np.empty(w * h * 4, dtype=np.float32)
        im.pixels.foreach_get(a)
        imgs.append(a.reshape(h, w, 4))
        bpy.data.images.remove(im)
        os.remove(p)
    h, w = imgs[0].shape[:2]
    rows = (len(imgs) + cols - 1) // cols
    big = np.ones((rows * h, cols * w, 4), dtype=np.float32)
    for i, a in enumerate(imgs):
        r = rows - 1 - i // cols  # pixel rows run bottom up
        c = i % cols
        big[r * h:(r + 1) * h, c * w:(c + 1) * w] = a
    out_img = bpy.data.images.new("sheet", cols * w, rows * h, alpha=True)
    out_img.pixels.foreach_set(big.ravel())
    out_img.filepath_raw = out
    out_img.file_format = "PNG"
    out_img.save()
    print("preview:", out)


def preview_kit(scene, prefix):
    pieces = sorted([o for o in scene.objects if o.parent is None and o.name.startswith("Kit.")],
                    key=lambda o: o.name)
    # One close look per piece, then the whole kit laid out in a grid.
    shots = []
    for i, p in enumerate(pieces):
        for q in pieces:
            q.hide_render = q is not p
        lo, hi = bounds([p] + list(p.children_recursive))
        c = (lo + hi) / 2
        size = max((hi - lo).length, 1.0)
        camera(scene, c, (0.9, -1.3, 0.8), size * 1.5, lens=50)
        path = "%s_piece%02d.png" % (prefix, i)
        render(scene, path, 360, 300)
        shots.append(path)
    sheet(shots, 5, prefix + "_pieces.png")
    cols = max(1, int(math.ceil(math.sqrt(len(pieces)))))
    x = y = 0.0
    row_h = 0.0
    for i, p in enumerate(pieces):
        p.hide_render = False
        lo, hi = bounds([p] + list(p.children_recursive))
        sx, sy = hi.x - lo.x, hi.y - lo.y
        if i % cols == 0 and i:
            x = 0.0
            y += row_h + 2.0
            row_h = 0.0
        p.location = (x - lo.x, y - lo.y, 0)
        x += sx + 2.0
        row_h = max(row_h, sy)
    lo, hi = bounds(pieces)
    c = (lo + hi) / 2
    camera(scene, c, (0.6, -1.0, 0.9), (hi - lo).length * 1.0, lens=40)
    render(scene, prefix + "_overview.png", 1280, 800)
    print("preview:", prefix + "_overview.png")


REST = {}


def read_rest(glb):
    """Node rest transforms from the file itself (the importer leaves a clip applied)."""
    import json
    import struct
    with open(glb, "rb") as f:
        data = f.read()
    n = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + n])
    for nd in doc.get("nodes", []):
        t = nd.get("translation", [0, 0, 0])
        r = nd.get("rotation", [0, 0, 0, 1])
        s = nd.get("scale", [1, 1, 1])
        REST[nd.get("name")] = ((t[0], -t[2], t[1]), (r[3], r[0], -r[2], r[1]), (s[0], s[2], s[1]))


def set_clip(name):
    for o in bpy.data.objects:
        ad = o.animation_data
        if ad is None:
            continue
        ad.action = None
        for t in ad.nla_tracks:
            t.mute = True
            if t.name == name and t.strips:
                ad.action = t.strips[0].action
    if name is None:
        for o in bpy.data.objects:
            if o.type == "ARMATURE":
                for pb in o.pose.bones:
                    pb.location = (0, 0, 0)
                    pb.rotation_quaternion = (1, 0, 0, 0)
                    pb.scale = (1, 1, 1)
            elif o.name in REST:
                t, r, s = REST[o.name]
                o.rotation_mode = "QUATERNION"
                o.location, o.rotation_quaternion, o.scale = t, r, s


def preview_character(scene, prefix, only=None):
    objs = [o for o in scene.objects if o.type == "MESH" and not o.name.startswith("Preview")]
    clips = sorted({t.name for o in bpy.data.objects if o.animation_data for t in o.animation_data.nla_tracks})
    set_clip(None)
    scene.frame_set(0)
    lo, hi = bounds(objs)
    height = max(hi.z, 1.0)
    length = max(hi.y - lo.y, hi.x - lo.x, height)
    target = Vector((0, 0, height * 0.5))
    dist = 3.2 * max(height, 0.6 * max(hi.y - lo.y, hi.x - lo.x))
    shots = []
    for d in ((0.7, -1.0, 0.35), (-0.8, 1.0, 0.4), (1.0, 0.0, 0.2), (0.0, -1.0, 0.1)):
        camera(scene, target, d, length * 2.6, lens=50)
        path = "%s_rest%d.png" % (prefix, len(shots))
        render(scene, path, 480, 480)
        shots.append(path)
    sheet(shots, 4, prefix + "_rest.png")
    for clip in clips:
        if only and clip not in only.split(","):
            continue
        set_clip(clip)
        end = 0
        for o in bpy.data.objects:
            if o.animation_data and o.animation_data.action:
                end = max(end, int(o.animation_data.action.frame_range[1]))
        n = 8 if end > 10 else 4
        shots = []
        for i in range(n):
            f = round(end * i / (n - 1)) if clip.startswith(("TransformerTo", "CarTo")) else round(end * i / n)
            scene.frame_set(f)
            lo, hi = bounds(objs)
            camera(scene, Vector((0, 0, 0.4 * height)), (0.8, -1.0, 0.35), dist, lens=50)
            path = "%s_%s%d.png" % (prefix, clip, i)
            render(scene, path, 320, 320)
            shots.append(path)
        sheet(shots, n, "%s_%s.png" % (prefix, clip))


# Fixed views for strips of blows: every frame from the same place, so that the eye
# follows the motion. "game": the game camera, 5 m behind the hero, 20 degrees down.
VIEWS = {"side": ((1.0, -0.15, 0.12), 8.0, 50), "game": ((0.0, 1.0, math.tan(math.radians(20))), 5.0, 32),
         "front": ((0.9, -1.2, 0.45), 8.0, 50), "facing": ((0.0, -1.0, math.tan(math.radians(20))), 6.5, 32)}


SWORD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "resources", "models",
                     "hero_sword.glb")


def sword_for(scene, clip, frame, end):
    """Sword clips show the sword: in the hand, or on the back before the draw takes it
    (SwordOut's first third) and after the holster puts it away (SwordBack's last third)."""
    hand, back = bpy.data.objects.get("Socket.Weapon"), bpy.data.objects.get("Socket.Back")
    if not clip.startswith("Sword") or hand is None or not os.path.exists(SWORD):
        for o in bpy.data.objects:
            if o.name.startswith("PreviewSword"):
                o.hide_render = True
        return
    sword = bpy.data.objects.get("PreviewSword")
    if sword is None:
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.abspath(SWORD))
        sword = [o for o in bpy.data.objects if o not in before and o.type == "MESH"][0]
        sword.name = "PreviewSword"
    sword.hide_render = False
    on_back = (clip == "SwordOut" and frame < 0.4 * end) or (clip == "SwordBack" and frame > 0.6 * end)
    sword.parent = back if on_back else hand
    sword.matrix_parent_inverse.identity()
    sword.location = (0, 0, 0)
    sword.rotation_mode = "QUATERNION"
    sword.rotation_quaternion = (1, 0, 0, 0)
    k = (hand.matrix_world.to_scale().x if hand else 1.0)
    sword.scale = (1, 1, 1) if k < 2 else (3, 3, 3)


def preview_frames(scene, prefix, shots, view=None):
    """Close looks: shots like "Walk:0,8,15" or "rest:0", three quarters from the front
    (framed on each frame), or with `view` ("side", "game", "front") from one fixed place
    scaled to the model's standing height."""
    objs = [o for o in scene.objects if o.type == "MESH" and not o.name.startswith("Preview")]
    set_clip(None)
    scene.frame_set(0)
    lo0, hi0 = bounds(objs)
    height = max(hi0.z, 0.5)
    paths = []
    for shot in shots:
        clip, frames = shot.split(":")
        set_clip(None if clip == "rest" else clip)
        end = max([int(o.animation_data.action.frame_range[1]) for o in bpy.data.objects
                   if o.animation_data and o.animation_data.action] or [1])
        for f in frames.split(","):
            sword_for(scene, clip, int(f), end)
            scene.frame_set(int(f))
            lo, hi = bounds(objs)
            c = (lo + hi) / 2
            if view:
                d, dist, lens = VIEWS[view]
                camera(scene, Vector((0, 0, 0.55 * height)), d, dist * height / 2.2, lens=lens)
            else:
                camera(scene, c, (0.9, -1.2, 0.45), max((hi - lo).length, 1.0) * 1.9, lens=50)
            path = "%s_%s%s.png" % (prefix, clip, f)
            render(scene, path, 560, 420)
            paths.append(path)
    sheet(paths, min(3, len(paths)), prefix + "_frames.png")


def preview_beside(scene, prefix, other, shots):
    """The model beside another (a hero beside the enemy), 2.5 m apart, both at chosen
    frames ("Idle:0+Attack1:13": this model's shot, then the other's), from the game
    camera behind the first (5 m back, 20 degrees down) and from the front."""
    mine = [o for o in scene.objects if not o.name.startswith("Preview")]
    theirs_before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=os.path.abspath(other))
    theirs = [o for o in bpy.data.objects if o not in theirs_before]
    read_rest(other)
    a, b = (shots.split("+") + ["rest:0", "rest:0"])[:2]
    for objs, shot, x in ((mine, a, -0.7), (theirs, b, 0.7)):
        clip, frame = shot.split(":")
        for o in objs:
            ad = o.animation_data
            if ad:
                ad.action = None
                for t in ad.nla_tracks:
                    t.mute = True
                    if t.name == clip and t.strips:
                        ad.action = t.strips[0].action
            elif clip == "rest" and o.name in REST:
                pass
        for o in objs:
            if o.parent is None:
                o.location.x += x
        if clip != "rest":
            scene.frame_set(int(frame))
    for o in theirs:  # the other stands 3 m ahead, facing the first
        if o.parent is None:
            o.location.y -= 3.0
            o.rotation_mode = "QUATERNION"
            o.rotation_quaternion = o.rotation_quaternion @ Vector((0, 0, 1)).to_track_quat("Z", "Y")
    bpy.context.view_layer.update()
    paths = []
    for name, d, dist, lens in (("game", (0.0, 1.0, math.tan(math.radians(20))), 5.0, 32),
                                ("front", (0.7, -1.0, 0.3), 9.0, 40)):
        camera(scene, Vector((0, -1.5, 1.1)), d, dist + 1.5, lens=lens)
        path = "%s_beside_%s.png" % (prefix, name)
        render(scene, path, 800, 560)
        paths.append(path)
    sheet(paths, 2, prefix + "_beside.png")


def main():
    glb, prefix, mode, only, view = args()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30  # before the import: it places the keys at the scene's frame rate
    bpy.ops.import_scene.gltf(filepath=os.path.abspath(glb))
    read_rest(glb)
    setup_world(scene)
    os.makedirs(os.path.dirname(os.path.abspath(prefix)), exist_ok=True)
    if mode == "kit":
        preview_kit(scene, prefix)
    elif mode == "beside":
        preview_beside(scene, prefix, only, view or "rest:0+rest:0")
    elif mode == "frames":
        preview_frames(scene, prefix, only.split("+"), view)
    else:
        preview_character(scene, prefix, only)


main()
