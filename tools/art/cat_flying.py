"""The flying cat: the big cat of catbody.py (tiger orange, black stripes, cream belly)
curled in mid-air, as a rigid mesh for things the tornado throws about.

    blender -b -P tools/art/cat_flying.py

The cat's own mesh is posed on its rig (the back rolled into a C, head thrown up, the legs
splayed and bent like a cat that lost its footing, tail curled up over the rump), then frozen into one unskinned mesh node
`CatFlying` whose origin is the middle of the body (it tumbles about it). No clips.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import bpy  # noqa: E402
import catbody  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

CURL = {
    "Spine1": (26, 0, 0), "Spine2": (30, 0, 0), "Neck": (-30, 0, 0), "Head": (-8, 0, 14),
    "Tail1": (54, 0, 30), "Tail2": (48, 0, 35), "Tail3": (40, 0, 40),
    "FrontLeg.L": (-36, -46, 0), "FrontPaw.L": (-46, 0, 0), "FrontLeg.R": (-22, 50, 0), "FrontPaw.R": (-56, 0, 0),
    "HindLeg.L": (-16, -48, 0), "HindPaw.L": (56, 0, 0), "HindLeg.R": (-30, 44, 0), "HindPaw.R": (46, 0, 0),
}

artlib.reset()
rig = catbody.build_rig("CatRig")
mesh, tags = catbody.build_mesh()
mesh.parent = rig
catbody.weights(mesh, tags)
mod = mesh.modifiers.new("Armature", "ARMATURE")
mod.object = rig
catbody.pose(rig, CURL, {})
bpy.context.view_layer.update()
frozen = bpy.data.meshes.new_from_object(mesh.evaluated_get(bpy.context.evaluated_depsgraph_get()))
for o in list(bpy.data.objects):
    bpy.data.objects.remove(o)
lo = Vector([min(v.co[i] for v in frozen.vertices) for i in range(3)])
hi = Vector([max(v.co[i] for v in frozen.vertices) for i in range(3)])
frozen.transform(Matrix.Translation(-(lo + hi) / 2))
for p in frozen.polygons:
    p.use_smooth = False
frozen.name = "CatFlying"
obj = bpy.data.objects.new("CatFlying", frozen)
bpy.context.scene.collection.objects.link(obj)
for a in list(bpy.data.actions):
    bpy.data.actions.remove(a)
artlib.export("cat_flying")
