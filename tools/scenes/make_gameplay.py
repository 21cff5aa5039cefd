#!/usr/bin/env python3
"""Writes data/scenes/GamePlay.json and the hero templates data/templates/Hero*.json.

The gameplay scene: six districts of the city kit, one per level, the level controller, the
hero roster (four heroes, each a robot body, its camera, a transformed body with its own
camera and a change object; and the giant), and the HUD: health bar, on-screen controls of
every form, the shared special, transform, swap and giant buttons with their desktop keys,
and the level controller's panels.

    tools/scenes/make_gameplay.py          # write the scene and the templates
    tools/scenes/make_gameplay.py --check  # exit 1 when a committed file is stale

It also writes the brawler enemy's template data/templates/EnemyBrawler.json, the street
shooters of levels 3 and 5 data/templates/StreetRifle.json and StreetGunner.json, and the scene of the combat
figure, data/scenes/CombatBench.json.
"""
import json
import random
import struct
import sys
from pathlib import Path

import citylib

ROOT = Path(__file__).resolve().parents[2]
SCENE = ROOT / "data" / "scenes" / "GamePlay.json"
TEMPLATES = ROOT / "data" / "templates"

PLAYER_LAYER = 10
GROUND_LAYERS = [0]  # what the robots stand on: the street, the ground box and the buildings

# ---- The heroes -------------------------------------------------------------------------

# Roster order. `drive`: the transformed body's tuning (None: the cat on the animal
# controller). Heights in metres; colours of the HUD's attack button; `recharge`: seconds
# before the special can be used again.
HEROES = [
    {"name": "Ranger", "key": "ranger", "height": 2.2, "radius": 0.4, "special": True, "recharge": 6,
     "attack": "ui/icon_attack_ranger", "colour": [0.86, 0.2, 0.2, 1],
     # A light sports car: quick off the line, sharp steering, top speed 38 m/s.
     "drive": {"mass": 1100, "box": [1.8, 0.55, 4.2], "cabin": [1.5, 0.45, 2.0], "wheelBase": 2.6, "track": 1.6,
               "wheelRadius": 0.34, "suspensionLength": 0.32, "damperRatio": 0.45, "engineForce": 10500,
               "brakeForce": 15000, "maxSpeed": 38, "maxSteerAngle": 34, "steerSpeed": 5, "grip": 0.95,
               "friction": 1.35}},
    {"name": "Bulwark", "key": "bulwark", "height": 2.5, "radius": 0.55, "special": True, "recharge": 8,
     "attack": "ui/icon_attack_bulwark", "colour": [0.2, 0.42, 0.75, 1],
     # A cab-over truck, four times the car's mass: slow to pull away, wide turns, 22 m/s.
     "drive": {"mass": 4200, "box": [2.4, 1.0, 6.0], "cabin": [2.3, 1.2, 1.8], "wheelBase": 4.0, "track": 2.0,
               "wheelRadius": 0.5, "suspensionLength": 0.4, "damperRatio": 0.5, "engineForce": 14000,
               "brakeForce": 40000, "maxSpeed": 22, "maxSteerAngle": 24, "steerSpeed": 1.8, "grip": 0.85,
               "friction": 1.0, "midWheels": True}},
    {"name": "Sabre", "key": "sabre", "height": 2.3, "radius": 0.4, "special": True, "recharge": 5,
     "attack": "ui/icon_attack_sabre", "colour": [0.52, 0.25, 0.8, 1], "drive": None},
    {"name": "Volt", "key": "volt", "height": 2.1, "radius": 0.45, "special": False, "recharge": 6,
     "attack": "ui/icon_attack_volt", "colour": [0.92, 0.72, 0.1, 1],
     # An off-road buggy: big wheels on long, soft springs that bounce; 30 m/s.
     "drive": {"mass": 900, "box": [1.7, 0.5, 3.4], "cabin": [1.4, 0.8, 1.6], "wheelBase": 2.4, "track": 1.8,
               "wheelRadius": 0.46, "suspensionLength": 0.6, "springStiffness": 16000, "damperRatio": 0.16,
               "engineForce": 8200, "brakeForce": 12000, "maxSpeed": 30, "maxSteerAngle": 32, "steerSpeed": 4,
               "grip": 0.9, "friction": 1.25}},
]
# The blows of each body: damage of the fists' two blows and the heavy one (a kick), the
# sword's three, and the three specials (which hit box deals each).
COMBAT = {
    "ranger": {"melee": [20, 25, 40], "sword": [30, 35, 50], "specials": [("RightHand", 45), ("RightKick", 55), ("LeftHand", 60)]},
    "bulwark": {"melee": [30, 35, 55], "sword": [35, 40, 60], "specials": [("RightHand", 60), ("LeftHand", 65), ("RightKick", 80)]},
    "sabre": {"melee": [18, 22, 35], "sword": [28, 32, 45], "specials": [("LeftHand", 40), ("RightHand", 45), ("LeftKick", 55)]},
    "volt": {"melee": [25, 30, 45], "sword": [30, 35, 50], "specials": [("RightHand", 50), ("LeftHand", 50), ("RightKick", 60)]},
    "giant": {"melee": [60, 70, 120], "sword": [70, 80, 130], "specials": [("RightHand", 150), ("RightKick", 180), ("LeftHand", 200)]},
}
ENEMY_LAYER = 9
HIT_SOUNDS = {"RightHand": "sfx/hit_punch", "LeftHand": "sfx/hit_punch", "RightKick": "sfx/hit_kick",
              "LeftKick": "sfx/hit_kick", "Sword": "sfx/hit_sword"}
ARM_R = "Hips/Spine/Chest/UpperArm.R/ForeArm.R/Hand.R"
ARM_L = "Hips/Spine/Chest/UpperArm.L/ForeArm.L/Hand.L"
# Where the hit boxes sit on the rig, and their sphere's centre below the joint (metres at
# hero size: the fist and the front of the foot).
HIT_BOXES = [
    ("RightHand", ARM_R, [0, -0.08, 0.02]),
    ("LeftHand", ARM_L, [0, -0.08, 0.02]),
    ("RightKick", "Hips/Thigh.R/Shin.R/Foot.R", [0, -0.04, 0.1]),
    ("LeftKick", "Hips/Thigh.L/Shin.L/Foot.L", [0, -0.04, 0.1]),
]
SOCKET_BACK = "Hips/Spine/Chest/Socket.Back"
SOCKET_HAND = ARM_R + "/Socket.Weapon"

# ---- The gun's aim mode ----
# The gun each hero holds (top node HeroGun, children Grip then Muzzle); None gives a
# placeholder of the same shape made of a box.
HERO_GUN_MODEL = "models/hero_gun"
# The aim HUD's own pictures; False puts the widget sprites in their place, tinted amber.
AIM_ART = True
CROSSHAIR_SPRITE = "ui/crosshair" if AIM_ART else "ui/joystick_ring"
AIM_OFF_SPRITE = "ui/aim_off" if AIM_ART else "ui/disc"
AIM_ON_SPRITE = "ui/aim_on" if AIM_ART else "ui/joystick_ring"
MISSILE_SPRITE = "ui/missile" if AIM_ART else "ui/icon_special"
# The placeholders are white: they take the HUD's amber.
AIM_TINT = [1, 1, 1, 1] if AIM_ART else [0.93, 0.56, 0.13, 1]
SPINE = "Hips/Spine"
UPPER_ARM_R = "Hips/Spine/Chest/UpperArm.R"
UPPER_ARM_L = "Hips/Spine/Chest/UpperArm.L"
# The arms while aiming (local Euler angles, degrees): the right arm straight out ahead with
# the gun, the left one ahead and across towards it. The rig's joints rest at no rotation,
# so -90 about x lifts an arm from hanging to pointing forward.
AIM_ARM_R = [-90, 0, 0]
AIM_ARM_L = [-78, 0, 28]
# What the aim ray sees: the street and the buildings, and the enemies.
AIM_LAYERS = [0, ENEMY_LAYER]

GIANT_HEIGHT = 6.6
GIANT_SCALE = 1 / 3.0  # the change object's size at robot height (the giant model is 6.6 m)


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def hit_fx(sound, size):
    """A hit box's effect: a burst of sparks at the fist and the blow's sound, once per hit."""
    return {"name": "HitFx", "components": [
        comp("ParticleEffect", playOnAwake=False, looping=False, duration=0.05, emissionRate=0, burst=14,
             lifetime=0.3, speed=4 * size, spread=180, size=0.22 * size, gravity=0.4, maxParticles=40,
             startColor=[1, 0.86, 0.45, 1], endColor=[1, 0.35, 0.1, 0], texture="fx/spark"),
        comp("AudioSource", clip=sound, playOnStart=False, volume=0.9)]}


def hit_box(kind, path, size, shape):
    """One hit box: a trigger shape, its HitBoxDamage and its effect."""
    return {"name": f"HitBox.{kind}", "components": [
        shape, comp("HitBoxDamage", Type=kind, Particle=f"{path}/HitBox.{kind}/HitFx")],
        "children": [hit_fx(HIT_SOUNDS[kind], size)]}


def combat_nodes(body_path, size, sword):
    """The `nodes` entries that put the hit boxes on the robot's joints (and the sword on its
    back); `size`: the robot's scale against a hero (the giant 3)."""
    nodes = {}
    for kind, joint, centre in HIT_BOXES:
        shape = comp("SphereShape", radius=round(0.2 * size, 3), center=[round(c * size, 3) for c in centre],
                     isTrigger=True)
        nodes[joint] = {"children": [hit_box(kind, f"{body_path}/{joint}", size, shape)]}
    # The blows' trail (WeaponTrail, shown and hidden by the clips' events): along the blade
    # held in the hand, or round the fist of a robot without a sword.
    trail = {"name": "Trail", "components": [
        comp("WeaponTrail", lifetime=0.22, width=round((0.9 if sword else 0.3) * size, 3),
             startColor=[0.85, 0.95, 1, 0.75] if sword else [1, 0.8, 0.45, 0.75], endColor=[0.4, 0.7, 1, 0])]}
    if sword:
        nodes[SOCKET_HAND] = {"children": [dict(trail, position=[0, 0.65, 0])]}
    else:
        nodes[ARM_R]["children"].append(dict(trail, position=[0, round(-0.08 * size, 3), round(0.02 * size, 3)]))
    if sword:
        blade = comp("BoxShape", size=[0.12, 0.95, 0.22], center=[0, 0.69, 0.01], isTrigger=True)
        nodes[SOCKET_BACK] = {"children": [{"name": "Sword", "model": "models/hero_sword", "children": [
            hit_box("Sword", f"{body_path}/{SOCKET_BACK}/Sword", 1, blade)]}]}
    return nodes


def weapon_trail(body_path, sword):
    """The controller's `Trail`: the trail node combat_nodes() puts on the right hand."""
    return {"Trail": f"{body_path}/{SOCKET_HAND if sword else ARM_R}/Trail"}


def node_offsets(model, names):
    """The rest positions (metres, the engine's axes: x mirrored) of nodes of data/resources/MODEL.glb."""
    data = (ROOT / "data" / "resources" / f"{model}.glb").read_bytes()
    length = struct.unpack_from("<I", data, 12)[0]
    nodes = {n.get("name"): n for n in json.loads(data[20:20 + length])["nodes"]}
    out = []
    for name in names:
        x, y, z = nodes[name].get("translation", [0, 0, 0])
        out.append((-x, y, z))
    return out


def gun_place(model):
    """Where the gun sits on the right upper arm: at the hand's weapon socket of the arm held
    straight, turned like that socket (+z down the arm). Hung on the upper arm rather than the
    hand, so that the walk's swinging forearm does not swing the aim."""
    parts = node_offsets(model, ["ForeArm.R", "Hand.R", "Socket.Weapon"])
    return [round(sum(p[i] for p in parts), 3) for i in range(3)], [90, 0, 0]


def gun(body_path):
    """The gun, off until the aim mode: the bullet stream and the muzzle flash on its muzzle
    (the aim node), whose +z is where the aim ray goes."""
    muzzle_children = [
        {"name": "Bullets", "components": [comp(
            "ParticleEffect", playOnAwake=False, looping=True, emissionRate=5, lifetime=0.25, speed=80, spread=1.5,
            size=0.09, maxParticles=60, startColor=[1, 0.93, 0.6, 1], endColor=[1, 0.55, 0.2, 0.6],
            texture="fx/spark")]},
        {"name": "Flash", "components": [comp(
            "ParticleEffect", playOnAwake=False, looping=True, emissionRate=24, lifetime=0.06, speed=1.5, spread=35,
            size=0.35, maxParticles=12, startColor=[1, 0.85, 0.4, 1], endColor=[1, 0.5, 0.1, 0],
            texture="fx/spark")]},
    ]
    if HERO_GUN_MODEL:
        return {"name": "Gun", "model": HERO_GUN_MODEL, "active": False,
                "nodes": {"Muzzle": {"children": muzzle_children}}}
    # Placeholder: a dark barrel with the muzzle at its front end.
    return {"name": "Gun", "active": False, "children": [
        {"name": "Grip", "position": [0, -0.05, 0.02]},
        {"name": "Muzzle", "position": [0, 0.03, 0.42], "children": muzzle_children},
        {"name": "Barrel", "position": [0, 0.03, 0.16], "scale": [0.09, 0.12, 0.5],
         "components": [comp("MeshFilter", primitive="Box"),
                        comp("MeshRenderer", materials=[{"color": [0.16, 0.17, 0.2, 1]}])]}]}


