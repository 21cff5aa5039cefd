"""The big cat: a low-poly tiger, tiger orange with black stripes and a cream belly.

    blender -b -P tools/art/cat.py

The body, its rig and its clips are catbody.py's (shared with the sabre's panther):
one skinned mesh `CatMesh` on the armature `Cat`; clips Idle (2 s), Walk (1 s), Run
(0.6 s), all looping, in place.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catbody  # noqa: E402

catbody.make("Cat", "Cat", "cat")
