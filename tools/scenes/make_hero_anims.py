#!/usr/bin/env python3
"""Writes the robot heroes' animation controllers into data/resources/anim/hero/, one pair
per robot body so that the five stay alike:

  anim/hero/NAME         locomotion: "Grounded" (Idle, Walk and Run blended by "Turn" and
                         "Forward"), "Airborne" while "OnGround" is false, "Crouching" while
                         "Crouch" is set, and "Dead" on the trigger "Dead"; combat, from
                         "Grounded": the blows "Melee1", "Melee2", "MeleeSpecial" while "Melee"
                         is held and "Sword1", "Sword2", "SwordSpecial" while "Sword" is held
                         (which one by the random "Special", 0..9), the specials "Special1" to
                         "Special3" by "SpecialBase", "Hit" on the trigger "Hit" (nothing
                         sets it yet); "SwordOut" and "SwordBack" are played by the fist/sword
                         switch
  anim/hero/NAME_change  the change object: "TransformerToCar" and "CarToTransformer" play
                         once and hold their last pose; "Rest" (no clip) waits between

Every blow's `AttackBehaviour` takes the swing sound's source from the template
data/templates/SwingAudio.json (also written here: an AudioSource on "sfx/swing").

The clips are the robot model's own animations ("models/hero_ranger#Walk", "models/giant#Run").
A combat state names its clip only when the model file has that animation (a clip the model
lacks is an error line when the graph first runs); until then the state plays nothing, and
its hooks still run. The output is committed and a test regenerates it (`--check` fails
when it is stale, also when a model file gained or lost one of the combat clips).

    tools/scenes/make_hero_anims.py          # write the controllers
    tools/scenes/make_hero_anims.py --check  # exit 1 when a committed controller is stale
"""
import json
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "data" / "resources" / "anim" / "hero"
# The blows' swing sound: each blow's AttackBehaviour makes its own copy of this template's
# sound source (under the scene's "Audio" object) and plays the controller's swing `Clip` on it.
SWING_AUDIO = "SwingAudio"
SWING_TEMPLATE = ROOT / "data" / "templates" / f"{SWING_AUDIO}.json"

# Robot name in the controller's path -> model file of the robot body.
ROBOTS = {
    "ranger": "models/hero_ranger",
    "bulwark": "models/hero_bulwark",
    "sabre": "models/hero_sabre",
    "volt": "models/hero_volt",
    "giant": "models/giant",
}

FADE = 0.1  # seconds of cross-fade between locomotion states
ATTACK_FADE = 0.1  # seconds of cross-fade into and out of a blow

# Blows of one attack type, picked by the random "Special" (0..9) while the button is
# held: the first blow half the time, the second 3 in 10, the heavy one 2 in 10.
BLOW_PICKS = [
    ("1", [["Special", "<", 5]]),
    ("2", [["Special", ">", 4], ["Special", "<", 8]]),
    ("Special", [["Special", ">", 7]]),
]
SPECIALS = 3  # "Special1".."Special3", started by "SpecialBase" = 1..3


def model_animations(model):
    """Names of the animations in data/resources/MODEL.glb (none when the file is not there)."""
    path = ROOT / "data" / "resources" / f"{model}.glb"
    if not path.exists():
        return set()
    data = path.read_bytes()
    length, kind = struct.unpack_from("<II", data, 12)
    if kind != 0x4E4F534A:  # the JSON chunk comes first in a .glb
        sys.exit(f"{path}: no JSON chunk first")
    doc = json.loads(data[20:20 + length])
    return {a.get("name", "") for a in doc.get("animations", [])}


def one_shot(name, clip, hooks=None):
    """A state that plays its clip once (when there is one) and goes back to "Grounded" at its end."""
    state = {"name": name}
    if clip:
        state["clip"] = clip
    state["transitions"] = [{"to": "Grounded", "exitTime": 0.95, "duration": ATTACK_FADE}]
    if hooks:
        state["hooks"] = hooks
    return state


def one_shot_dead(clip):
    """The "Dead" state: its clip ends lying on the ground and holds that pose."""
    return {"name": "Dead", "clip": clip} if clip else {"name": "Dead"}


def combat_states(clip):
    states = []
    for kind in ("Melee", "Sword"):
        for suffix, _ in BLOW_PICKS:
            states.append(one_shot(kind + suffix, clip(kind + suffix),
                                   [{"type": "AttackBehaviour", "fields": {"Audio": SWING_AUDIO}}]))
    for n in range(1, SPECIALS + 1):
        states.append(one_shot(f"Special{n}", clip(f"Special{n}"), ["AnimatorBehaviourSpecial"]))
    states.append(one_shot("Hit", clip("Hit")))
    states.append(one_shot("SwordOut", clip("SwordOut")))
    states.append(one_shot("SwordBack", clip("SwordBack")))
    return states


