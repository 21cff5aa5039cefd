"""Renders the shooting enemies in each body look an enemy area can give them: for every
model, one copy per data/resources/textures/enemy_body_<k>.png, side by side (Eevee,
headless), from the front at three quarters. Previews go to /tmp; they are not committed.

    blender -b -P tools/art/preview_looks.py -- /tmp/looks.png [MODEL.glb ...]
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

if "bool" not in vars(np):
    np.bool = bool  # Blender 3.4's importer still uses the alias numpy 1.24 dropped

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.normpath(os.path.join(HERE, "..", "..", "data", "resources"))
LOOKS = ("urban", "desert", "night", "hazard")


def main():
    a = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    out = a[0] if a else "/tmp/looks.png"
    models = a[1:] or [os.path.join(RES, "models", m + ".glb") for m in ("enemy_rifle", "enemy_gunner")]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    images = {k: bpy.data.images.load(os.path.join(RES, "textures", "enemy_body_%s.png" % k)) for k in LOOKS}
    for row, path in enumerate(models):
        for col, k in enumerate(LOOKS):
            before = set(bpy.data.objects)
            bpy.ops.import_scene.gltf(filepath=os.path.abspath(path))
            new = [o for o in bpy.data.objects if o not in before]
            for o in new:
                if o.parent is None:
                    o.location = (col * 2.4 - 3.6, row * 3.0, 0)
                if o.type == "MESH":
                    for i, m in enumerate(o.data.materials):
                        if m and "body" in m.name:
                            m = m.copy()
                            for nd in m.node_tree.nodes:
                                if nd.type == "TEX_IMAGE":
                                    nd.image = images[k]
                            o.data.materials[i] = m
    scene.render.engine = "BLENDER_EEVEE"
    scene.eevee.taa_render_samples = 16
    scene.eevee.use_bloom = True
    scene.eevee.bloom_intensity = 0.04
    scene.view_settings.look = "Medium High Contrast"
    world = bpy.data.worlds.new("W")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.42, 0.55, 0.75, 1.0)
    scene.world = world
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 4.0
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(35))
    scene.collection.objects.link(sun)
    ground = bpy.data.meshes.new("G")
    ground.from_pydata([(-50, -50, 0), (50, -50, 0), (50, 50, 0), (-50, 50, 0)], [], [(0, 1, 2, 3)])
    gm = bpy.data.materials.new("GM")
    gm.use_nodes = True
    gm.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.09, 0.09, 0.1, 1)  # asphalt
    ground.materials.append(gm)
    scene.collection.objects.link(bpy.data.objects.new("G", ground))
    cam = bpy.data.objects.new("Cam", bpy.data.cameras.new("Cam"))
    cam.data.lens = 40
    scene.collection.objects.link(cam)
    target = Vector((0.0, 1.5 * (len(models) - 1), 1.1))
    d = Vector((0.25, -1.0, 0.35)).normalized()
    cam.location = target + d * (6.5 + 3.0 * len(models))
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    scene.render.resolution_x, scene.render.resolution_y = 1600, 900
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)
    print("preview:", out)


main()