def aim_fields(body_path):
    """The aim mode's fields of a hero body's controller that lie inside the hero."""
    gun_path = f"{body_path}/{UPPER_ARM_R}/Gun"
    return dict(
        gunMesh=gun_path, bullets=f"{gun_path}/Muzzle/Bullets", muzzle=f"{gun_path}/Muzzle/Flash",
        bulletSpawnPoint=f"{gun_path}/Muzzle", layerMask=AIM_LAYERS, overRideSprite=AIM_ON_SPRITE,
        playerUperBody=f"{body_path}/{SPINE}", playerUperRightArm=f"{body_path}/{UPPER_ARM_R}",
        playerUperLeftArm=f"{body_path}/{UPPER_ARM_L}", uperBodyRotation=[0, 0, 0],
        uperRightArmRotation=AIM_ARM_R, uperLeftArmRotation=AIM_ARM_L, dumyUperRotation=f"{body_path}/AimPitch",
        camTargetObject=[body_path, f"{body_path}/AimAnchor"], camShakeBackSpeed=6,
        Source=body_path, ShootSound="sfx/gun_shot")


def aim_hud_fields():
    """The aim mode's fields of a hero body's controller that name the HUD (set where the
    scene places the hero)."""
    return dict(crossHair="Canvas/Crosshair", touchPannal="Canvas/AimPad", fireModeBtn="Canvas/RobotControls/AimBtn",
                missileButton="Canvas/RobotControls/MissileBtn", TransformBtn="Canvas/Buttons/TransformBtn",
                jumpBtn="Canvas/RobotControls/JumpBtn")


def aim_nodes(height):
    """The aim mode's objects on a hero body: the pitch node and, behind the right shoulder,
    the camera's anchor (far enough out that the raised gun arm does not hide the crosshair)."""
    return [{"name": "AimPitch", "position": [0, round(height * 0.8, 3), 0]},
            {"name": "AimAnchor", "position": [1.3, round(height * 1.0, 3), -3.2]}]


def player_controller(key, model, cam_path, body_path, sword, height=None):
    """The body's combat: its blows and specials on the model's clips, the camera that shakes,
    and (with `height`: a hero, not the giant) the gun's aim mode."""
    c = COMBAT[key]
    blows = []
    for kind, damages, types in (("Melee", c["melee"], ["RightHand", "LeftHand", "RightKick"]),
                                 ("Sword", c["sword"], ["Sword"] * 3 if sword else ["RightHand"] * 3)):
        for suffix, damage, kind_type in zip(("1", "2", "Special"), damages, types):
            blows.append({"ClipName": kind + suffix, "Type": kind_type, "Clip": f"{model}#{kind}{suffix}",
                          "Damage": damage})
    specials = [{"ClipName": f"Special{n}", "Type": t, "Clip": f"{model}#Special{n}", "Damage": d}
                for n, (t, d) in enumerate(c["specials"], 1)]
    fields = dict(Attack="Melee", EnemyLayer=ENEMY_LAYER, maxSpecialState=len(specials),
                  BaseAttackAnimationOverrideController=blows, SpecialAnimationOverrideController=specials,
                  Clip="sfx/swing", mainCam=cam_path)
    # The giant's steps are its own, deeper ones.
    steps = "footstep_giant" if key == "giant" else "footstep"
    fields.update(leftFootStep=f"sfx/{steps}_l", rightFootStep=f"sfx/{steps}_r")
    fields.update(weapon_trail(body_path, sword))
    # A special's clip may throw the small tornado; it appears just ahead of the feet.
    fields.update(throwableTornado="ThrowableTornado", spawnPoint=f"{body_path}/TornadoSpawn")
    if sword:
        fields.update(Sword=f"{body_path}/{SOCKET_BACK}/Sword", SpinePosition=f"{body_path}/{SOCKET_BACK}",
                      HandPosition=f"{body_path}/{SOCKET_HAND}")
    if height:
        fields.update(aim_fields(body_path))
    return comp("PlayerController", **fields)


def robot_body(name, model, anim, height, radius, cam_path, mass=90, key=None, root=None, size=1, sword=True):
    """A robot on its model's root: capsule, body, animator with root motion, locomotion,
    and its combat (controller, hit boxes under the rig, footstep and gun source). The heroes
    (not the giant, `size` 3) also hold the gun of the aim mode."""
    body_path = f"{root}/{name}"
    aims = size == 1
    nodes = combat_nodes(body_path, size, sword)
    if aims:
        held = gun(body_path)
        held["position"], held["rotation"] = gun_place(model)
        nodes.setdefault(UPPER_ARM_R, {}).setdefault("children", []).append(held)
    o = {"name": name, "model": model, "tag": "Player", "layer": PLAYER_LAYER,
         "components": [
             comp("PhysicsBody", mass=mass, interpolation="Interpolate"),
             comp("CapsuleShape", height=height, radius=radius, center=[0, height / 2, 0]),
             comp("Animator", controller=anim, applyRootMotion=True),
             comp("ThirdPersonUserControl", m_Cam=cam_path),
             comp("ThirdPersonCharacter", Mask=GROUND_LAYERS),
             comp("AudioSource", playOnStart=False, volume=0.5),
             player_controller(key, model, cam_path, body_path, sword, height if aims else None),
         ],
         "nodes": nodes}
    o["children"] = [{"name": "TornadoSpawn", "position": [0, 0.1, 1.5]}]
    if aims:
        o["children"] += aim_nodes(height)
    return o


def orbit_camera(name, target, distance, pivot, pitch=14, shake=False, aim=False):
    comps = [comp("Camera", fieldOfView=60, clearMode="Sky", farClip=400),
             comp("AudioListener"),
             comp("OrbitCamera", target=target, distance=distance, pivotHeight=pivot, pitch=pitch,
                  followSharpness=10, wallMask=[0], minDistance=1.0)]
    if shake:
        comps.append(comp("ShakeObject"))  # a special attack shakes the robot's camera
    if aim:
        # The gun's aim mode turns the orbit camera off and this look on.
        comps.append({"type": "SmoothMouseLook", "enabled": False, "fields": {"playerObj": target}})
    return {"name": name, "tag": "MainCamera", "active": False, "position": [0, pivot + 2, -distance],
            "components": comps}


def car_form(root, h):
    d = h["drive"]
    w, hb = d["track"] / 2, d["wheelBase"] / 2
    model = f"{root}/Form/Model"
    wheels = [
        {"position": [-w, 0.1, hb], "steer": True, "drive": False, "handbrake": False, "visual": f"{model}/Wheel.FL"},
        {"position": [w, 0.1, hb], "steer": True, "drive": False, "handbrake": False, "visual": f"{model}/Wheel.FR"},
    ]
    if d.get("midWheels"):
        wheels += [
            {"position": [-w, 0.1, -hb + 1.3], "steer": False, "drive": True, "handbrake": False, "visual": f"{model}/Wheel.ML"},
            {"position": [w, 0.1, -hb + 1.3], "steer": False, "drive": True, "handbrake": False, "visual": f"{model}/Wheel.MR"},
        ]
    wheels += [
        {"position": [-w, 0.1, -hb], "steer": False, "drive": True, "handbrake": True, "visual": f"{model}/Wheel.RL"},
        {"position": [w, 0.1, -hb], "steer": False, "drive": True, "handbrake": True, "visual": f"{model}/Wheel.RR"},
    ]
    vehicle = {k: d[k] for k in ("wheelRadius", "suspensionLength", "damperRatio", "engineForce", "brakeForce",
                                 "maxSpeed", "maxSteerAngle", "steerSpeed", "grip", "friction")}
    if "springStiffness" in d:
        vehicle["springStiffness"] = d["springStiffness"]
    bx, by, bz = d["box"]
    cx, cy, cz = d["cabin"]
    # The body's origin is its centre of mass, low between the axles; the model stands on
    # the ground below it with its wheels at the wheel rays' ends.
    ride = d["wheelRadius"] + d["suspensionLength"] * 0.5 - 0.1
    return {"name": "Form", "tag": "Player", "layer": PLAYER_LAYER, "active": False,
            "components": [
                comp("PhysicsBody", mass=d["mass"], angularDrag=0.5, interpolation="Interpolate"),
                comp("BoxShape", size=[bx, by, bz], center=[0, by / 2 + 0.05, 0]),
                comp("BoxShape", size=[cx, cy, cz], center=[0, by + cy / 2, -0.2 if cz < bz / 2 else bz / 2 - cz / 2 - 0.1]),
                comp("VehicleController", wheels=wheels, **vehicle)],
            "children": [{"name": "Model", "model": f"models/hero_{h['key']}_form", "position": [0, -ride, 0]}]}


def cat_form(h):
    return {"name": "Form", "tag": "Player", "layer": PLAYER_LAYER, "active": False,
            "components": [
                comp("PhysicsBody", mass=70, interpolation="Interpolate"),
                comp("BoxShape", size=[0.7, 1.1, 2.0], center=[0, 0, 0]),
                comp("AnimalController", life=100, attackStrength=30, walkSpeed=3, runSpeed=9, jumpSpeed=6.5)],
            "children": [
                # The cat body shares the big cat's joints, so the cat's graph drives it.
                {"name": "Body", "model": f"models/hero_{h['key']}_form", "position": [0, -0.55, 0],
                 "components": [comp("Animator", controller="anim/cat/cat")]},
                {"name": "Bite", "position": [0, 0.3, 1.1], "components": [
                    comp("SphereShape", radius=0.4, isTrigger=True),
                    comp("AnimalAttackTrigger", damageMultiplier=1, targetLayers=[9])]}]}


def change_object(model, key, scale=None):
    o = {"name": "Change", "model": model, "active": False,
         "components": [
             comp("Animator", controller=f"anim/hero/{key}_change"),
             comp("AudioSource", clip=f"sfx/change_{key}", playOnStart=False, volume=0.9),
             comp("Transformation", delay=2.5)]}
    if scale is not None:
        o["scale"] = scale
    return o


def hero_template(h):
    root = f"Hero{h['name']}"
    objs = [robot_body("Robot", f"models/hero_{h['key']}", f"anim/hero/{h['key']}", h["height"], h["radius"],
                       f"{root}/Camera", key=h["key"], root=root),
            orbit_camera("Camera", f"{root}/Robot", 5.5, h["height"] * 0.75, shake=True, aim=True)]
    if h["drive"]:
        objs.append(car_form(root, h))
        objs.append({"name": "FormCamera", "tag": "MainCamera", "active": False,
                     "components": [comp("Camera", fieldOfView=62, clearMode="Sky", farClip=400), comp("AudioListener"),
                                    comp("VehicleCamera", playerVehicle=f"{root}/Form",
                                         distance=9 if h["key"] == "bulwark" else 7,
                                         height=3.6 if h["key"] == "bulwark" else 2.6)]})
    else:
        objs.append(cat_form(h))
        objs.append(orbit_camera("FormCamera", f"{root}/Form", 4.5, 0.6, 12))
    objs.append(change_object(f"models/hero_{h['key']}", h["key"]))
    return {"format": "titanshift-scene", "version": 1,
            "comment": (f"The hero {h['name']}, made by tools/scenes/make_gameplay.py: robot body, its camera, the "
                        "transformed body with its camera, and the change object that plays the change between them."),
            "objects": [{"name": root, "children": objs}]}


def giant_template():
    root = "HeroGiant"
    body = robot_body("Body", "models/giant", "anim/hero/giant", GIANT_HEIGHT, 1.1, f"{root}/Camera", mass=900,
                      key="giant", root=root, size=3, sword=False)
    body["active"] = False
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The giant, made by tools/scenes/make_gameplay.py: the giant body with its camera, and the "
                        "change object that grows from a hero's size into the giant and shrinks back."),
            "objects": [{"name": root, "children": [
                body,
                orbit_camera("Camera", f"{root}/Body", 15, GIANT_HEIGHT * 0.85, 24, shake=True),
                change_object("models/giant", "giant", round(GIANT_SCALE, 4)),
            ]}]}


# ---- The enemy ----------------------------------------------------------------------------

BRAWLER_ATTACKS = [("Attack1", "RightHand", 8), ("Attack2", "LeftHand", 10), ("Attack3", "RightHand", 14)]


def enemy_fist(kind, joint):
    return {joint: {"children": [{"name": f"HitBox.{kind}", "components": [
        comp("SphereShape", radius=0.26, center=[0, -0.1, 0.03], isTrigger=True),
        comp("AIHitBoxDamage", Type=kind)]}]}}


