#!/usr/bin/env python3
"""Writes the shooting enemies: their templates, their bullet, its pool, the spawn effect of
the enemy areas' second waves, and the shooters' animation graphs.

    tools/scenes/make_shooters.py          # write the files
    tools/scenes/make_shooters.py --check  # exit 1 when a committed file is stale

Templates (data/templates/): EnemyRifle.json and EnemyGunner.json (a ShootingBehaviour on
models/enemy_rifle and models/enemy_gunner, patrolling, seeing and shooting the hero with
pooled bullets from the model's muzzles Muzzle.A and Muzzle.B), Bullet.json (a tracer slug
on layer 11 "Bullet" with its hit effect), BulletPool.json (the pool "VBullet", once per
scene with shooters) and SpawnFx.json (the ring that announces a spawned enemy).

Graphs (data/resources/anim/enemy_shooter/): rifle.json and gunner.json on the models' clips
(the attack states play "#Shoot" and "#Shoot2"; until a model's clips carry their shot
events, the states' FallbackShots hook fires the shots), and shooter.json on the JSON clips
shoot.json and shoot2.json beside it (their events fire the shots), for scenes and tests
without the models.

The muzzles' paths are read from the model files when they are there (the node path of
Muzzle.A and Muzzle.B below the model's top node); without a model file the rig's weapon
socket is assumed, and the generator says so.
"""
import json
import struct
import sys
from pathlib import Path

import citylib
import make_gameplay as gp

ROOT = Path(__file__).resolve().parents[2]
TEMPLATES = ROOT / "data" / "templates"
ANIM = ROOT / "data" / "resources" / "anim" / "enemy_shooter"
MODELS = ROOT / "data" / "resources" / "models"

comp = gp.comp
PLAYER_LAYER = gp.PLAYER_LAYER
ENEMY_LAYER = gp.ENEMY_LAYER
BULLET_LAYER = 11
POOL = "VBullet"

# The bullet: light, so that a strike hardly shoves the hero, and quick but not so quick
# that it passes through a body between two physics steps (25 m/s: 0.5 m a step, against
# a hero's capsule 0.8 m across plus the slug's own 0.24 m).
BULLET_MASS = 0.05
BULLET_SPEED = 25.0
BULLET_RADIUS = 0.12

# The shots of the attack clips, seconds from the clip's start (the models' own clip events
# come at the same times; the JSON clips carry them as events).
SHOOT_SHOTS = [(0.2, "InstantiateBullet"), (0.5, "InstantiateBullet")]
SHOOT2_SHOTS = [(0.15, "InstantiateBullet"), (0.35, "InstantiateBullet1"), (0.55, "InstantiateBullet"),
                (0.75, "InstantiateBullet1")]

SHOOTERS = [
    {"root": "EnemyRifle", "top": "Rifleman", "model": "enemy_rifle", "graph": "rifle", "height": 1.9, "radius": 0.4,
     "health": 80, "speed": 2.2, "range": 22, "attack_range": 16, "attack_delay": 3, "damage": 6,
     "accuracy": 0.85, "accuracy_range": 4, "sound": "sfx/rifle_shot",
     "summary": "the rifleman: lean, a long rifle in both hands, aimed single shots"},
    {"root": "EnemyGunner", "top": "Gunner", "model": "enemy_gunner", "graph": "gunner", "height": 2.3, "radius": 0.55,
     "health": 140, "speed": 1.6, "range": 18, "attack_range": 12, "attack_delay": 4, "damage": 5,
     "accuracy": 0.75, "accuracy_range": 4, "sound": "sfx/heavy_shot",
     "summary": "the gunner: bulky, a twin-barrel heavy gun, bursts from both barrels"},
]
# Where the muzzles are taken to be when the model file is not there yet.
ASSUMED_GUN = "Hips/Spine/Chest/UpperArm.R/ForeArm.R/Hand.R/Socket.Weapon/Gun"


def glb_nodes(path):
    """The node list and the scene's top nodes of a .glb file (its JSON chunk)."""
    data = path.read_bytes()
    magic, _version, _length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise ValueError(f"{path} is not a glTF binary")
    chunk_length, chunk_type = struct.unpack_from("<II", data, 12)
    if chunk_type != 0x4E4F534A:  # "JSON"
        raise ValueError(f"{path}: the first chunk is not JSON")
    doc = json.loads(data[20:20 + chunk_length])
    scene = doc.get("scenes", [{}])[doc.get("scene", 0)]
    return doc.get("nodes", []), scene.get("nodes", [])


