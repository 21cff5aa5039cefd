#!/usr/bin/env python3
"""Writes the robot heroes' animation controllers into data/resources/anim/hero/, one pair
per robot body so that the five stay alike:

  anim/hero/NAME         locomotion: "Grounded" (Idle, Walk and Run blended by "Turn" and
                         "Forward"), "Airborne" while "OnGround" is false, "Crouching" while
                         "Crouch" is set, and "Dead" on the trigger "Dead"
  anim/hero/NAME_change  the change object: "TransformerToCar" and "CarToTransformer" play
                         once and hold their last pose; "Rest" (no clip) waits between

The clips are the robot model's own animations ("models/hero_ranger#Walk", "models/giant#Run").
The output is committed and a test regenerates it (`--check` fails when it is stale).

    tools/scenes/make_hero_anims.py          # write the controllers
    tools/scenes/make_hero_anims.py --check  # exit 1 when a committed controller is stale
"""
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "data" / "resources" / "anim" / "hero"

# Robot name in the controller's path -> model file of the robot body.
ROBOTS = {
    "ranger": "models/hero_ranger",
    "bulwark": "models/hero_bulwark",
    "sabre": "models/hero_sabre",
    "volt": "models/hero_volt",
    "giant": "models/giant",
}

FADE = 0.1  # seconds of cross-fade between locomotion states


def locomotion(name, model):
    clip = lambda c: f"{model}#{c}"
    return {
        "comment": f"The {name} robot on foot, written by tools/scenes/make_hero_anims.py: "
                   "ThirdPersonCharacter drives Forward, Turn, OnGround, Jump, JumpLeg and Crouch; "
                   "Walk and Run carry the root motion that moves the body.",
        "parameters": {
            "Forward": "float",
            "Turn": "float",
            "Jump": "float",
            "JumpLeg": "float",
            "OnGround": {"type": "bool", "default": True},
            "Crouch": "bool",
            "Dead": "trigger",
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
                     {"to": "Crouching", "when": [["Crouch"]], "duration": 0.2}]},
                {"name": "Airborne", "clip": clip("Airborne"),
                 "transitions": [{"to": "Grounded", "when": [["OnGround"]], "duration": FADE}]},
                {"name": "Crouching", "clip": clip("Crouch"),
                 "transitions": [
                     {"to": "Airborne", "when": [["OnGround", "false"]], "duration": FADE},
                     {"to": "Grounded", "when": [["Crouch", "false"]], "duration": 0.2}]},
                {"name": "Dead"},
            ],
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


def files():
    out = {}
    for name, model in ROBOTS.items():
        out[f"{name}.json"] = locomotion(name, model)
        out[f"{name}_change.json"] = change(name, model)
    return {k: json.dumps(v, indent=1) + "\n" for k, v in out.items()}


def main():
    wanted = files()
    if "--check" in sys.argv:
        stale = [n for n, text in wanted.items()
                 if not (OUT / n).exists() or (OUT / n).read_text(encoding="utf-8") != text]
        stale += [p.name for p in OUT.glob("*.json") if p.name not in wanted]
        for n in stale:
            print(f"{OUT / n} is stale: run tools/scenes/make_hero_anims.py", file=sys.stderr)
        return 1 if stale else 0
    OUT.mkdir(parents=True, exist_ok=True)
    for n, text in wanted.items():
        (OUT / n).write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