def brawler_template():
    """The street brawler: walks the area's patrol circuit on the navigation mesh, chases the
    hero it sees, swings its heavy fists at it, and falls when its health runs out. A scene
    sets its circuit (`CircuitFollower.circuit`) and what its death reports (`EventDead`)."""
    root = "EnemyBrawler"
    nodes = {}
    nodes.update(enemy_fist("RightHand", "Hips/Spine/Chest/UpperArm.R/ForeArm.R/Hand.R"))
    nodes.update(enemy_fist("LeftHand", "Hips/Spine/Chest/UpperArm.L/ForeArm.L/Hand.L"))
    brawler = {
        "name": root, "model": "models/enemy_brawler", "layer": ENEMY_LAYER,
        "components": [
            # The agent walks the body; the graph has no root-motion states, so the walk
            # plays on the spot.
            comp("Animator", controller="anim/enemy/brawler", applyRootMotion=False),
            comp("NavAgent", speed=2.4, acceleration=10, angularSpeed=360, radius=0.5, height=2.0, stoppingDistance=0.2),
            comp("CircuitFollower", lookAhead=3),
            comp("FieldOfView", viewAngle=140, targetMask=[PLAYER_LAYER], obstacleMask=[0]),
            # Before BaseBehaviour, so that the killing blow still flashes, shoves and stops
            # the game for a moment: after it, that blow would find the brawler dead.
            comp("HitReaction", flashColor=[1, 0.97, 0.92, 1], flashTime=0.08, knockBack=0.4, knockBackTime=0.12,
                 wallMask=[0], hitSound="sfx/enemy_hit", hitStopScale=0.05, hitStopTime=0.05),
            comp("AudioSource", playOnStart=False, volume=0.9),
            comp("BaseBehaviour", UpdateDelay=0.4, Speed=2.4, EnemyLayer=PLAYER_LAYER, DetectionRange=14, AttackRange=2.0,
                 AttackDelay=3, Health=100, FG=f"{root}/HealthBar/Frame/FG", DelayTime=3,
                 BaseAttackAnimationOverrideController=[
                     {"ClipName": n, "Type": t, "Clip": f"models/enemy_brawler#{n}", "Damage": d}
                     for n, t, d in BRAWLER_ATTACKS],
                 EventDead=[{"target": f"{root}/DeadSound", "component": "AudioSource", "op": "Play"}]),
            comp("PhysicsBody", isKinematic=True),
            comp("CapsuleShape", height=2.0, radius=0.45, center=[0, 1.0, 0]),
        ],
        "nodes": nodes,
        "children": [
            # The bar over the head, a world-space canvas 1 m x 0.12 m facing the camera:
            # BaseBehaviour fills FG and hides the bar (FG's grandparent) at death.
            {"name": "HealthBar", "position": [0, 2.35, 0], "components": [
                comp("Canvas", renderMode="WorldSpace", worldSize=[100, 12], metresPerUnit=0.01)], "children": [
                {"name": "Frame", "components": [fill(), comp("Image", color=[0.08, 0.08, 0.1, 0.85], raycastTarget=False)],
                 "children": [{"name": "FG", "components": [
                     fill(), comp("Image", color=[0.85, 0.16, 0.12, 1], type="Filled", fillMethod="Horizontal",
                                  fillOrigin=0, fillAmount=1, raycastTarget=False)]}]}]},
            {"name": "DeadSound", "position": [0, 1.0, 0],
             "components": [comp("AudioSource", clip="sfx/enemy_dead", playOnStart=False, volume=1.0)]},
        ]}
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The street brawler enemy, made by tools/scenes/make_gameplay.py: patrol, chase and fists on "
                        "anim/enemy/brawler, health and its bar; a scene gives it its patrol circuit and its death's "
                        "report."),
            "objects": [brawler]}


# ---- The HUD ----------------------------------------------------------------------------

DARK = [0.06, 0.08, 0.14, 0.92]
GREY = [0.35, 0.38, 0.45, 1]
GREEN = [0.18, 0.62, 0.3, 1]
RED = [0.75, 0.22, 0.2, 1]
BLUE = [0.2, 0.45, 0.85, 1]
AMBER = [0.93, 0.56, 0.13, 1]


def rect(pos=(0, 0), size=(0, 0), anchor=(0.5, 0.5), anchor_max=None):
    f = {}
    if anchor != (0.5, 0.5) or anchor_max:
        f["anchorMin"] = list(anchor)
        f["anchorMax"] = list(anchor_max or anchor)
    f["anchoredPosition"] = list(pos)
    f["sizeDelta"] = list(size)
    return comp("RectTransform", **f)


def fill():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0], sizeDelta=[0, 0])


def text(name, value, pos, size, font_size, colour=(1, 1, 1, 1), align="MiddleCenter", stretch=False):
    return {"name": name, "components": [fill() if stretch else rect(pos, size),
                                         comp("Text", text=value, fontSize=font_size, alignment=align,
                                              color=list(colour), raycastTarget=False)]}


# Played by the swap button (and its Tab key) with the swap.
SWAP_SOUND = {"target": "SFXController/Swap", "component": "AudioSource", "op": "Play"}


def credit():
    """An end panel's coins line, with the coin sound when the panel comes up."""
    c = text("Credit", "+1000 coins   +1000 XP", (0, 60), (600, 40), 28)
    c["components"].append(comp("AudioSource", clip="sfx/coin_reward", playOnStart=True, volume=0.8))
    return c


def label_button(name, label, pos, size, colour, on_click, font_size=22, anchor=(0.5, 0.5), active=True):
    o = {"name": name, "components": [
        rect(pos, size, anchor),
        comp("Panel", sprite="ui/button_rounded", type="Sliced", sliceBorder=[12, 12, 12, 12], color=colour),
        comp("Button", onClick=on_click)],
        "children": [text("Label", label, (0, 0), (0, 0), font_size, stretch=True)]}
    if not active:
        o["active"] = False
    return o


def hud_button(o, symbol=True):
    """A HUD button, left to the pointer; with `symbol` its label ("II", "X") is kept as drawn
    in every language."""
    o["components"].append(comp("ControlGroup", navigable=False))
    for c in o["children"][0]["components"]:
        if c["type"] == "Text" and symbol:
            c["fields"]["localize"] = False
    return o


def gc(op, arg=None):
    call = {"target": "GameController", "component": "Kiv_GameController", "op": op}
    if arg is not None:
        call["arg"] = arg
    return call


def demo(op, arg=None):
    call = {"target": "Demo", "component": "KivDemo", "op": op}
    if arg is not None:
        call["arg"] = arg
    return call


def roster(op):
    return {"target": "Roster", "component": "Manager", "op": op}


def panel(name, size, children, modal=False, active=True):
    comps = [rect((0, 0), size), comp("Panel", color=DARK, sprite="ui/panel_rounded", type="Sliced",
                                      sliceBorder=[16, 16, 16, 16])]
    if modal:
        comps.append(comp("ControlGroup", modal=True))
    o = {"name": name, "components": comps, "children": children}
    if not active:
        o["active"] = False
    return o


def key_hint(button, key_text=None, pos=(-40, 40), width=46):
    """The button's desktop key on a small dark pad at its upper-left, until a touch."""
    f = {"buttonName": button}
    if key_text:
        f["keyText"] = key_text
    return {"name": "Key", "components": [
        rect(pos, (width, 28)),
        comp("Panel", sprite="ui/button_rounded", type="Sliced", sliceBorder=[12, 12, 12, 12], color=[0.05, 0.06, 0.1, 0.85],
             raycastTarget=False),
        comp("KeyHint", **f)],
        "children": [text("Label", "", (0, 0), (0, 0), 18, (1, 0.92, 0.55, 1), stretch=True)]}


# Pads wide enough for the longer key labels ("Space", "Tab").
HINT_WIDTH = {"Jump": 70, "Swap": 52}


def round_button(name, pos, size, colour, icon, virtual=None, on_click=None, shortcut=None, hint=True,
                 anchor=(1, 0), active=True, icon_scale=0.7, key_clicks=True, recharge_of=None):
    """A tinted disc with a white icon. `virtual`: held as that virtual button (an on-screen
    button); `on_click`: a UI button whose listeners run on a tap or its `shortcut` key
    (`key_clicks` False: the key is only shown, because the game reads it itself).
    `recharge_of`: the button's path; it gets the special's recharge (a dark radial overlay
    that empties clockwise from the top while the button cannot be pressed)."""
    comps = [rect(pos, (size, size), anchor), comp("Image", sprite="ui/disc", color=colour)]
    if virtual:
        comps.append(comp("OnScreenButton", buttonName=virtual))
    if on_click is not None:
        comps.append(comp("Button", onClick=on_click))
        if key_clicks:
            comps.append(comp("ButtonShortcut", buttonName=shortcut))
    elif recharge_of:
        # Only its flag and tint: the on-screen button above takes the touches, and the
        # combat controller reads the flag before it takes the special.
        comps.append(comp("Button", onClick=[]))
    children = [{"name": "Icon", "components": [rect((0, 0), (size * icon_scale, size * icon_scale)),
                                                comp("Image", sprite=icon, raycastTarget=False)]}]
    if recharge_of:
        comps.append(comp("CountDown", delay=RECHARGE_STEP, FillImage=f"{recharge_of}/Recharge", SpecialButton=recharge_of))
        children.append({"name": "Recharge", "components": [
            rect((0, 0), (size, size)),
            {"type": "Image", "enabled": False, "fields": {
                "sprite": "ui/disc", "color": [0.04, 0.05, 0.09, 0.72], "type": "Filled", "fillMethod": "Radial360",
                "fillOrigin": 2, "fillClockwise": True, "fillAmount": 1, "raycastTarget": False}}]})
    key = shortcut or virtual
    if hint and key:
        children.append(key_hint(key, pos=(-size * 0.42, size * 0.42), width=HINT_WIDTH.get(key, 40)))
    o = {"name": name, "components": comps, "children": children}
    if not active:
        o["active"] = False
    return o


def stick(name="Stick"):
    """The joystick: a ring at the lower left with the knob on it."""
    return {"name": name, "components": [rect((175, 165), (230, 230), (0, 0)),
                                         comp("Image", sprite="ui/joystick_ring", color=[1, 1, 1, 0.55])],
            "children": [
                {"name": "Knob", "components": [rect((0, 0), (104, 104)),
                                                comp("Image", sprite="ui/disc", color=[1, 1, 1, 0.8]),
                                                comp("OnScreenJoystick", movementRange=75)]},
                key_hint("", "WASD", pos=(0, -128), width=76)]}


# The HUD's buttons have their own keys and pad buttons: keyboard and pad navigation of the
# menus leaves them alone (navigable false), so the arrow keys keep moving the hero.
def hud_group():
    return comp("ControlGroup", navigable=False)


def controls(name, children, active=True):
    o = {"name": name, "components": [fill(), hud_group()], "children": children}
    if not active:
        o["active"] = False
    return o


# Step of the special button's recharge overlay, seconds.
RECHARGE_STEP = 0.1

# Places of the round buttons, from the lower-right corner (canvas units, 1280 x 720).
ATTACK = (-150, 150)
JUMP = (-330, 92)
SECOND = (-318, 262)   # the robot's special, the giant's special
THIRD = (-470, 150)    # the giant's swap attack; the robot's aim-mode button
MISSILE = (-470, 290)
TRANSFORM = (-96, 338)
SWAP = (-96, 452)
GIANT = (-96, 556)


def weapon_bar():
    """Fists, gun or sword for the heroes: every hero's controller takes the type, so a swap
    keeps the weapon."""
    def pick(n):
        return [{"target": f"Heroes/{h['name']}/Robot", "component": "PlayerController", "op": "UpdateEnum", "arg": n}
                for h in HEROES]
    return {"name": "Weapons", "components": [rect((-330, -50), (300, 56), (1, 1))], "children": [
        label_button(name, label, (x, 0), (92, 50), colour, pick(n), 19)
        for n, (name, label, x, colour) in enumerate((("FistsBtn", "Fists", -100, GREY), ("GunBtn", "Gun", 0, GREY),
                                                     ("SwordBtn", "Sword", 100, GREY)))]}


def aim_button():
    """The aim-mode button: its own image is the icon, which the controller turns into the
    aiming one; "Aim" (R or the right mouse button) clicks it. The hero's controller answers
    its clicks. It shows with the gun."""
    return {"name": "AimBtn", "active": False, "components": [
        rect(THIRD, (104, 104), (1, 0)), comp("Image", sprite=AIM_OFF_SPRITE, color=AIM_TINT),
        comp("Button", onClick=[]), comp("ButtonShortcut", buttonName="Aim")],
        "children": [key_hint("Aim", pos=(-44, 44), width=40)]}