def combat_entries():
    """Transitions out of "Grounded" into a flinch, the blows and the specials. Not from any
    state: a dead body must stay down whatever the buttons ask."""
    out = [{"to": "Hit", "when": [["Hit"]], "duration": ATTACK_FADE}]
    for kind in ("Melee", "Sword"):
        for suffix, pick in BLOW_PICKS:
            out.append({"to": kind + suffix, "when": [[kind]] + pick, "duration": ATTACK_FADE})
    for n in range(1, SPECIALS + 1):
        out.append({"to": f"Special{n}", "when": [["SpecialBase", "==", n]], "duration": ATTACK_FADE})
    return out


def locomotion(name, model):
    clip = lambda c: f"{model}#{c}"
    have = model_animations(model)
    combat_clip = lambda c: clip(c) if c in have else None
    return {
        "comment": f"The {name} robot on foot, written by tools/scenes/make_hero_anims.py: "
                   "ThirdPersonCharacter drives Forward, Turn, OnGround, Jump, JumpLeg and Crouch; "
                   "Walk and Run carry the root motion that moves the body. PlayerController drives "
                   "Melee, Sword, Shoot, Aim (the gun's aim mode; no state reads it yet), Special and SpecialBase; the blows and specials carry the "
                   "hooks that switch the hit boxes on.",
        "parameters": {
            "Forward": "float",
            "Turn": "float",
            "Jump": "float",
            "JumpLeg": "float",
            "OnGround": {"type": "bool", "default": True},
            "Crouch": "bool",
            "Dead": "trigger",
            "Melee": "bool",
            "Sword": "bool",
            "Shoot": "bool",
            "Aim": "bool",
            "Special": "int",
            "SpecialBase": "int",
            "Hit": "trigger",
        },
        "layers": [{
            "name": "Base",
            "default": "Grounded",
            "states": [
                {"name": "Grounded",
                 # Idle also sits at the turn ends, so turning on the spot stays on the spot.
                 "blend": {"x": "Turn", "y": "Forward", "clips": [
                     {"clip": clip("Idle"), "at": [0, 0]},
                     {"clip": clip("Walk"), "at": [0, 0.5]},
                     {"clip": clip("Run"), "at": [0, 1]},
                     {"clip": clip("Idle"), "at": [-1, 0]},
                     {"clip": clip("Idle"), "at": [1, 0]}]},
                 "transitions": [
                     {"to": "Airborne", "when": [["OnGround", "false"]], "duration": FADE},
                     {"to": "Crouching", "when": [["Crouch"]], "duration": 0.2}] + combat_entries()},
                {"name": "Airborne", "clip": clip("Airborne"),
                 "transitions": [{"to": "Grounded", "when": [["OnGround"]], "duration": FADE}]},
                {"name": "Crouching", "clip": clip("Crouch"),
                 "transitions": [
                     {"to": "Airborne", "when": [["OnGround", "false"]], "duration": FADE},
                     {"to": "Grounded", "when": [["Crouch", "false"]], "duration": 0.2}]},
                one_shot_dead(combat_clip("Dead")),
            ] + combat_states(combat_clip),
            "anyState": [{"to": "Dead", "when": [["Dead"]], "duration": FADE}],
        }],
    }


def change(name, model):
    return {
        "comment": f"The {name} robot's change object, written by tools/scenes/make_hero_anims.py: "
                   "Transformation plays TransformerToCar or CarToTransformer once; the last pose holds.",
        "layers": [{
            "name": "Base",
            "default": "Rest",
            "states": [
                {"name": "Rest"},
                {"name": "TransformerToCar", "clip": f"{model}#TransformerToCar"},
                {"name": "CarToTransformer", "clip": f"{model}#CarToTransformer"},
            ],
        }],
    }


def swing_template():
    return {"format": "titanshift-scene", "version": 1,
            "comment": ("The blows' swing sound source, made by tools/scenes/make_hero_anims.py: the heroes' "
                        "AttackBehaviour hooks play the PlayerController's swing clip on a copy of it."),
            "objects": [{"name": SWING_AUDIO, "components": [
                {"type": "AudioSource", "fields": {"clip": "sfx/swing", "playOnStart": False, "volume": 0.8}}]}]}


def files():
    out = {}
    for name, model in ROBOTS.items():
        out[f"{name}.json"] = locomotion(name, model)
        out[f"{name}_change.json"] = change(name, model)
    return {k: json.dumps(v, indent=1) + "\n" for k, v in out.items()}


def main():
    wanted = {OUT / n: text for n, text in files().items()}
    wanted[SWING_TEMPLATE] = json.dumps(swing_template(), indent=1) + "\n"
    if "--check" in sys.argv:
        stale = [p for p, text in wanted.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
        stale += [p for p in OUT.glob("*.json") if p not in wanted]
        for p in stale:
            print(f"{p} is stale: run tools/scenes/make_hero_anims.py", file=sys.stderr)
        return 1 if stale else 0
    OUT.mkdir(parents=True, exist_ok=True)
    for p, text in wanted.items():
        p.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
