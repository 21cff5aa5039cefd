#!/usr/bin/env python3
"""Writes the tornado templates, data/templates/Tornado.json and ThrowableTornado.json, and
the tornado figure's scene, data/scenes/TornadoBench.json.

Tornado: the whirlwind a player steers with the movement stick. Its trigger column (8 m
tall) is what a caught enemy or prop must touch to start spinning; its reach (20 m) is where
it catches them. Enemies are on layer 9, loose props on layer 8.

ThrowableTornado: the small one a hero throws (`PlayerController.throwableTornado`): it
grows from a fifth to full size in a second, slides along the hero's forward on a
gravity-free body (the thrower's 100 N·s push on 10 kg is 10 m/s), damages the enemies it
passes through and knocks props tagged "Props" away.

Both are columns of particles a player reads at a glance: a dense swirling core, a wider
and slower outer veil, and dust kicked up at the foot.

TornadoBench: the steerable tornado left alone in an open square, holding fifty crates and
barrels and ten shooting enemies spread over its reach (bench/run: tornado_50_props_*).

    tools/scenes/make_tornado.py          # write the templates and the bench scene
    tools/scenes/make_tornado.py --check  # exit 1 when a committed file is stale
"""
import math
import sys
from pathlib import Path

import citylib
from make_gameplay import ENEMY_LAYER, bench_arena, comp, dump

ROOT = Path(__file__).resolve().parents[2]
TEMPLATES = ROOT / "data" / "templates"
BENCH = ROOT / "data" / "scenes" / "TornadoBench.json"

PROP_LAYER = 8         # loose props the big tornado picks up
IGNORE_RAYCAST = 2     # the whirlwinds themselves: the heroes' ground and camera rays pass through
UP = [-90, 0, 0]       # an emitter's +Z turned to point up


def column(scale):
    """The particle layers of a whirlwind `scale` times the big one's size (8 m tall)."""
    def layer(name, y, texture, **fields):
        return {"name": name, "position": [0, round(y * scale, 3), 0], "rotation": UP,
                "components": [comp("ParticleEffect", playOnAwake=True, looping=True, texture=texture,
                                    **{k: (round(v * scale, 3) if k in ("speed", "size") else v)
                                       for k, v in fields.items()})]}
    return [
        # The core: narrow, fast and dense; it reaches the top of the volume.
        layer("Core", 0.2, "fx/tornado_swirl", emissionRate=70, lifetime=1.2, speed=6.5, spread=9, size=1.3,
              maxParticles=120, startColor=[0.82, 0.85, 0.9, 0.85], endColor=[0.62, 0.66, 0.72, 0]),
        # The veil: wider and slower, so the column widens toward its top.
        layer("Veil", 0.6, "fx/tornado_swirl", emissionRate=45, lifetime=1.9, speed=4.2, spread=24, size=2.8,
              maxParticles=100, startColor=[0.7, 0.74, 0.8, 0.55], endColor=[0.55, 0.58, 0.64, 0]),
        # Dust at the foot: thrown out sideways and falling back.
        layer("Dust", 0.1, "fx/tornado_dust", emissionRate=36, lifetime=1.1, speed=3.5, spread=85, size=1.4,
              gravity=0.3, maxParticles=50, startColor=[0.62, 0.52, 0.4, 0.8], endColor=[0.5, 0.42, 0.32, 0]),
    ]


def tornado_template():
    root = {
        "name": "Tornado", "layer": IGNORE_RAYCAST,
        "components": [
            # Centred on the object's origin: the catch is a sphere around the origin and the
            # release is measured from this shape's centre, so the two reaches agree (a centre
            # up the column let objects near the edge go and come back every other frame).
            # The lower half lies under the street; what rises up the column is caught already.
            comp("CapsuleShape", height=8, radius=1.6, center=[0, 0, 0], isTrigger=True),
            comp("Tornado", pullInSpeed=0.1, radius=20, LayersToPull=[ENEMY_LAYER, PROP_LAYER]),
            comp("TornadoControl", movementSpeed=4),
            comp("AudioSource", clip="sfx/tornado_loop", loop=True, playOnStart=True, volume=0.8),
        ],
        "children": column(1.0)}
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The steerable tornado, made by tools/scenes/make_tornado.py: it catches enemies (layer 9) "
                        "and loose props (layer 8) within 20 m, pulls them in, spins what touches its column and "
                        "removes it; the movement stick steers it."),
            "objects": [root]}


