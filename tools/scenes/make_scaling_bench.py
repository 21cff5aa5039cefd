#!/usr/bin/env python3
"""Writes the scenes of the enemy-count figure: data/scenes/ScalingBench10.json,
ScalingBench50.json and ScalingBench200.json.

Each is the combat figure's arena with `count` street brawlers in rings around the Ranger,
who has health to spare; they see all round, chase and swing, as in CombatBench. The rings
widen with the count so that two hundred still stand apart when the fight starts
(bench/run: enemies_scaling).

    tools/scenes/make_scaling_bench.py          # write the scenes
    tools/scenes/make_scaling_bench.py --check  # exit 1 when a committed file is stale
"""
import math
import sys
from pathlib import Path

import citylib
from make_gameplay import bench_arena, comp, dump

ROOT = Path(__file__).resolve().parents[2]
COUNTS = (10, 50, 200)


def scaling_bench(count):
    rings = max(3, count // 20)
    enemies = []
    for i in range(count):
        a = 2 * math.pi * i / count
        r = 6 + 3 * (i % rings)
        pos = [round(r * math.sin(a), 3), 0, round(r * math.cos(a), 3)]
        enemies.append({"template": "EnemyBrawler", "name": f"Brawler{i + 1}", "position": pos,
                        "rotation": [0, round(math.degrees(a) + 180, 1), 0],
                        "components": [comp("CircuitFollower", circuit="Patrol"),
                                       comp("FieldOfView", viewAngle=360)]})
    hero = {"template": "HeroRanger", "name": "Ranger", "nodes": {"Camera": {"active": True}}}
    return {"format": "titanshift-scene", "version": 1,
            "comment": (f"The enemy-count figure's scene, made by tools/scenes/make_scaling_bench.py: {count} street "
                        "brawlers around the Ranger, who has health to spare (bench/run: enemies_scaling)."),
            "objects": bench_arena() + [hero, {"name": "Enemies", "children": enemies}]}


def main():
    status = 0
    for n in COUNTS:
        path = ROOT / "data" / "scenes" / f"ScalingBench{n}.json"
        status |= citylib.check_or_write(path, dump(scaling_bench(n)), "tools/scenes/make_scaling_bench.py")
    return status


if __name__ == "__main__":
    sys.exit(main())