def node_path(model, top, name):
    """The path of node `name` below the model's top node `top`; None without the file."""
    path = MODELS / f"{model}.glb"
    if not path.exists():
        return None
    nodes, tops = glb_nodes(path)

    def walk(i, trail):
        n = nodes[i]
        here = trail + [n.get("name", "")]
        if n.get("name") == name:
            return here
        for c in n.get("children", []):
            found = walk(c, here)
            if found:
                return found
        return None

    for t in tops:
        if nodes[t].get("name") == top:
            found = walk(t, [])
            if found:
                return "/".join(found[1:])
    raise ValueError(f"{path}: no node {name!r} below the top node {top!r}")


def muzzles(s, notes):
    paths = [node_path(s["model"], s["top"], m) for m in ("Muzzle.A", "Muzzle.B")]
    if None in paths:
        notes.append(f"models/{s['model']}.glb is not there: the muzzles are assumed at {ASSUMED_GUN}/Muzzle.A and .B")
        return [f"{ASSUMED_GUN}/Muzzle.A", f"{ASSUMED_GUN}/Muzzle.B"]
    return paths


# ---- The graphs ---------------------------------------------------------------------------


def attack_transitions(cross):
    """From a state into the attack chosen by AttackNumber while AttackEnter is set."""
    out = []
    for n in (1, 2):
        t = {"to": f"Attack{n}", "when": [["AttackEnter"], ["AttackNumber", "==", n]], "duration": 0.0 if cross else 0.1}
        if cross:
            t["exitTime"] = 1.0
        out.append(t)
    return out


def graph(comment, clips, fallback):
    """The shooters' graph: idle, walk, two attack states (the shots of "Shoot" and
    "Shoot2"), hit and death. `clips`: state name -> clip path; `fallback`: the attack states
    carry FallbackShots for clips that may not have their events yet."""
    def attack(n, slot, shots):
        s = {"name": f"Attack{n}", "clip": clips[f"Attack{n}"],
             "transitions": [{"to": "Idle", "when": [["AttackExit"]], "exitTime": 1.0, "duration": 0.1}]
                            + attack_transitions(True)
                            + [{"to": "Idle", "when": [["AttackNumber", "==", 0]], "exitTime": 1.0, "duration": 0.1}]}
        if fallback:
            s["hooks"] = [{"type": "FallbackShots", "fields": {
                "slot": slot, "shots": [{"time": t, "op": op} for t, op in shots]}}]
        return s

    return {
        "comment": comment,
        "parameters": {"AttackEnter": "bool", "AttackExit": {"type": "bool", "default": True},
                       "AttackNumber": "int", "Dead": "trigger"},
        "layers": [{
            "name": "Base", "default": "Idle",
            "states": [
                {"name": "Idle", "clip": clips["Idle"], "transitions": attack_transitions(False)},
                {"name": "Walk", "clip": clips["Walk"], "transitions": attack_transitions(False)},
                attack(1, "Shoot", SHOOT_SHOTS),
                attack(2, "Shoot2", SHOOT2_SHOTS),
                {"name": "Hit", "clip": clips["Hit"], "transitions": [{"to": "Walk", "exitTime": 1.0, "duration": 0.1}]},
                {"name": "Dead", "clip": clips["Dead"]},
            ],
            "anyState": [{"to": "Dead", "when": [["Dead"]], "duration": 0.1}],
        }],
    }


def model_graph(s):
    m = f"models/{s['model']}"
    clips = {"Idle": f"{m}#Idle", "Walk": f"{m}#Walk", "Attack1": f"{m}#Shoot", "Attack2": f"{m}#Shoot2",
             "Hit": f"{m}#Hit", "Dead": f"{m}#Dead"}
    return graph(f"The shooting enemy on {m}, made by tools/scenes/make_shooters.py: {s['summary']}. "
                 "Attack1 plays Shoot, Attack2 Shoot2, chosen by AttackNumber while AttackEnter is set; "
                 "FallbackShots fires the shots while the model's clips carry no events.", clips, True)


def keys(*pairs):
    return [[t, x, y, z] for t, x, y, z in pairs]