def hud():
    robot = controls("RobotControls", [
        stick(),
        round_button("JumpBtn", JUMP, 108, [0.2, 0.62, 0.9, 1], "ui/icon_jump", virtual="Jump"),
        round_button("AttackBtn", ATTACK, 148, [0.86, 0.2, 0.2, 1], HEROES[0]["attack"], virtual="FireBullets",
                     icon_scale=0.66),
        aim_button(),
        # Shown while aiming only when the missile is bought; nothing sells it yet.
        round_button("MissileBtn", MISSILE, 84, [0.45, 0.47, 0.52, 1], MISSILE_SPRITE, on_click=[], hint=False,
                     active=False),
        weapon_bar()])
    car = controls("CarControls", [
        stick(),
        round_button("HandbrakeBtn", ATTACK, 140, [0.85, 0.3, 0.2, 1], "ui/icon_handbrake", virtual="Jump")], active=False)
    cat = controls("CatControls", [
        stick(),
        round_button("JumpBtn", JUMP, 108, [0.2, 0.62, 0.9, 1], "ui/icon_jump", virtual="Jump"),
        round_button("AttackBtn", ATTACK, 148, HEROES[2]["colour"], HEROES[2]["attack"], virtual="FireBullets")],
        active=False)
    giant = controls("GiantControls", [
        stick(),
        round_button("JumpBtn", JUMP, 108, [0.2, 0.62, 0.9, 1], "ui/icon_jump", virtual="Jump"),
        round_button("AttackBtn", ATTACK, 156, [0.55, 0.56, 0.6, 1], HEROES[0]["attack"], virtual="FireBullets"),
        round_button("SpecialBtn", SECOND, 100, [0.95, 0.5, 0.1, 1], "ui/icon_giant_special", virtual="Special",
                     active=False, recharge_of="Canvas/GiantControls/SpecialBtn"),
        round_button("SwapAttackBtn", THIRD, 100, [0.7, 0.35, 0.85, 1], "ui/icon_swap_attack", virtual="SwapAttack",
                     hint=False, active=False)], active=False)
    # The transform button's own image is the icon the roster turns between "to car" and
    # "to robot", so its disc is part of those icons.
    transform = {"name": "TransformBtn", "components": [
        rect(TRANSFORM, (108, 108), (1, 0)), comp("Image", sprite="ui/button_to_car"),
        comp("Button", onClick=[roster("DoTransform")]), comp("ButtonShortcut", buttonName="Transform")],
        "children": [key_hint("Transform", pos=(-46, 46), width=40)]}
    buttons = {"name": "Buttons", "components": [fill(), hud_group()], "children": [
        # The hero's combat controller reads the Special key itself; a shortcut here would
        # start a second special attack on the same press.
        round_button("SpecialBtn", SECOND, 100, [0.95, 0.72, 0.15, 1], "ui/icon_special", on_click=[],
                     shortcut="Special", key_clicks=False, recharge_of="Canvas/Buttons/SpecialBtn"),
        transform,
        round_button("SwapBtn", SWAP, 92, [0.2, 0.66, 0.62, 1], "ui/icon_swap",
                     on_click=[roster("SwapPlayer"), SWAP_SOUND], shortcut="Swap"),
        round_button("GiantBtn", GIANT, 92, [0.45, 0.47, 0.52, 1], "ui/icon_giant", on_click=[roster("DoGiantTransform")],
                     shortcut="Giant"),
    ]}
    health = {"name": "Health", "components": [rect((290, -50), (330, 40), (0, 1)),
                                               comp("Panel", color=DARK, sprite="ui/panel_rounded", type="Sliced",
                                                    sliceBorder=[16, 16, 16, 16])],
              "children": [
                  {"name": "Fill", "components": [rect((14, 0), (270, 20)),
                                                  comp("Image", color=[0.3, 0.85, 0.35, 1], type="Filled",
                                                       fillMethod="Horizontal", fillOrigin=0, fillAmount=1,
                                                       raycastTarget=False)]},
                  {"name": "Heart", "components": [rect((-150, 0), (42, 42)),
                                                   comp("Image", sprite="ui/icon_health", color=[1, 0.35, 0.35, 1],
                                                        raycastTarget=False)]}]}
    # Dragging over the right side of the screen (behind the buttons) looks around.
    look = {"name": "LookPad", "components": [rect((0, 0), (0, 0), (0.42, 0), (1, 1)),
                                              comp("Image", color=[1, 1, 1, 0]), comp("TouchPad", sensitivity=0.15)]}
    # While aiming, a drag anywhere behind the controls turns the aim.
    aim_pad = {"name": "AimPad", "active": False, "components": [
        fill(), comp("Image", color=[1, 1, 1, 0]), comp("TouchPad", sensitivity=0.1)]}
    crosshair = {"name": "Crosshair", "active": False, "components": [
        rect((0, 0), (72, 72)), comp("Image", sprite=CROSSHAIR_SPRITE, color=[1, 1, 1, 0.9] if AIM_ART else [1, 0.95, 0.7, 0.9],
                                     raycastTarget=False)]}
    # Kiv_GameController shows one control group per hero; the shared controls above
    # belong to whichever hero is current, so these stay empty.
    tags = {"name": "HeroControls", "components": [fill()],
            "children": [{"name": h["name"], "components": [fill(), comp("ControlGroup")]} for h in HEROES]}
    # The minimap at the top right, under the weapon bar: centred on the current hero (the
    # active body tagged "Player"), its heading up, with the enemy areas' and the shooters' markers.
    minimap = {"name": "Minimap", "components": [
        rect((-250, -190), (170, 170), (1, 1)),
        comp("MinimapWidget", range=40, shape="Round", rotateWithTarget=True, color=[1, 1, 1, 0.85],
             targetIconSize=18, raycastTarget=False)]}
    return [look, aim_pad, crosshair, health, minimap, tags, robot, car, cat, giant, buttons]


SETTINGS_OPEN = {"target": "Canvas/SettingsPanel", "component": "SettingsMenu", "op": "Open"}

# ---- The tutorial (level 1) and the level intros ------------------------------------------

TUTORIAL = "Levels/Level1/Tutorial"
TUTORIAL_PANEL = "Canvas/Tutorial"
TUTORIAL_POS = (0, -300)    # the message panel, from the top centre
TUTORIAL_SIZE = (620, 150)

# The steps: title, what to do, the pointer (sprite, its centre on the 1280 x 720 screen
# from the top left, pointing at the control) and what takes the step: ("axis", name),
# ("button", virtual button), ("click", on-screen button) or ("zone", None): the hero
# walks into the zone by the tower.
TUTORIAL_STEPS = [
    ("Move", "Walk with W A S D or the stick", ("ui/pointer_down_left", (330, 470)),
     [("axis", "Vertical"), ("axis", "Horizontal")]),
    ("Look around", "Move the mouse, or drag on the right of the screen", ("ui/pointer_right", (1010, 262)),
     [("axis", "Mouse X")]),
    ("Jump", "Press Space or the blue button", ("ui/pointer_down_right", (860, 540)), [("button", "Jump")]),
    ("Attack", "Press J or the red button to punch", ("ui/pointer_down_right", (1040, 470)),
     [("button", "FireBullets")]),
    ("Transform", "Press T to change into your car", ("ui/pointer_right", (1075, 382)),
     [("click", "Canvas/Buttons/TransformBtn")]),
    ("Change back", "Press T again to stand up as a robot", ("ui/pointer_right", (1075, 382)),
     [("click", "Canvas/Buttons/TransformBtn")]),
    ("Reach the tower", "Walk into the glowing ring in front of the tower", None, [("zone", None)]),
]
# Where the last step's zone lies: on the tower's ring (level 1's Goal), and how far it reaches.
TUTORIAL_ZONE = ((0, 1, 5.5), 1.6)

# The introduction typed at the top of the screen when a level starts, per level.
INTROS = [
    "Welcome to the city, recruit. Learn the basics, then meet us at the tower.",
    "Time to drive! Take the car to the crossing, then race for the finish arch.",
    "Shooters hold the checkpoint. Pick the gun, aim with R and clear the street.",
    "The whole squad is here. Swap heroes with Tab: each pad wants its own hero.",
    "A storm is brewing. Walk the tornado into the plaza and let it do the work.",
    "Brawlers first, then the last wave. Only the giant can stand against that.",
]
TYPE_PAUSE = 0.04  # seconds after each typed letter


def tutorial_message(n, title, body, pointer):
    cx, cy = TUTORIAL_SIZE[0] / 2, TUTORIAL_SIZE[1] / 2
    children = [
        text("Step", f"STEP {n} OF {len(TUTORIAL_STEPS)}", (-cx + 110, cy - 24), (200, 26), 17, (1, 0.72, 0.25, 1),
             align="MiddleLeft"),
        text("Title", title, (0, 14), (TUTORIAL_SIZE[0] - 40, 50), 38, (1, 1, 1, 1)),
        text("Body", body, (0, -38), (TUTORIAL_SIZE[0] - 40, 34), 23, (1, 0.93, 0.7, 1)),
    ]
    if pointer:
        sprite, (sx, sy) = pointer
        # From the panel's centre (y up) to the pointer's place on the screen.
        px, py = sx - 640, -(sy + TUTORIAL_POS[1])
        children.append({"name": "Pointer", "components": [rect((px, py), (96, 96)),
                                                           comp("Image", sprite=sprite, color=[1, 0.8, 0.25, 1],
                                                                raycastTarget=False)]})
    return {"name": f"Msg{n}", "active": False, "components": [fill()], "children": children}


def tutorial_panel():
    """The message panel: a bold amber-rimmed frame under the objective, with one child per
    step (the tutorial shows one at a time)."""
    rim = {"name": "Rim", "components": [fill(), comp("Panel", color=[0.95, 0.62, 0.15, 1], sprite="ui/panel_rounded",
                                                      type="Sliced", sliceBorder=[16, 16, 16, 16], raycastTarget=False)]}
    face = {"name": "Face", "components": [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1],
                                                anchoredPosition=[0, 0], sizeDelta=[-8, -8]),
                                           comp("Panel", color=[0.05, 0.07, 0.13, 0.96], sprite="ui/panel_rounded",
                                                type="Sliced", sliceBorder=[16, 16, 16, 16], raycastTarget=False)]}
    messages = [tutorial_message(n, title, body, pointer)
                for n, (title, body, pointer, _) in enumerate(TUTORIAL_STEPS, 1)]
    return {"name": "Tutorial", "active": False, "components": [rect(TUTORIAL_POS, TUTORIAL_SIZE, (0.5, 1))],
            "children": [rim, face] + messages}


def tutorial_keys():
    """The controls at a glance along the bottom while the tutorial runs."""
    return {"name": "TutorialKeys", "active": False,
            "components": [rect((0, 24), (640, 38), (0.5, 0)),
                           comp("Panel", color=[0.05, 0.06, 0.1, 0.8], sprite="ui/panel_rounded", type="Sliced",
                                sliceBorder=[16, 16, 16, 16], raycastTarget=False)],
            "children": [text("Keys", "WASD move   Mouse look   Space jump   J attack   T transform", (0, 0), (0, 0),
                              19, (1, 0.92, 0.55, 1), stretch=True)]}


def intro_panel():
    """The level's introduction, typed under the objective and gone a moment after."""
    return {"name": "Intro", "components": [
        rect((0, -176), (620, 78), (0.5, 1)),
        comp("Panel", color=[0.05, 0.07, 0.13, 0.88], sprite="ui/panel_rounded", type="Sliced",
             sliceBorder=[16, 16, 16, 16], raycastTarget=False),
        comp("AutoType", letterPause=TYPE_PAUSE, sound="SFXController/TypeClick", Instruction=INTROS,
             insTructionText="Canvas/Intro/Text")],
        "children": [text("Text", "", (0, 0), (584, 70), 22, (1, 1, 1, 1), align="MiddleLeft")]}


def tutorial():
    """Level 1's tutorial: the steps' watchers under it, and the zone by the tower."""
    watchers = []
    for n, (_, _, _, takes) in enumerate(TUTORIAL_STEPS, 1):
        for k, (kind, what) in enumerate(takes):
            if kind == "zone":
                continue
            f = {"tutorial": TUTORIAL, "step": n}
            if kind == "axis":
                f["axisName"] = what
            elif kind == "button":
                f["buttonName"] = what
            else:
                f["clickOf"] = what
            watchers.append({"name": f"Step{n}" + (f"_{k + 1}" if len(takes) > 1 else ""),
                             "components": [comp("TutorialInput", **f)]})
    last = len(TUTORIAL_STEPS)
    assert TUTORIAL_STEPS[-1][3] == [("zone", None)]
    (pos, radius) = TUTORIAL_ZONE
    zone = {"name": "TowerZone", "position": list(pos),
            "components": [comp("SphereShape", radius=radius, isTrigger=True),
                           comp("TutorialTrigger", tutorial=TUTORIAL, step=last)]}
    return [
        {"name": "Tutorial", "components": [comp(
            "GameTutorial", Instruction=[f"{TUTORIAL_PANEL}/Msg{n}" for n in range(1, last + 1)],
            MsgPanel=TUTORIAL_PANEL, UI=["Canvas/TutorialKeys"])], "children": watchers},
        zone,
    ]


