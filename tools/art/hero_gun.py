"""The heroes' gun: a chunky blaster in white and gunmetal with a cyan glow (the heroes'
side; the enemies' guns glow red), about 0.5 m long.

    blender -b -P tools/art/hero_gun.py

Top node `HeroGun`, its origin where the hand grips it, the barrel along its +Z (the
file's forward). Children, in this order: `Grip` (the blaster's mesh, its origin at the
grip too) and `Muzzle` (an empty at the barrel's tip whose +Z is the aim: the game fires
along its second child's forward). No clips.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import shooter  # noqa: E402
from artlib import Builder, _m, node  # noqa: E402
from shooter import rod  # noqa: E402

WHITE, TRIM, METAL, GLOW = "Gun.White", "Gun.Trim", "Gun.Metal", "Gun.Glow"
artlib.PALETTE.update({
    WHITE: _m("#eef0f2", 0.4, 0.1),
    TRIM: _m("#24272d", 0.5, 0.5),
    METAL: _m("#8a9199", 0.3, 0.85),
    GLOW: _m("#5ff4ff", 0.3, 0.0, "#5ff4ff", 6.0),
})
MUZZLE_Y = -0.4   # Blender -Y is the file's +Z

artlib.reset()
top = node("HeroGun")
b = Builder()
# The grip at the origin (tipped back a little), the body above and ahead of it.
b.box((0.05, 0.07, 0.14), (0, 0.01, -0.02), TRIM, rot=(-14, 0, 0), bevel=0.012)           # grip
b.box((0.08, 0.3, 0.1), (0, -0.07, 0.09), WHITE, bevel=0.02)                              # body
b.box((0.085, 0.12, 0.05), (0, 0.02, 0.155), TRIM, bevel=0.012)                            # top rail
b.box((0.09, 0.06, 0.06), (0, 0.1, 0.09), TRIM, bevel=0.012)                               # back cap
b.box((0.03, 0.02, 0.06), (0, -0.07, 0.02), TRIM, bevel=0.006)                             # trigger guard
b.box((0.006, 0.2, 0.02), (0.043, -0.08, 0.1), GLOW, bevel=0.0)                            # glow strips
b.box((0.006, 0.2, 0.02), (-0.043, -0.08, 0.1), GLOW, bevel=0.0)
b.cyl(0.035, 0.06, (0, 0.05, 0.16), GLOW, rot=(0, 90, 0), verts=8, bevel=0.0)              # power cell
rod(b, (0, -0.2, 0.09), (0, -0.36, 0.09), 0.028, METAL, verts=10)                          # barrel
rod(b, (0, -0.34, 0.09), (0, -0.4, 0.09), 0.04, TRIM, verts=10)                            # emitter
b.cyl(0.03, 0.01, (0, -0.402, 0.09), GLOW, rot=(90, 0, 0), verts=10, bevel=0.0)            # emitter glow
b.finish("Grip", top)
m = node("Muzzle", top, (0, MUZZLE_Y - 0.01, 0.09))
m.rotation_mode = "QUATERNION"
artlib.export("hero_gun")