def shoot_clip(name, duration, shots):
    """A JSON clip of the old enemy rig: both arms up holding the gun, a kick back at each shot."""
    arm = [(0, -80, 0, 0)]
    for t, _op in shots:
        arm += [(round(t, 3), -80, 0, 0), (round(t + 0.06, 3), -92, 0, 0), (round(t + 0.15, 3), -80, 0, 0)]
    arm.append((duration, -80, 0, 0))
    return {
        "name": name, "duration": duration, "loop": False,
        "joints": {
            "Hips/Spine/Chest/RightArm": {"rotation": keys(*arm)},
            "Hips/Spine/Chest/LeftArm": {"rotation": keys((0, -70, 20, 0), (duration, -70, 20, 0))},
            "Hips/Spine/Chest/RightArm/RightForearm": {"rotation": keys((0, -10, 0, 0), (duration, -10, 0, 0))},
        },
        "events": [{"time": t, "op": op} for t, op in shots],
    }


def json_graph():
    clips = {"Idle": "anim/enemy/idle", "Walk": "anim/enemy/walk", "Attack1": "anim/enemy_shooter/shoot",
             "Attack2": "anim/enemy_shooter/shoot2", "Hit": "anim/enemy/hit", "Dead": "anim/enemy/dead"}
    return graph("The shooting enemy on the old enemy rig's JSON clips, made by tools/scenes/make_shooters.py: "
                 "the attack clips fire their shots as events (scenes and tests without the shooters' models).",
                 clips, False)


# ---- The templates ------------------------------------------------------------------------


def shooter_template(s, notes):
    root = s["root"]
    muzzle_a, muzzle_b = muzzles(s, notes)
    m = f"models/{s['model']}"
    h = s["height"]
    attacks = [{"ClipName": "Attack1", "Type": "RightHand", "Clip": f"{m}#Shoot", "Damage": 0},
               {"ClipName": "Attack2", "Type": "RightHand", "Clip": f"{m}#Shoot2", "Damage": 0}]
    shooter = {
        "name": root, "model": m, "layer": ENEMY_LAYER,
        "components": [
            # The agent walks the body; the walk plays on the spot.
            comp("Animator", controller=f"anim/enemy_shooter/{s['graph']}", applyRootMotion=False),
            comp("NavAgent", speed=s["speed"], acceleration=8, angularSpeed=300, radius=s["radius"] + 0.05,
                 height=h, stoppingDistance=0.2),
            comp("CircuitFollower", lookAhead=3),
            comp("FieldOfView", viewAngle=140, targetMask=[PLAYER_LAYER], obstacleMask=[0]),
            # Before the ShootingBehaviour, so that the killing blow still reacts.
            comp("HitReaction", flashColor=[1, 0.97, 0.92, 1], flashTime=0.08, knockBack=0.4, knockBackTime=0.12,
                 wallMask=[0], hitSound="sfx/enemy_hit", hitStopScale=0.05, hitStopTime=0.05),
            comp("AudioSource", playOnStart=False, volume=0.9),
            comp("ShootingBehaviour", UpdateDelay=0.4, Speed=s["speed"], EnemyLayer=PLAYER_LAYER,
                 DetectionRange=s["range"], AttackRange=s["attack_range"], AttackDelay=s["attack_delay"],
                 Health=s["health"], FG=f"{root}/HealthBar/Frame/FG", DelayTime=3,
                 BaseAttackAnimationOverrideController=attacks,
                 EventDead=[{"target": f"{root}/DeadSound", "component": "AudioSource", "op": "Play"}],
                 LookObject=f"{root}/{muzzle_a}", LookObject1=f"{root}/{muzzle_b}", Bullet="Bullet",
                 BulletForce=round(BULLET_MASS * BULLET_SPEED, 4), ShootDamage=s["damage"], accuracy=s["accuracy"],
                 AccuracyRange=s["accuracy_range"], Source=root, Clip=s["sound"]),
            comp("MinimapMarker", color=[1, 0.25, 0.2, 1], size=9),
            comp("PhysicsBody", isKinematic=True),
            comp("CapsuleShape", height=h, radius=s["radius"], center=[0, h / 2, 0]),
        ],
        "children": [
            # The bar over the head: the behaviour fills FG and hides the bar (FG's
            # grandparent) at death.
            {"name": "HealthBar", "position": [0, round(h + 0.35, 3), 0], "components": [gp.rect((0, 0), (1.0, 0.12))],
             "children": [
                 {"name": "Frame", "components": [gp.fill(), comp("Image", color=[0.08, 0.08, 0.1, 0.85],
                                                                   raycastTarget=False)],
                  "children": [{"name": "FG", "components": [
                      gp.fill(), comp("Image", color=[0.85, 0.16, 0.12, 1], type="Filled", fillMethod="Horizontal",
                                      fillOrigin=0, fillAmount=1, raycastTarget=False)]}]}]},
            {"name": "DeadSound", "position": [0, 1.0, 0],
             "components": [comp("AudioSource", clip="sfx/enemy_dead", playOnStart=False, volume=1.0)]},
        ]}
    return {"format": "titanshift-scene", "version": 1,
            "comment": (f"A shooting enemy, made by tools/scenes/make_shooters.py: {s['summary']}. It patrols the "
                        "circuit an enemy area gives it, shoots the hero it sees with bullets of the pool \"VBullet\" "
                        "(the scene places BulletPool once), and shows on the minimap."),
            "objects": [shooter]}