def canvas():
    children = [
        # The red vignette of the player's hits, over the street and under the HUD.
        {"name": "BloodOverlay", "components": [fill(), comp("BloodOverlay", color=[0.75, 0.02, 0.02, 1])]},
        {"name": "Timer", "components": [rect((0, -40), (180, 60), (0.5, 1)),
                                         comp("Panel", color=DARK, sprite="ui/panel_rounded", type="Sliced",
                                              sliceBorder=[16, 16, 16, 16])],
         "children": [text("TimerText", "00:00", (0, 0), (180, 60), 34)]},
        # A dark band under the objective keeps it readable over the sky.
        {"name": "InstructionBand", "components": [rect((0, -100), (620, 42), (0.5, 1)),
                                                   comp("Panel", color=[0.05, 0.07, 0.12, 0.55], sprite="ui/panel_rounded",
                                                        type="Sliced", sliceBorder=[16, 16, 16, 16], raycastTarget=False)]},
        {"name": "Instruction", "components": [rect((0, -100), (800, 40), (0.5, 1)),
                                               comp("Text", text="", fontSize=26, alignment="MiddleCenter",
                                                    color=[1, 0.95, 0.6, 1], raycastTarget=False)]},
    ] + hud() + [
        intro_panel(),
        tutorial_panel(),
        tutorial_keys(),
        {"name": "Demo", "components": [rect((112, -305), (192, 274), (0, 1)),
                                        comp("Panel", color=[0.05, 0.07, 0.12, 0.6], sprite="ui/panel_rounded",
                                             type="Sliced", sliceBorder=[16, 16, 16, 16]), hud_group()],
         "children": [text("Title", "Demo", (0, 114), (180, 30), 18)] + [
             label_button(n, l, (0, y), (172, 38), c, a, 17) for n, l, y, c, a in (
                 ("ObjectiveBtn", "Objective done", 75, GREEN, [demo("TaskComplete")]),
                 ("LoseTimeBtn", "Lose: time", 30, RED, [demo("GameLoose", 0)]),
                 ("LoseHealthBtn", "Lose: health", -15, RED, [demo("GameLoose", 1)]),
                 ("PauseTimerBtn", "Pause timer", -60, GREY, [demo("PauseTimer")]),
                 ("ResumeTimerBtn", "Resume timer", -105, GREY, [demo("ResumeTimer")]))]},
        # Under the exit button, clear of the right side's hero and giant buttons.
        hud_button(label_button("HelpBtn", "Help", (50, -130), (64, 64), GREY, [gc("ShowHelp")], 18, (0, 1)),
                   symbol=False),
        hud_button(label_button("PauseBtn", "II", (-50, -50), (64, 64), GREY, [gc("PauseGame"), gc("ShowPause")], 26, (1, 1))),
        hud_button(label_button("ExitBtn", "X", (50, -50), (64, 64), RED, [gc("ShowExit")], 26, (0, 1))),
        panel("PauseMenu", (420, 460), [
            text("Title", "Paused", (0, 175), (400, 50), 36),
            label_button("ResumeBtn", "Resume", (0, 95), (260, 60), GREEN, [gc("ResumeGame"), gc("HidePause")]),
            label_button("RetryBtn", "Retry", (0, 20), (260, 60), BLUE, [gc("RetryLevel")]),
            label_button("SettingsBtn", "Settings", (0, -55), (260, 60), AMBER, [SETTINGS_OPEN]),
            label_button("MenuBtn", "Main menu", (0, -130), (260, 60), GREY, [gc("MainMenu")])], modal=True, active=False),
        # The settings screen (tools/scenes/make_settings.py) stands in for the pause menu
        # while it is up and hands back to it.
        {"template": "SettingsPanel", "components": [
            comp("SettingsMenu", returnTo="Canvas/PauseMenu")]},
        panel("HelpScreen", (640, 420), [
            text("Title", "How to play", (0, 160), (600, 50), 34),
            text("Body", ("Finish each objective shown at the top of the screen before the timer runs out. Move with "
                          "the stick or W/A/S/D, jump with Space, attack with J, crouch with C. T changes your hero "
                          "into its car or cat and back, Tab swaps to the next hero and G makes the giant where the "
                          "level allows it. With the gun (top right) R or the right mouse button aims over the "
                          "shoulder and the mouse turns the aim."),
                 (0, 30), (560, 200), 21, align="UpperLeft"),
            label_button("CloseBtn", "Close", (0, -150), (200, 56), GREY, [gc("HideHelp")])], modal=True, active=False),
        panel("GameExit", (480, 260), [
            text("Title", "Leave this level?", (0, 70), (460, 50), 32),
            label_button("YesBtn", "Yes", (-100, -50), (170, 56), RED, [gc("MainMenu")]),
            label_button("NoBtn", "No", (100, -50), (170, 56), GREY, [gc("HideExit")])], modal=True, active=False),
        panel("LevelComplete", (640, 420), [
            text("Title", "Level complete!", (0, 150), (600, 60), 44, (1, 0.85, 0.3, 1)),
            credit(),
            label_button("NextBtn", "Next level", (-190, -150), (170, 56), GREEN, [gc("NextLevel")]),
            label_button("RetryBtn", "Retry", (0, -150), (170, 56), BLUE, [gc("RetryLevel")]),
            label_button("MenuBtn", "Menu", (190, -150), (170, 56), GREY, [gc("MainMenu")])]),
        panel("FinalComplete", (640, 420), [
            text("Title", "All levels cleared!", (0, 150), (600, 60), 44, (1, 0.85, 0.3, 1)),
            credit(),
            label_button("RetryBtn", "Retry", (-100, -150), (170, 56), BLUE, [gc("RetryLevel")]),
            label_button("MenuBtn", "Menu", (100, -150), (170, 56), GREY, [gc("MainMenu")])]),
        panel("LevelFailed", (640, 420), [
            text("Title", "Level failed", (0, 150), (600, 60), 44, (1, 0.4, 0.35, 1)),
            {"name": "Reason", "active": False, "components": [rect((0, 40), (560, 110))], "children": [
                {"name": "Logo", "components": [rect((-200, 0), (96, 96)),
                                                comp("Image", color=[1, 0.5, 0.4, 1], raycastTarget=False)]},
                text("ReasonText", "", (60, 0), (400, 100), 28, align="MiddleLeft")]},
            label_button("RetryBtn", "Retry", (-100, -150), (170, 56), BLUE, [gc("RetryLevel")]),
            label_button("MenuBtn", "Menu", (100, -150), (170, 56), GREY, [gc("MainMenu")])]),
        {"name": "LoadingScreen", "components": [fill(), comp("Panel", color=[0, 0, 0, 1])],
         "children": [text("Label", "Loading...", (0, 0), (400, 60), 40)]},
    ]
    return {"name": "Canvas", "components": [comp("RectTransform"), comp("Canvas"),
                                             comp("CanvasScaler", referenceResolution=[1280, 720],
                                                  matchWidthOrHeight=0.5)],
            "children": children}


# ---- Levels -----------------------------------------------------------------------------

# The trigger of a destination marker: the hero's body (robot, car, cat or giant) arriving
# on it finishes the objective it marks. Layer 2, so that the camera's and the feet's rays
# pass through it; the sphere's radius is scaled by the disc's width.
MARKER_LAYER = 2


def marker_trigger(radius, hero=None, show=None):
    f = {}
    if hero:
        f["hero"] = hero
    if show:
        f["show"] = show
    return [comp("SphereShape", radius=radius, isTrigger=True), comp("ObjectiveTrigger", **f)]


def marker(name, pos, colour, active=True, hero=None, show=None, width=2.4):
    """A glowing disc on the street with a beam of light above it; the hero arriving on it
    (a sphere of `width` metres' radius, 2.4 wide enough for a car stopping over it) finishes
    its objective. `hero`: only that hero's bodies count (a hero's root, or the giant's);
    `show`: what the arrival brings out."""
    o = {"name": name, "position": list(pos), "scale": [width, 0.1, width], "layer": MARKER_LAYER,
         "components": [comp("MeshFilter", primitive="Cylinder"),
                        comp("MeshRenderer", materials=[{"color": colour, "unlit": True}], castShadows=False)]
         + marker_trigger(1.0, hero, show),
         "children": [{"name": "Beam", "position": [0, 120, 0], "scale": [round(0.36 / width, 3), 240, round(0.36 / width, 3)],
                       "components": [comp("MeshFilter", primitive="Cylinder"),
                                      comp("MeshRenderer", materials=[{"color": [colour[0], colour[1], colour[2], 0.35],
                                                                       "unlit": True}], castShadows=False)]}]}
    if not active:
        o["active"] = False
    return o


SPAWNS = [
    ("Level1Start", (0, 0, -6), 0), ("Level2Start", (-2.5, 0, -22), 0), ("Level3Start", (0, 0, -27), 0),
    ("CrateSpot1", (-3, 0.5, -2), 0), ("CrateSpot3", (4, 0.5, 2), 0),
    ("Level4Start", (-2.5, 0, -22), 0), ("Level5Start", (0, 0, -4), 0), ("Level6Start", (2.5, 0, -26), 0),
]


def spawns():
    """The start points, each in its level's district (the digit in the name: the level)."""
    out = []
    for name, pos, yaw in SPAWNS:
        ox, oy, oz = origin(int(next(ch for ch in name if ch.isdigit())))
        o = {"name": name, "position": [pos[0] + ox, pos[1] + oy, pos[2] + oz]}
        if yaw:
            o["rotation"] = [0, yaw, 0]
        out.append(o)
    return {"name": "Spawns", "children": out}


GOLD = [1.0, 0.8, 0.2, 1]
CYAN = [0.2, 0.85, 1.0, 1]


# Level 6: three brawlers patrol the street ahead of the start; each one beaten counts as
# one of the level's objectives. Health packs lie on the way. Then the giant stomps onto the
# square at the crossing, which brings out the last wave: three heavy brawlers.
BRAWLERS = [("Brawler1", (-1.5, 0, -12), 180), ("Brawler2", (1.8, 0, -10), 200), ("Brawler3", (0, 0, -7), 160)]
PATROL = [(-2.5, 0, -15), (2.5, 0, -15), (2.5, 0, -6), (-2.5, 0, -6)]
PACKS = [("HealthPack1", (-3.0, 0, -19)), ("HealthPack2", (3.0, 0, -4))]


def level_task():
    return {"target": "HeroLevels", "component": "LevelManager", "op": "TaskComplete"}


def brawler(name, pos, yaw, base, patrol="Patrol", group=None, **tuned):
    """A placed brawler on the area's patrol circuit whose death counts as an objective."""
    at = f"{base}/{group}/{name}" if group else f"{base}/{name}"
    return {"template": "EnemyBrawler", "name": name, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [
                comp("CircuitFollower", circuit=f"{base}/{patrol}"),
                comp("BaseBehaviour", EventDead=[
                    {"target": f"{at}/DeadSound", "component": "AudioSource", "op": "Play"}, level_task()], **tuned)]}


def health_pack(name, pos, base, amount=40):
    """A pack on the street: the hero walking through it heals by `amount` and it goes."""
    return {"name": name, "model": "models/health_pack", "position": list(pos),
            "components": [
                comp("SphereShape", radius=0.9, center=[0, 0.5, 0], isTrigger=True),
                # Off, so that it does not hide the pack after its usual 0.2 s; the pick-up calls it.
                {"type": "DisableAfterTime", "enabled": False},
                comp("HealthPack", Event=[
                    {"target": "Roster", "component": "HealthManager", "op": "IncreaseHealth", "arg": amount},
                    {"target": f"{base}/PickupSound", "component": "AudioSource", "op": "Play"},
                    {"target": f"{base}/{name}", "component": "DisableAfterTime", "op": "Disable"}])]}


LAST_WAVE = [("Heavy1", (-3.0, 0, 24), 180), ("Heavy2", (3.5, 0, 26), 190), ("Heavy3", (0, 0, 30), 170)]
LAST_PATROL = [(-5, 0, 17), (5, 0, 17), (5, 0, 28), (-5, 0, 28)]
# The last wave's brawlers are the giant's size (three times the street's), so that the
# giant's blows land on them as a hero's do on a brawler, with twice a brawler's health.
HEAVY_SCALE = 3
HEAVY_HEALTH = 200


def brawl_area(base="Levels/Level6"):
    return ([{"name": "Patrol", "components": [comp("WaypointCircuit", closed=True)],
              "children": [{"name": f"P{i}", "position": list(p)} for i, p in enumerate(PATROL)]},
             {"name": "PickupSound", "position": [0, 1, -12],
              "components": [comp("AudioSource", clip="sfx/pickup_health", playOnStart=False, volume=0.9)]}]
            + [brawler(n, p, y, base) for n, p, y in BRAWLERS]
            + [health_pack(n, p, base) for n, p in PACKS])


def giant_square(base="Levels/Level6"):
    """The square at the crossing (a fountain and benches), the markers before it (walk up,
    then become the giant there) and the last wave, which the giant brings out."""
    return [
        {"template": "LevelSquare", "name": "SquareProps", "position": [0, 0, 17]},
        waypoints("LastPatrol", LAST_PATROL),
        # Walk up to the square, then become the giant on the same spot, in the open street.
        marker("Square", (0, 0.05, 8), GOLD, False),
        marker("GiantSpot", (0, 0.05, 8), AMBER, False, hero="Heroes/Giant", show=[f"{base}/LastWave"]),
        {"name": "LastWave", "active": False, "children": [
            dict(brawler(n, p, y, base, "LastPatrol", "LastWave", Health=HEAVY_HEALTH), scale=[HEAVY_SCALE] * 3)
            for n, p, y in LAST_WAVE]},
    ]


# Levels 3 and 5: enemy areas of shooters. Level 3's, ahead of the start, is cleared with
# the gun in the aim mode; level 5's, at the crossing, with a steerable tornado that lifts
# the crossing's crates and barrels with the shooters. Each area reports its objective once
# its two waves are gone.
# The shooters: the game's two kinds, tuned so that a first visit is won with health
# to spare while the bullets still fly close (damage of a bullet, aim, how far they see and
# shoot); the spawned second waves are these kinds too. While the tornado has them they spin
# in its column in their own look (the shooters have no rigid flying model).
STREET_SHOOTERS = {
    "StreetRifle": {"base": "EnemyRifle", "ShootDamage": 1.25, "accuracy": 0.4, "AccuracyRange": 4,
                    "DetectionRange": 18, "AttackRange": 14},
    "StreetGunner": {"base": "EnemyGunner", "ShootDamage": 1, "accuracy": 0.3, "AccuracyRange": 4,
                     "DetectionRange": 16, "AttackRange": 12},
}
ENEMY_LOOKS = [f"materials/enemy_body_{k}" for k in ("urban", "desert", "night", "hazard")]
PROPS_LAYER = 8
# Where the tornado waits (on the street's line, metres up it) and its speed at a full stick:
# slower than the hero's, so that the hero walking behind it catches up at the crossing.
TORNADO_Z = 8
TORNADO_SPEED = 1.2