def throwable_template():
    root = {
        "name": "ThrowableTornado", "layer": IGNORE_RAYCAST,
        "components": [
            # Only a trigger rides on the body: nothing stops it, gravity does not sink it.
            comp("PhysicsBody", mass=10, useGravity=False, drag=0.2, freezeRotationX=True, freezeRotationY=True,
                 freezeRotationZ=True),
            comp("CapsuleShape", height=2.4, radius=0.7, center=[0, 1.2, 0], isTrigger=True),
            comp("ThrowableTornado", force=10, damageAmt=50),
            comp("AudioSource", clip="sfx/tornado_throw", playOnStart=True, volume=0.9),
        ],
        "children": column(0.3)}
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The thrown tornado, made by tools/scenes/make_tornado.py: PlayerController.ThrowTornado "
                        "spawns it and pushes its body; it grows in a second, damages enemies (layer 9) and knocks "
                        "props tagged \"Props\" that have a mesh collider."),
            "objects": [root]}


# The bench's props: crates and barrels of the city kit, with their box and their mass (kg).
BENCH_PROPS = [("Kit.Crate", (1, 1, 1), 2.0), ("Kit.Barrel", (0.7, 1, 0.7), 1.5)]


def tornado_bench(props=50, enemies=10):
    """The tornado figure's scene. Everything starts inside the 20 m reach, so the first frame
    catches it all; the pull is mass x 0.1 m/s (a 2 kg crate 0.2 m/s, an enemy's 1 kg body
    0.1 m/s), and nothing starts closer than 6.5 m to the centre: over the measured 20 s of
    game time no prop or enemy gets to the column (1.6 m wide, half a crate more), so the hold
    list keeps all of them, each pulled a few metres along its own spoke."""
    objects = bench_arena() + [
        {"template": "BulletPool"},
        # The hero watches from outside the reach; no input steers the whirlwind.
        {"template": "HeroRanger", "name": "Ranger", "position": [0, 0, -26],
         "nodes": {"Camera": {"active": True}}},
        {"template": "Tornado", "name": "Tornado", "position": [0, 0, 0]},
    ]
    # Props on five rings, 6.5 m to 17 m out, turned half a step from ring to ring so that no
    # two share a spoke (a pull runs straight to the centre).
    kids = []
    rings = 5
    per_ring = props // rings
    for i in range(props):
        ring, k = divmod(i, per_ring)
        a = 2 * math.pi * (k + 0.5 * (ring % 2)) / per_ring + 0.13 * ring
        r = 6.5 + 2.6 * ring
        piece, size, mass = BENCH_PROPS[i % len(BENCH_PROPS)]
        kids.append({
            "name": f"{piece[4:]} {i + 1}", "model": citylib.PROPS + piece, "tag": "Props", "layer": PROP_LAYER,
            "position": [round(r * math.sin(a), 3), 0, round(r * math.cos(a), 3)],
            "rotation": [0, round(math.degrees(a) * 3 % 360, 1), 0],
            "components": [comp("PhysicsBody", mass=mass), comp("BoxShape", size=list(size), center=[0, 0.5, 0]),
                           comp("TornadoFlyActivator")]})
    # The shooters between the rings, facing the hero's side, riflemen and gunners taking turns.
    shooters = []
    for i in range(enemies):
        a = 2 * math.pi * (i + 0.25) / enemies
        r = 8 + 2.6 * (i % 4)
        template = "EnemyRifle" if i % 2 == 0 else "EnemyGunner"
        shooters.append({"template": template, "name": f"{template[5:]}{i + 1}",
                         "position": [round(r * math.sin(a), 3), 0, round(r * math.cos(a), 3)],
                         "rotation": [0, round(math.degrees(a) + 180, 1), 0],
                         "components": [comp("CircuitFollower", circuit="Patrol"),
                                        comp("FieldOfView", viewAngle=360)]})
    objects += [{"name": "Props", "children": kids}, {"name": "Enemies", "children": shooters}]
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The tornado figure's scene, made by tools/scenes/make_tornado.py: the steerable tornado, "
                        "left alone, holds fifty crates and barrels (layer 8, tagged \"Props\") and ten shooting "
                        "enemies within its reach while the Ranger, with health to spare, looks on "
                        "(bench/run: tornado_50_props_*)."),
            "objects": objects}


def main():
    status = 0
    for name, doc in (("Tornado", tornado_template()), ("ThrowableTornado", throwable_template())):
        status |= citylib.check_or_write(TEMPLATES / f"{name}.json", dump(doc), "tools/scenes/make_tornado.py")
    status |= citylib.check_or_write(BENCH, dump(tornado_bench()), "tools/scenes/make_tornado.py")
    return status


if __name__ == "__main__":
    sys.exit(main())