def bullet_template():
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("A shooting enemy's bullet, made by tools/scenes/make_shooters.py: a tracer slug on layer 11 "
                        "(it meets neither other bullets nor enemies), flying straight; a strike on the hero shows "
                        "its hit effect until the bullet goes back to the pool."),
            "objects": [{
                "name": "Bullet", "model": "models/bullet", "layer": BULLET_LAYER,
                "components": [
                    comp("PhysicsBody", mass=BULLET_MASS, drag=0, angularDrag=0, useGravity=False),
                    comp("SphereShape", radius=BULLET_RADIUS),
                    comp("BulletAttribute", DestroyTime=2, HitEffect="Bullet/HitEffect"),
                ],
                "children": [{"name": "HitEffect", "active": False, "layer": BULLET_LAYER, "components": [
                    comp("ParticleEffect", playOnAwake=False, looping=False, duration=0.05, emissionRate=0, burst=12,
                         lifetime=0.35, speed=3, spread=70, size=0.3, gravity=0.3, maxParticles=24,
                         startColor=[1, 0.9, 0.55, 1], endColor=[1, 0.4, 0.1, 0], texture="fx/bullet_hit"),
                    comp("AudioSource", clip="sfx/bullet_hit", playOnStart=True, volume=0.8)]}],
            }]}


def pool_template():
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The shooting enemies' bullet pool \"VBullet\", made by tools/scenes/make_shooters.py: place it "
                        "once in every scene that has shooters."),
            "objects": [{"name": "BulletPool", "components": [
                comp("SpawnPool", poolName=POOL, preloadTemplates=["Bullet"], preload=12)]}]}


def spawn_fx_template():
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The ring that announces an enemy of an area's second wave, made by tools/scenes/make_shooters.py; "
                        "the area spawns it pointing up and it removes itself."),
            "objects": [{"name": "SpawnFx", "components": [
                comp("ParticleEffect", playOnAwake=True, looping=False, duration=0.4, emissionRate=40, burst=24,
                     lifetime=0.7, speed=2.5, spread=80, size=0.6, gravity=-0.2, maxParticles=80,
                     startColor=[0.55, 0.85, 1, 1], endColor=[0.2, 0.4, 1, 0], texture="fx/spawn_ring"),
                comp("AudioSource", clip="sfx/enemy_spawn", playOnStart=True, volume=0.9),
                comp("DestroyItself", time=2)]}]}


def dump(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def main():
    notes = []
    files = [(TEMPLATES / f"{s['root']}.json", dump(shooter_template(s, notes))) for s in SHOOTERS]
    files += [(TEMPLATES / "Bullet.json", dump(bullet_template())),
              (TEMPLATES / "BulletPool.json", dump(pool_template())),
              (TEMPLATES / "SpawnFx.json", dump(spawn_fx_template()))]
    files += [(ANIM / f"{s['graph']}.json", dump(model_graph(s))) for s in SHOOTERS]
    files += [(ANIM / "shooter.json", dump(json_graph())),
              (ANIM / "shoot.json", dump(shoot_clip("Shoot", 0.8, SHOOT_SHOTS))),
              (ANIM / "shoot2.json", dump(shoot_clip("Shoot2", 1.0, SHOOT2_SHOTS)))]
    ANIM.mkdir(parents=True, exist_ok=True)
    for note in notes:
        print(f"make_shooters.py: {note}", file=sys.stderr)
    status = 0
    for path, text in files:
        status |= citylib.check_or_write(path, text, "tools/scenes/make_shooters.py")
    return status


if __name__ == "__main__":
    sys.exit(main())