def street_shooter_template(name):
    t = STREET_SHOOTERS[name]
    tuned = {k: v for k, v in t.items() if k != "base"}
    return {"format": "titanshift-scene", "version": 1,
            "comment": (f"The street {t['base']}, made by tools/scenes/make_gameplay.py: the game's shooter with the "
                        "level's aim, damage and ranges, and the tornado's orbit and rise."),
            "objects": [{"template": t["base"], "name": name, "components": [
                comp("ShootingBehaviour", **tuned),
                # Already "activated": the body keeps its skinned look in the column.
                comp("TornadoFlyActivator", activated=True, rotateSpeed=160, movingUpSpeed=2.5)]}]}


def waypoints(name, points):
    return {"name": name, "components": [comp("WaypointCircuit", closed=True)],
            "children": [{"name": f"P{i}", "position": list(p)} for i, p in enumerate(points)]}


def shooter(name, kind, pos, yaw, circuit, base):
    return {"template": kind, "name": name, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [comp("CircuitFollower", circuit=f"{base}/{circuit}")]}


def enemies_area(name, parent, pos, radius, first_wave, spawn_points, circuit, colour, base):
    """An area: a trigger sphere the hero's body walks into (layer 2, so that the camera's and
    the feet's rays pass through it), its marker on the minimap, the second wave's spawn points
    around it, its kinds with their four body looks, and its first wave (placed beside it)."""
    return {"name": name, "position": list(pos), "layer": 2, "components": [
        comp("SphereShape", radius=radius, isTrigger=True),
        comp("MinimapMarker", color=colour, size=18),
        comp("EnemiesArea", secondarySpawnPoints=[f"{parent}/{name}/Spawn{i + 1}" for i in range(len(spawn_points))],
             enemyPrefabs=[{"EnemyPrefab": k, "Textures": ENEMY_LOOKS} for k in STREET_SHOOTERS],
             circuit=f"{base}/{circuit}", maxNewEnemies=3, enemiesInThisArea=[f"{base}/{n}" for n in first_wave],
             particleTime=0.5, Particle="SpawnFx")],
        "children": [{"name": f"Spawn{i + 1}", "position": list(p)} for i, p in enumerate(spawn_points)]}


def prop(name, piece, pos, size, mass, yaw=0):
    """A crate or barrel the tornado may take: layer 8, tagged "Props", a kinematic body (the
    tornado pulls and spins it; nothing else moves it) and its box."""
    return citylib.place(name, citylib.PROPS + piece, pos, yaw, tag="Props", layer=PROPS_LAYER, components=[
        comp("PhysicsBody", isKinematic=True, mass=mass),
        comp("BoxShape", size=list(size), center=[0, round(size[1] / 2, 3), 0]),
        comp("TornadoFlyActivator", rotateSpeed=70, movingUpSpeed=1.4)])


CRATE = (1.04, 1.0, 1.04)
BARREL = (0.63, 0.93, 0.63)
CROSSING_PROPS = [("Crate", (-5.0, 0, 16.5), CRATE, 15), ("Crate", (-5.2, 1.0, 16.6), CRATE, 40),
                  ("Barrel", (5.4, 0, 17.5), BARREL, 0), ("Barrel", (6.1, 0, 18.3), BARREL, 0),
                  ("Crate", (4.8, 0, 26.0), CRATE, 30), ("Barrel", (-5.6, 0, 25.5), BARREL, 0),
                  ("Barrel", (-1.8, 0, 30.5), BARREL, 0), ("Crate", (2.2, 0, 31.0), CRATE, 10)]


GUN_WAVE = [("GunRifle1", "StreetRifle", (-2.5, 0, -5), 180), ("GunGunner", "StreetGunner", (1.5, 0, -2), 185),
            ("GunRifle2", "StreetRifle", (3.5, 0, -6), 195)]
CROSS_WAVE = [("CrossRifle1", "StreetRifle", (-3.0, 0, 24), 180), ("CrossGunner", "StreetGunner", (2.5, 0, 26), 175),
              ("CrossRifle2", "StreetRifle", (4.5, 0, 21), 200)]


