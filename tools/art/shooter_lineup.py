#!/usr/bin/env python3
"""Two scenes to look at the shooting enemies and their props in the game's own renderer
(not committed; previews, like tools/art/preview.py's):

- OUT/ShooterStreet.json: the GamePlay street from behind a hero, as a player sees it:
  a rifleman, a gunner and a brawler 8-16 m ahead, two more shooters 28-36 m down the
  street, a bullet in flight and the curled cat in the air.
- OUT/ShooterLineup.json: the same models side by side from the front, close, beside the
  ranger for size, with the hero's blaster and a bullet at hand height.

    python3 tools/art/shooter_lineup.py /tmp/lineup
    build/app/titanshift --headless --scene /tmp/lineup/ShooterStreet.json --screenshot /tmp/street.png
"""
import json
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "scenes"))
from citylib import Props, buildings, city, place, sidewalk_props, street, sun_and_sky  # noqa: E402


def camera(pos, rot, fov):
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(pos), "rotation": list(rot),
            "components": [{"type": "Camera", "fields": {"fieldOfView": fov, "clearMode": "Sky", "farClip": 400}}]}


def town():
    rng = random.Random(3)
    props = Props()
    sidewalk_props(rng, props)
    return city(street() + buildings(rng) + props.objs)


def scene(comment, objs):
    return {"format": "titanshift-scene", "version": 1, "comment": comment, "objects": objs}


def street_view():
    objs = [camera((0.6, 3.4, -7.0), (12, 0, 0), 55), sun_and_sky()]
    objs.append(place("Ranger", "models/hero_ranger", (0, 0, 0)))
    objs.append(place("Rifleman", "models/enemy_rifle", (2.6, 0, 8), 195))
    objs.append(place("Gunner", "models/enemy_gunner", (-3.0, 0, 12), 165))
    objs.append(place("Brawler", "models/enemy_brawler", (0.6, 0, 16), 180))
    objs.append(place("Far Rifleman", "models/enemy_rifle", (4.5, 0, 28), 200))
    objs.append(place("Far Gunner", "models/enemy_gunner", (-4.0, 0, 36), 160))
    objs.append(place("Bullet", "models/bullet", (1.6, 1.3, 4.5), 195))
    objs.append({"name": "Cat", "model": "models/cat_flying", "position": [-2.0, 3.2, 7.0], "rotation": [30, 40, 20]})
    objs.append(town())
    return scene("The shooters down the GamePlay street from behind a hero (tools/art/shooter_lineup.py).", objs)


def lineup():
    objs = [camera((0, 1.9, 9.5), (6, 180, 0), 45), sun_and_sky()]
    # The camera looks down -Z, so the world's +X is the screen's left.
    for name, model, x in (("Rifleman", "models/enemy_rifle", 3.6), ("Gunner", "models/enemy_gunner", 1.2),
                           ("Ranger", "models/hero_ranger", -1.3), ("Brawler", "models/enemy_brawler", -3.8)):
        objs.append(place(name, model, (x, 0, 0), 0 if name != "Ranger" else -20))  # a model faces +Z: the camera
    objs.append(place("Blaster", "models/hero_gun", (-0.1, 1.2, 1.6), 90))
    objs.append(place("Bullet", "models/bullet", (-0.1, 1.75, 1.6), 90))
    objs.append({"name": "Cat", "model": "models/cat_flying", "position": [-1.4, 3.3, -1.0], "rotation": [20, 60, 15]})
    objs.append(town())
    return scene("The shooters, the ranger, the brawler, the blaster, a bullet and the flying cat side by side "
                 "(tools/art/shooter_lineup.py).", objs)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "/tmp/lineup")
    out.mkdir(parents=True, exist_ok=True)
    for name, doc in (("ShooterStreet", street_view()), ("ShooterLineup", lineup())):
        (out / (name + ".json")).write_text(json.dumps(doc, indent=1) + "\n", encoding="utf-8")
        print("wrote", out / (name + ".json"))


if __name__ == "__main__":
    main()
