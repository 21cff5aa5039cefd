"""The bullet: a glowing tracer slug, 0.3 m long along +Z (the file's forward), its
origin at the slug's middle. Hot yellow-white at the nose fading through orange into a
thin red tail, all emissive, so it reads as a streak in flight, in shade and at night.

    blender -b -P tools/art/bullet.py

One mesh node `Bullet`, no clips. The shooting enemies fire it from their muzzles.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
from artlib import Builder, _m  # noqa: E402

CORE, HOT, TAIL = "Bullet.Core", "Bullet.Hot", "Bullet.Tail"
artlib.PALETTE.update({
    CORE: _m("#fff6c8", 0.3, 0.0, "#fff2b0", 9.0),
    HOT: _m("#ffae2a", 0.3, 0.0, "#ff9a1a", 7.0),
    TAIL: _m("#ff4020", 0.3, 0.0, "#ff3010", 5.0),
})

artlib.reset()
b = Builder()
# Blender axes: the file's +Z forward is Blender's -Y. Nose at y = -0.15, tail end at +0.15.
b.cyl(0.03, 0.06, (0, -0.12, 0), CORE, rot=(90, 0, 0), verts=8, bevel=0.0, radius2=0.012)   # nose (toward -Y)
b.cyl(0.035, 0.1, (0, -0.04, 0), CORE, rot=(90, 0, 0), verts=8, bevel=0.006)                # slug
b.cyl(0.04, 0.04, (0, -0.06, 0), HOT, rot=(90, 0, 0), verts=8, bevel=0.006)                 # glowing band
b.cyl(0.03, 0.14, (0, 0.08, 0), TAIL, rot=(-90, 0, 0), verts=8, bevel=0.0, radius2=0.004)  # tail (toward +Y)
b.finish("Bullet")
artlib.export("bullet")