def box(name, pos, size, colour, solid=False, yaw=0):
    """A plain coloured block of a landmark; `solid`: it has a box the bodies bump into."""
    o = {"name": name, "position": list(pos), "scale": list(size),
         "components": [comp("MeshFilter", primitive="Box"), comp("MeshRenderer", materials=[{"color": colour}])]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    if solid:
        o["components"].append(comp("BoxShape", size=[1, 1, 1]))
    return o


def cylinder(name, pos, size, colour, unlit=False):
    return {"name": name, "position": list(pos), "scale": list(size),
            "components": [comp("MeshFilter", primitive="Cylinder"),
                           comp("MeshRenderer", materials=[{"color": colour, "unlit": unlit}])]}


def kit(name, piece, pos, yaw=0):
    return citylib.place(name, citylib.PROPS + piece, pos, yaw)


def race_course():
    """Level 2's landmarks: a start gantry over the street, cones down the lane and a
    chequered finish arch at the far end."""
    red, white, dark = [0.85, 0.15, 0.12, 1], [0.95, 0.95, 0.95, 1], [0.12, 0.13, 0.16, 1]
    out = [box("GantryPostL", (-5.6, 3.2, -18), (0.5, 6.4, 0.5), dark, True),
           box("GantryPostR", (5.6, 3.2, -18), (0.5, 6.4, 0.5), dark, True),
           box("GantryBanner", (0, 6.0, -18), (11.7, 1.2, 0.3), red)]
    for i in range(6):
        out.append(box(f"Check{i}", (-4.2 + i * 1.7, 6.0, -18.2), (0.85, 1.2, 0.05), white if i % 2 else dark))
    out += [box("FinishPostL", (-5.6, 3.2, 57), (0.5, 6.4, 0.5), dark, True),
            box("FinishPostR", (5.6, 3.2, 57), (0.5, 6.4, 0.5), dark, True)]
    for i in range(8):
        out.append(box(f"Finish{i}", (-4.9 + i * 1.4, 6.0, 57), (1.4, 1.2, 0.3), white if i % 2 else dark))
    for i, z in enumerate(range(-14, 50, 8)):
        if abs(z - 20) > 5:  # the crossing stays clear
            out.append(kit(f"Cone{i}", "Kit.Cone", (0, 0, z)))
    return out


def checkpoint():
    """Level 3's landmark: the shooters' checkpoint at the foot of the street, a watchtower on
    the right kerb with barriers and crates along the kerbs, behind the start."""
    steel, wood = [0.3, 0.33, 0.36, 1], [0.55, 0.38, 0.2, 1]
    tz = -21
    out = [box(f"TowerLeg{i}", (7.4 + dx, 2.5, tz + dz), (0.25, 5, 0.25), steel, True)
           for i, (dx, dz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    out += [box("TowerDeck", (7.4, 5.1, tz), (2.6, 0.25, 2.6), wood),
            box("TowerRoof", (7.4, 6.9, tz), (3.0, 0.2, 3.0), [0.55, 0.15, 0.12, 1]),
            cylinder("TowerLamp", (7.4, 6.4, tz + 1.3), (0.35, 0.2, 0.35), [1, 0.85, 0.4, 1], True)]
    for i, (x, z, yaw) in enumerate(((-5.2, -22, 0), (-5.2, -19, 0), (5.2, -17, 0), (-4.6, -24, 90))):
        out.append(kit(f"Barrier{i}", "Kit.Barrier", (x, 0, z), yaw))
    out += [kit("CheckCrate1", "Kit.Crate", (-5.4, 0, -16)), kit("CheckCrate2", "Kit.Crate", (-5.4, 1.0, -16)),
            kit("CheckBarrel", "Kit.Barrel", (5.4, 0, -23))]
    return out


def gun_street(base="Levels/Level3"):
    """Level 3: the street's enemy area of shooters, cleared with the gun in the aim mode,
    then the crossing's marker beyond the checkpoint."""
    objs = [
        waypoints("GunPatrol", [(-3.5, 0, -7), (3.5, 0, -7), (3.5, 0, -1), (-3.5, 0, -1)]),
        enemies_area("GunArea", base, (0, 0, -8), 7, [n for n, *_ in GUN_WAVE],
                     [(-3.5, 0, 4), (3.5, 0, 4), (0, 0, 7), (-1.5, 0, 1)], "GunPatrol", AMBER, base),
    ]
    objs += [shooter(n, k, p, y, "GunPatrol", base) for n, k, p, y in GUN_WAVE]
    objs.append(marker("Checkpoint", (2.0, 0.05, 20), GOLD, False))
    return objs + checkpoint()


def statue():
    """Level 4's landmark: the four heroes on a plinth at the left kerb, facing the street."""
    stone = [0.62, 0.6, 0.56, 1]
    out = [box("Plinth", (-8.6, 0.6, -10), (3.0, 1.2, 7.0), stone, True),
           box("PlinthTop", (-8.6, 1.25, -10), (3.3, 0.1, 7.3), [0.5, 0.48, 0.45, 1])]
    for i, h in enumerate(HEROES):
        out.append({"name": f"Statue{h['name']}", "model": f"models/hero_{h['key']}",
                    "position": [-8.6, 1.3, -12.4 + i * 1.6], "rotation": [0, 90, 0]})
    return out


# Level 4's pads, one per hero after the first in swap order, in that hero's colour: each
# counts only that hero, so the swap button (Tab) is the way on.
SWAP_PADS = [("Marker1", "Bulwark"), ("Marker2", "Sabre"), ("Marker3", "Volt")]


# The pads' discs are 1.2 m wide and 0.1 m thick (the template's scale): sizes below are in
# metres and divided by it.
PAD_SCALE = (1.2, 0.1, 1.2)


def pad_light(name, y, width, height, colour, alpha, unlit=True):
    """A cylinder of light on a pad: `width` across, `height` tall, its foot `y` up."""
    return {"name": name, "position": [0, round((y + height / 2) / PAD_SCALE[1], 3), 0],
            "scale": [round(width / PAD_SCALE[0], 3), round(height / PAD_SCALE[1], 3), round(width / PAD_SCALE[2], 3)],
            "components": [comp("MeshFilter", primitive="Cylinder"),
                           comp("MeshRenderer", materials=[{"color": [colour[0], colour[1], colour[2], alpha],
                                                            "unlit": unlit}], castShadows=False)]}


def swap_plaza():
    """Each pad in its hero's colour, read from across the square: a bright beam 30 m tall in
    a softer column of light, a wide halo on the ground and a ring floating at head height."""
    colours = {h["name"]: h["colour"] for h in HEROES}
    nodes = {}
    for m, hero in SWAP_PADS:
        c = colours[hero]
        nodes[m] = {"components": [comp("ObjectiveTrigger", hero=f"Heroes/{hero}"),
                                   comp("MeshRenderer", materials=[{"color": c, "unlit": True}])],
                    "children": [pad_light("Glow", 0.1, 1.3, 30, c, 0.22), pad_light("Halo", 0.0, 3.6, 0.04, c, 0.45),
                                 pad_light("Ring", 3.2, 2.4, 0.3, c, 0.9), pad_light("RingCore", 3.15, 1.9, 0.4, c, 0.35)]}
        nodes[f"{m}/Beam"] = {"position": [0, round(15 / PAD_SCALE[1], 3), 0],
                              "scale": [round(0.35 / PAD_SCALE[0], 3), round(30 / PAD_SCALE[1], 3),
                                        round(0.35 / PAD_SCALE[2], 3)],
                              "components": [comp("MeshRenderer", materials=[{"color": [c[0], c[1], c[2], 0.85],
                                                                               "unlit": True}])]}
    return nodes


def mast():
    """Level 5's landmark: a red and white radio mast on the corner of the crossing, its
    light on top."""
    red, white = [0.85, 0.16, 0.12, 1], [0.95, 0.95, 0.95, 1]
    x, z = -8.5, 27.5
    out = [box("MastBase", (x, 0.4, z), (1.8, 0.8, 1.8), [0.35, 0.36, 0.4, 1], True)]
    for i in range(7):  # 3 m bands (the cylinder is 1 m tall at scale 1)
        out.append(cylinder(f"MastBand{i}", (x, 0.8 + 1.5 + i * 3, z), (0.8, 3, 0.8), red if i % 2 == 0 else white))
    out.append(cylinder("MastLight", (x, 21.95, z), (1.0, 0.3, 1.0), [1, 0.2, 0.1, 1], True))
    for i, y in enumerate((7, 13, 18.5)):
        out.append(box(f"MastArm{i}", (x, y, z), (3.6 - i * 0.8, 0.2, 0.2), [0.3, 0.3, 0.34, 1]))
    return out


def tornado_crossing(base="Levels/Level5"):
    """Level 5: the crossing's enemy area with the steerable tornado (the first objective's
    marker), its crates and barrels, then the marker up the street past the storm."""
    objs = [waypoints("CrossPatrol", [(-4, 0, 20), (4, 0, 20), (4, 0, 27), (-4, 0, 27)])]
    objs += [shooter(n, k, p, y, "CrossPatrol", base) for n, k, p, y in CROSS_WAVE]
    objs += [prop(f"{kind}{i + 1}", f"Kit.{kind}", pos, size, 2 if kind == "Crate" else 1.5, yaw)
             for i, (kind, pos, size, yaw) in enumerate(CROSSING_PROPS)]
    # The first objective's marker: the crossing's area and the tornado. The tornado stands
    # ahead of the hero facing up the street as the hero does, so the movement stick walks
    # both the same way.
    objs.append({"name": "Crossing", "active": False, "children": [
        # The whole junction: the hero walking up behind the tornado enters it wherever it
        # crosses the crossroads.
        enemies_area("TornadoArea", f"{base}/Crossing", (0, 0, 22), 12, [n for n, *_ in CROSS_WAVE],
                     [(-5, 0, 3), (5, 0, 3), (0, 0, 6), (-5, 0, -3)], "CrossPatrol", CYAN, base),
        {"template": "Tornado", "name": "Tornado", "position": [0, 0, TORNADO_Z], "components": [
            comp("Tornado", radius=9, pullInSpeed=0.5), comp("TornadoControl", movementSpeed=TORNADO_SPEED)],
            # A darker, denser column: the template's pale grey is lost against this street's sky.
            "nodes": {"Core": {"components": [comp("ParticleEffect", startColor=[0.36, 0.39, 0.46, 0.95],
                                                   endColor=[0.3, 0.32, 0.38, 0], emissionRate=90)]},
                      "Veil": {"components": [comp("ParticleEffect", startColor=[0.46, 0.48, 0.53, 0.7],
                                                   endColor=[0.4, 0.42, 0.46, 0])]}}}]})
    objs.append(marker("TaxiRank", (1.0, 0.05, 46), GOLD, False))
    return objs + mast()


def levels():
    def at(n, o):
        o["position"] = list(origin(n))
        return o
    return {"name": "Levels", "children": [
        at(1, {"template": "LevelTower", "name": "Level1", "active": False, "children": [yard_district()] + tutorial()}),
        at(2, {"name": "Level2", "active": False, "children": [
            avenue_district(), marker("CrossStreet", (0, 0.05, 20), GOLD, False, width=4.0),
            marker("FarEnd", (0, 0.05, 55), CYAN, False)] + race_course()}),
        at(3, {"name": "Level3", "active": False, "children": [lane_district()] + gun_street()}),
        at(4, {"template": "LevelMarkers", "name": "Level4", "active": False, "nodes": swap_plaza(),
               "children": [squares_district()] + statue()}),
        at(5, {"name": "Level5", "active": False, "children": [plaza_district()] + tornado_crossing()}),
        at(6, {"name": "Level6", "active": False, "children": [square_district()] + brawl_area() + giant_square()}),
    ]}


def level(obj, spawn, objectives, minutes=0, seconds=0, **extra):
    entry = {"LevelObject": f"Levels/{obj}", "PrimaryPlayer": {"PlayerIndex": 0, "SpawnPoint": f"Spawns/{spawn}"}}
    entry.update(extra)
    entry["Objectives"] = [{"FinishPoint": f"Levels/{obj}/{p}" if p else None, "Instruction": t} for p, t in objectives]
    entry["isTimeBased"] = bool(minutes or seconds)
    entry["Minutes"] = minutes
    entry["Seconds"] = seconds
    entry.setdefault("GiveReward", False)
    return entry


def tiers(best, rest):
    """Reward tiers: `best` coins with half of the clock or more left, else `rest` and one
    of the other kind."""
    return dict(GiveReward=True, RewardLevels=[
        {"MinTime": 50, "MaxTime": 100, "RewardInfo": [{"RewardType": "Coins", "RewardAmount": best}]},
        {"MinTime": 0, "MaxTime": 49, "RewardInfo": [{"RewardType": "Coins", "RewardAmount": rest},
                                                     {"RewardType": "Other", "RewardAmount": 1}]}])


def level_records():
    return [
        # The tutorial: its last step is the level's one objective, and no clock runs (so the
        # first tier always applies).
        level("Level1", "Level1Start", [(None, "Learn the controls: follow the steps")],
              Items=[{"Item": "Crate", "SpawnPoint": "Spawns/CrateSpot1"}], **tiers(100, 100)),
        # The car's timed run down the race course.
        level("Level2", "Level2Start", [("CrossStreet", "Press T to change into your car and drive to the crossing"),
                                        ("FarEnd", "Race to the finish arch before the clock runs out")], 1, 30,
              **tiers(400, 150)),
        # The gun against the street's shooters, then on past their checkpoint.
        level("Level3", "Level3Start", [(None, "Clear the street: pick the Gun, aim (R) and fire (J)"),
                                        ("Checkpoint", "Walk past the checkpoint to the crossing")], 2, 30,
              Items=[{"Item": "Crate", "SpawnPoint": "Spawns/CrateSpot3"}], **tiers(500, 200)),
        # Swapping heroes: each pad takes one hero only.
        level("Level4", "Level4Start", [("Marker1", "Press Tab to swap to Bulwark, then stand on the blue pad"),
                                        ("Marker2", "Swap again (Tab): Sabre takes the purple pad"),
                                        ("Marker3", "Swap once more (Tab): Volt takes the yellow pad")], 2, 0,
              **tiers(500, 200)),
        # The tornado: walk it into the plaza's shooters, then out of the storm.
        level("Level5", "Level5Start", [("Crossing", "Steer the tornado (W A S D) into the plaza's shooters"),
                                        ("TaxiRank", "Walk on up the street to the taxi rank")], 2, 30,
              **tiers(600, 250)),
        # The brawl, then the giant against the last wave.
        level("Level6", "Level6Start", [(None, "Beat the street brawlers: 3 left"),
                                        (None, "Beat the street brawlers: 2 left"),
                                        (None, "Beat the last street brawler"),
                                        ("Square", "Walk up to the square"),
                                        ("GiantSpot", "Become the giant (G): the last wave is coming"),
                                        (None, "Stomp the last wave: 3 heavies left"),
                                        (None, "Stomp the last wave: 2 heavies left"),
                                        (None, "Stomp the last heavy")], 3, 0,
              **tiers(1000, 400)),
    ]


def controller():
    assert len(INTROS) == len(level_records()), "one intro text per level"
    return {"name": "GameController", "tag": "GameController", "components": [comp(
        "Kiv_GameController",
        NextScene="GamePlay",
        Players=[{"PlayerObject": f"Heroes/{h['name']}/Robot", "PlayerControls": f"Canvas/HeroControls/{h['name']}"}
                 for h in HEROES],
        Game_Elements={
            "LevelComplete": "Canvas/LevelComplete", "FinalComplete": "Canvas/FinalComplete",
            "LevelFailed": "Canvas/LevelFailed", "ReasonObject": "Canvas/LevelFailed/Reason",
            "GameOverLogo": "Canvas/LevelFailed/Reason/Logo", "GameOverText": "Canvas/LevelFailed/Reason/ReasonText",
            "GameExit": "Canvas/GameExit", "PauseMenu": "Canvas/PauseMenu", "HelpScreen": "Canvas/HelpScreen",
            "LoadingScreen": "Canvas/LoadingScreen", "Timer": "Canvas/Timer", "Timer_txt": "Canvas/Timer/TimerText",
            "InstructionText": "Canvas/Instruction"},
        SFX_Elements={"BGMusicLoops": ["SFXController/Music"], "LevelCompleteSFX": "sfx/level_complete",
                      "LevelFailedSFX": "sfx/level_failed", "CountDown": "SFXController/CountDown"},
        PlayableLevels=6,
        Levels=level_records(),
        ReasonBased=True,
        States=[{"Icon": "ui/disc", "Reason": "Time ran out or you left the area"},
                {"Icon": "textures/soft_dot", "Reason": "Your hero was defeated"}],
        GameWinDelay=1.0,
        GameLooseDelay=1.0)]}


GIANT_LEVELS = {4, 6}
GIANT_RECHARGE = 8  # seconds before the giant's special can be used again


def recharge(button, seconds):
    """A special attack starts the recharge of its HUD button."""
    return {"target": button, "component": "CountDown", "op": "StartTimer", "arg": seconds}


def roster_objects():
    heroes = []
    for h in HEROES:
        heroes.append({"template": f"Hero{h['name']}", "name": h["name"], "position": [0, 0, -12],
                       "nodes": {"Change": {"components": [comp("Transformation", SwapButton="Canvas/Buttons/SwapBtn",
                                                                MegaTransformButton="Canvas/Buttons/GiantBtn")]},
                                 # The HUD's attack button is held as "FireBullets"; the
                                 # controller releases it when the body starts.
                                 "Robot": {"components": [comp("PlayerController",
                                                               fireButton="Canvas/RobotControls/AttackBtn",
                                                               SpecialUsed=[recharge("Canvas/Buttons/SpecialBtn",
                                                                                     h["recharge"])],
                                                               **aim_hud_fields())]}}})
    giant = {"template": "HeroGiant", "name": "Giant", "position": [0, 0, -12],
             "nodes": {"Change": {"components": [comp("Transformation", SwapButton="Canvas/Buttons/SwapBtn",
                                                      MegaTransformButton="Canvas/Buttons/GiantBtn",
                                                      IsMegaTransform=True, ChangeScale=True,
                                                      maxScale=round(GIANT_SCALE, 4), minScale=1, time=1.2)]},
                       "Body": {"components": [comp("PlayerController", fireButton="Canvas/GiantControls/AttackBtn",
                                                    SpecialUsed=[recharge("Canvas/GiantControls/SpecialBtn",
                                                                          GIANT_RECHARGE)])]}}}
    players = []
    for h in HEROES:
        base = f"Heroes/{h['name']}"
        players.append({
            "Name": h["name"], "status": True, "useSpecial": h["special"],
            "Player": f"{base}/Robot", "Camera": f"{base}/Camera", "PlayerControls": "Canvas/RobotControls",
            "TransformedObject": f"{base}/Form", "TransformedCamera": f"{base}/FormCamera",
            "TransformedControls": "Canvas/CarControls" if h["drive"] else "Canvas/CatControls",
            "TransformAnimation": f"{base}/Change", "TransformScript": f"{base}/Change", "Attack": h["attack"]})
    manager = comp(
        "Manager",
        Players=players,
        Giant={"Name": "Giant", "status": True, "useSpecial": True, "useSwapAttack": True,
               "TransformedObject": "Heroes/Giant/Body", "TransformedCamera": "Heroes/Giant/Camera",
               "TransformedControls": "Canvas/GiantControls", "TransformAnimation": "Heroes/Giant/Change",
               "TransformScript": "Heroes/Giant/Change", "Attack": "ui/icon_attack_ranger",
               "SpecialButton": "Canvas/GiantControls/SpecialBtn", "SwapingAttack": "Canvas/GiantControls/SwapAttackBtn"},
        CurrentType="Transformer",
        SpecialButton="Canvas/Buttons/SpecialBtn",
        AttackButton="Canvas/RobotControls/AttackBtn/Icon",
        TransformButton="Canvas/Buttons/TransformBtn",
        TransformedSpriteToCar="ui/button_to_car",
        TransformedSpriteToTransformer="ui/button_to_robot")
    health = comp("HealthManager", playerHealth=100, playerHealthSlider="Canvas/Health/Fill",
                  disableControlles=["Canvas/RobotControls", "Canvas/CarControls", "Canvas/CatControls",
                                     "Canvas/GiantControls", "Canvas/Buttons"],
                  controller="GameController")
    level_manager = comp(
        "LevelManager",
        Levels=[{"LevelName": f"Level {n}", "usesGiant": n in GIANT_LEVELS, "use1stRobot": True, "use2ndRobot": True,
                 "use3rdRobot": True, "use4thRobot": True} for n in range(1, 7)],
        Reference="Roster", HealthReference="Roster", GiantTransform="Canvas/Buttons/GiantBtn",
        SwapButton="Canvas/Buttons/SwapBtn", CarTransform="Canvas/Buttons/TransformBtn",
        SwapAttack="Canvas/GiantControls/SwapAttackBtn", SpecialAttackGiant="Canvas/GiantControls/SpecialBtn")
    return [
        {"name": "Heroes", "children": heroes + [giant]},
        {"name": "Roster", "components": [manager, health]},
        {"name": "HeroLevels", "components": [level_manager]},
    ]


# ---- The scene --------------------------------------------------------------------------

# ---- The districts ------------------------------------------------------------------------
# Each level plays in a district of its own, far from the others: its level object stands
# at the district's origin and holds the district's streets, buildings and landmark, so
# only the level being played is in the world (the controller removes the others' objects
# at the start). Positions inside a level are from its origin.
DISTRICT_SPACING = 400.0


def origin(n):
    return ((n - 1) * DISTRICT_SPACING, 0.0, 0.0)


def district_rng(n):
    """Each district's own random source: changing one district's plan leaves the others'
    blocks and props where they were."""
    return random.Random(1200 + n)


def beacon(name, pos, colour, radius=0.7):
    """A glowing cap on top of a landmark, seen through the haze."""
    return cylinder(name, pos, (radius, 0.5, radius), colour, True)


def yard_district():
    """Level 1, the training yard: a paved yard walled by low blocks, the tower at its far
    end, and the squad's headquarters (a tall block with a beacon) over it."""
    d = citylib.District(district_rng(1))
    d.paving((-10, 0, 10), (-20, -10, 0, 10, 20))
    d.paving((-10, 10), (-20, 20), "Kit.Grass")
    d.road_along_x(30, (-20, -10, 0, 10, 20))
    d.road(-30, 30, "Kit.RoadStraight", 90)
    d.road(30, 30, "Kit.RoadStraight", 90)
    d.kerbs()
    d.reserve(0, 40)
    d.keep_clear(0, 5, 6)
    d.keep_clear(0, -6, 4)
    hq_blue, hq_trim = [0.22, 0.36, 0.62, 1], [0.95, 0.75, 0.2, 1]
    hq = [box("HQ", (0, 18, 42), (9, 36, 9), hq_blue, True),
          box("HQBand1", (0, 12, 42), (9.3, 0.8, 9.3), hq_trim),
          box("HQBand2", (0, 24, 42), (9.3, 0.8, 9.3), hq_trim),
          box("HQTop", (0, 37, 42), (6, 2, 6), [0.16, 0.2, 0.3, 1]),
          beacon("HQBeacon", (0, 38.3, 42), [1, 0.8, 0.25, 1], 1.2)]
    for i, (x, z) in enumerate(((-4, -16), (4, -16), (-4, 18), (4, 18))):
        hq.append(kit(f"YardCone{i}", "Kit.Cone", (x, 0, z)))
    return citylib.district_root("District", d, hq)


def avenue_district():
    """Level 2, the avenue: a long straight run along a park, the cross avenue halfway, the
    start gantry and the finish arch, and the radio tower beyond the finish."""
    d = citylib.District(district_rng(2))
    d.road_along_z(0, range(-30, 71, 10), crosswalks=(-10, 40))
    d.road(0, 20, "Kit.RoadCross")
    d.road_along_x(20, (-30, -20, -10, 10, 20, 30))
    d.kerbs()
    d.paving((-20,), range(-30, 71, 10), "Kit.Grass")
    d.reserve(0, 80)
    d.keep_clear(0, -22, 4)
    # Nothing on the pavements along the run but the street lights at the kerbs: a car that
    # runs wide onto them drives on.
    d.keep_clear_rect(-15, -35, 15, 75)
    props = citylib.Props()
    for z, side, piece in ((-14, 1, "Kit.ParkedCar"), (36, -1, "Kit.Taxi"), (48, 1, "Kit.ParkedCarRed")):
        props.add(piece, (side * 3.6, 0, z), 0 if side > 0 else 180, ((1.9, 1.5, 4.2), (0, 0.75, 0)))
    props.add("Kit.Ramp", (-2.0, 0, 62), 180)
    for i, z in enumerate(range(-25, 70, 10)):
        props.add("Kit.Tree", (-20 + (i % 2) * 3 - 1.5, 0, z), d.rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
    red, white = [0.85, 0.16, 0.12, 1], [0.95, 0.95, 0.95, 1]
    tower = [box("TowerBase", (0, 1, 82), (6, 2, 6), [0.3, 0.31, 0.35, 1], True)]
    for i in range(10):  # 5 m bands
        tower.append(box(f"TowerBand{i}", (0, 4.5 + i * 5, 82), (3.2 - i * 0.18, 5, 3.2 - i * 0.18),
                         red if i % 2 == 0 else white))
    tower.append(beacon("TowerBeacon", (0, 52.3, 82), [1, 0.25, 0.15, 1], 1.0))
    return citylib.district_root("District", d, props.objs + tower)


def lane_district():
    """Level 3, the narrow lane: blocks right at the left kerb, one pavement on the right
    under the shooters' watchtower, crash barriers for cover, and the clock tower that
    closes the lane at the small crossing."""
    d = citylib.District(district_rng(3))
    d.road_along_z(0, range(-40, 41, 10), crosswalks=(-30,))
    d.road(0, 20, "Kit.RoadCross")
    d.road(-10, 20, "Kit.RoadStraight", 90)
    d.road(10, 20, "Kit.RoadStraight", 90)
    d.paving((10,), (-40, -30, -20, -10, 0, 10, 30, 40))
    d.reserve(0, 50)
    d.keep_clear(7.4, -21, 3)
    d.keep_clear(5.4, -17, 1.5)
    stone, dial = [0.7, 0.64, 0.52, 1], [0.97, 0.95, 0.86, 1]
    clock = [box("ClockTower", (0, 14, 52), (6, 28, 6), stone, True),
             box("ClockCornice", (0, 28.4, 52), (6.8, 0.8, 6.8), [0.5, 0.45, 0.38, 1]),
             box("ClockSpire", (0, 32, 52), (3, 6.5, 3), [0.3, 0.45, 0.4, 1]),
             cylinder("ClockFace", (0, 23, 48.9), (3.6, 0.1, 3.6), dial, True),
             beacon("ClockBeacon", (0, 35.5, 52), [1, 0.85, 0.4, 1], 0.8)]
    clock[3]["rotation"] = [90, 0, 0]
    clock.append(box("ClockHand", (0, 23.8, 48.8), (0.25, 1.6, 0.05), [0.1, 0.1, 0.12, 1]))
    # Cover: crash barriers at the kerbs between the start and the shooters.
    for i, (x, z, yaw) in enumerate(((-3.6, -14, 0), (3.6, -12, 0), (-3.6, 2, 0))):
        clock.append(citylib.place(f"Cover{i}", citylib.PROPS + "Kit.Barrier", (x, 0, z), yaw,
                                   components=citylib.box_collider((2, 0.8, 0.7), (0, 0.4, 0))))
    return citylib.district_root("District", d, clock)


def squares_district():
    """Level 4, two zones: the start's street and the pads' square, joined by a gate; the
    heroes' statue at the street's end and the squad tower over the square."""
    d = citylib.District(district_rng(4))
    d.road_along_z(0, (-40, -30, -20, -10), crosswalks=(-30,))
    d.kerbs()
    d.paving((-20, -10, 0, 10, 20), (0, 10, 20))
    d.paving((-20, 20), (20,), "Kit.Grass")
    d.reserve(0, 30)
    d.keep_clear(-8.6, -10, 5)
    d.keep_clear(0, 4, 8)
    stone, dark = [0.62, 0.6, 0.56, 1], [0.25, 0.27, 0.32, 1]
    gate = [box("GatePostL", (-5.8, 4, -4.6), (1.2, 8, 1.2), stone, True),
            box("GatePostR", (5.8, 4, -4.6), (1.2, 8, 1.2), stone, True),
            box("GateLintel", (0, 8.6, -4.6), (13, 1.4, 1.4), stone)]
    tower = [box("SquadTower", (0, 1.5, 32), (8, 3, 8), dark, True)]
    for i, h in enumerate(HEROES):  # a band in each hero's colour, the swap order upwards
        tower.append(box(f"SquadBand{h['name']}", (0, 3 + 4 + i * 8, 32), (6 - i * 0.6, 8, 6 - i * 0.6), h["colour"]))
    tower.append(beacon("SquadBeacon", (0, 35.3, 32), [1, 1, 1, 1], 1.0))
    return citylib.district_root("District", d, gate + tower)


def plaza_district():
    """Level 5, the storm plaza: the street opens onto a wide paved plaza, the radio mast on
    its corner, and the taxi rank on the street out of it."""
    d = citylib.District(district_rng(5))
    d.road_along_z(0, (-30, -20, -10, 0), crosswalks=(-10,))
    d.road_along_z(0, (50, 60, 70), crosswalks=(60,))
    d.kerbs()
    d.paving((-20, -10, 0, 10, 20), (10, 20, 30, 40))
    d.paving((-20, 20), (10, 40), "Kit.Grass")
    d.keep_clear(0, 22, 13)
    d.keep_clear(0, 6, 4)
    d.keep_clear(-8.5, 27.5, 3)
    props = citylib.Props()
    for z in (53, 58):
        props.add("Kit.Taxi", (-3.6, 0, z), 180, ((1.9, 1.5, 4.2), (0, 0.75, 0)))
    return citylib.district_root("District", d, props.objs)


def square_district():
    """Level 6, the great square: a street of brawlers opens onto a square wide enough for
    the giant, with the statue of the first giant at its far end."""
    d = citylib.District(district_rng(6))
    d.road_along_z(0, (-40, -30, -20, -10, 0), crosswalks=(-30,))
    d.kerbs()
    d.paving((-30, -20, -10, 0, 10, 20, 30), (10, 20, 30, 40, 50))
    d.paving((-30, 30), (10, 50), "Kit.Grass")
    d.keep_clear(0, 22, 14)
    d.keep_clear(0, 8, 4)
    d.keep_clear(0, 48, 6)
    stone = [0.6, 0.58, 0.55, 1]
    monument = [box("GiantPlinth", (0, 1.5, 48), (8, 3, 8), stone, True),
                box("GiantPlinthTop", (0, 3.1, 48), (8.6, 0.2, 8.6), [0.48, 0.46, 0.43, 1]),
                {"name": "GiantStatue", "model": "models/giant", "position": [0, 3.2, 48], "rotation": [0, 180, 0],
                 "scale": [1.8, 1.8, 1.8]}]
    props = citylib.Props()
    props.add("Kit.ParkedCar", (3.6, 0, -14), 0, ((1.9, 1.5, 4.2), (0, 0.75, 0)))
    return citylib.district_root("District", d, props.objs + monument)


def scene():
    objects = [
        controller(),
        citylib.sun_and_sky(),
    ] + roster_objects() + [
        {"name": "Crate", "position": [0, 0.5, 0],
         "components": [comp("MeshFilter", primitive="Box"),
                        comp("MeshRenderer", materials=[{"color": [0.6, 0.42, 0.2, 1]}])]},
        spawns(),
        levels(),
        # The shooters' bullets (levels 3 and 5), made ahead once for the scene.
        {"template": "BulletPool"},
        {"name": "SFXController", "position": [0, 2, -10], "children": [
            {"name": "CountDown", "active": False,
             "components": [comp("AudioSource", clip="sfx/countdown_tick", loop=True, playOnStart=True, volume=0.8)]},
            {"name": "TypeClick",
             "components": [comp("AudioSource", clip="sfx/type_click", playOnStart=False, volume=0.5)]},
            {"name": "Swap", "components": [comp("AudioSource", clip="sfx/hero_swap", playOnStart=False, volume=0.7)]},
            # Every HUD and panel button clicks, but the on-screen controls, whose presses are the
            # hero's own actions with their own sounds.
            {"name": "UiClick", "components": [
                comp("AudioSource", clip="sounds/click", playOnStart=False),
                comp("ButtonClickSounds", buttonsUnder="Canvas",
                     leaveOut=["Canvas/Buttons", "Canvas/GiantControls", "Canvas/RobotControls/AimBtn",
                               "Canvas/RobotControls/MissileBtn"])]},
            # The gameplay theme, on the music bus (the player's music volume); the level's end
            # switches it off with the rest of BGMusicLoops.
            {"name": "Music", "components": [comp("AudioSource", clip="music/gameplay_theme", loop=True, playOnStart=True,
                                                  volume=0.55, priority=0, bus="Music")]}]},
        {"name": "Leaderboard", "components": [comp("GPG_Manager")]},
        # The developer's buttons (Canvas/Demo) show only in runs started with --dev.
        {"name": "Demo", "components": [comp("KivDemo", panel="Canvas/Demo")]},
        canvas(),
    ]
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The gameplay scene, made by tools/scenes/make_gameplay.py: six districts of the city kit, "
                        "one per level, the level controller with six levels, the hero roster (Ranger, Bulwark, Sabre, Volt and the "
                        "giant) and the HUD."),
            "objects": objects}


BENCH = ROOT / "data" / "scenes" / "CombatBench.json"


def bench_arena():
    """What every figure's scene stands on: sun and sky, an 80 m ground with its navigation
    surface, the square patrol circuit "Patrol" and a hero health that never runs out."""
    return [
        citylib.sun_and_sky(),
        citylib.ground(center=(0, -0.5, 0), size=(80, 1, 80)),
        {"name": "Patrol", "components": [comp("WaypointCircuit", closed=True)],
         "children": [{"name": f"P{i}", "position": list(p)} for i, p in enumerate(
             [(-8, 0, -8), (8, 0, -8), (8, 0, 8), (-8, 0, 8)])]},
        {"name": "Health", "components": [comp("HealthManager", playerHealth=1000000)]},
    ]


def combat_bench(count=20):
    """The fight figure's scene: `count` brawlers in a ring around the Ranger, who has health
    to spare, on an open street with a navigation surface; they see all round, chase and swing."""
    import math
    enemies = []
    for i in range(count):
        a = 2 * math.pi * i / count
        r = 6 + 3 * (i % 3)
        pos = [round(r * math.sin(a), 3), 0, round(r * math.cos(a), 3)]
        enemies.append({"template": "EnemyBrawler", "name": f"Brawler{i + 1}", "position": pos,
                        "rotation": [0, round(math.degrees(a) + 180, 1), 0],
                        "components": [comp("CircuitFollower", circuit="Patrol"),
                                       comp("FieldOfView", viewAngle=360)]})
    hero = {"template": "HeroRanger", "name": "Ranger",
            "nodes": {"Camera": {"active": True}}}
    objects = bench_arena() + [
        hero,
        {"name": "Enemies", "children": enemies},
    ]
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The combat figure's scene, made by tools/scenes/make_gameplay.py: twenty street brawlers "
                        "around the Ranger, who has health to spare (bench/run: combat_20_enemies_*)."),
            "objects": objects}


def dump(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def main():
    files = [(SCENE, dump(scene())), (BENCH, dump(combat_bench()))]
    for h in HEROES:
        files.append((TEMPLATES / f"Hero{h['name']}.json", dump(hero_template(h))))
    files.append((TEMPLATES / "HeroGiant.json", dump(giant_template())))
    files.append((TEMPLATES / "EnemyBrawler.json", dump(brawler_template())))
    for name in STREET_SHOOTERS:
        files.append((TEMPLATES / f"{name}.json", dump(street_shooter_template(name))))
    status = 0
    for path, text in files:
        status |= citylib.check_or_write(path, text, "tools/scenes/make_gameplay.py")
    if "--check" not in sys.argv:
        for old in ("HeroBlaze", "HeroRook"):
            (TEMPLATES / f"{old}.json").unlink(missing_ok=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
