"""Pieces of the city kit placed on its 10 m grid, shared by the scene generators.

A street runs along z at x = 0 with a cross street along x; buildings line both sides
with a second row behind for the skyline, and props stand on the sidewalks. Every function
takes the generator's own seeded random source, so each scene keeps its own street.
"""

TILE = 10.0
ROADS = "models/city_roads#"
BUILDINGS = "models/city_buildings#"
PROPS = "models/city_props#"

BUILDING_STYLES = [
    "Kit.BuildingA_3", "Kit.BuildingA_6", "Kit.BuildingA_10",
    "Kit.BuildingB_2", "Kit.BuildingB_3", "Kit.BuildingB_4",
    "Kit.BuildingC_2", "Kit.BuildingC_3", "Kit.BuildingC_5",
]


def place(name, model, pos, yaw=0.0, **extra):
    """A placed model entry (poses rounded to the millimetre)."""
    o = {"name": name, "model": model, "position": [round(v, 3) for v in pos]}
    if yaw:
        o["rotation"] = [0, round(yaw, 3), 0]
    o.update(extra)
    return o


def box_collider(size, center=(0, 0, 0), walkable=False):
    """A box shape with the navigation surface of the same box."""
    return [
        {"type": "BoxShape", "fields": {"size": list(size), "center": list(center)}},
        {"type": "NavSurface", "fields": {"size": list(size), "center": list(center), "walkable": walkable}},
    ]


def street(z_range=range(-30, 61, 10), cross_z=20, crosswalks=(10, 30)):
    """Road tiles of the main street and the cross street, and the sidewalks beside them."""
    objs = []
    for i, z in enumerate(z_range):
        if z == cross_z:
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadCross", (0, 0, z)))
        elif z in crosswalks:
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadCrosswalk", (0, 0, z)))
        else:
            objs.append(place(f"Road {i}", ROADS + "Kit.RoadStraight", (0, 0, z)))
    for i, x in enumerate((-30, -20, -10, 10, 20, 30)):
        objs.append(place(f"Cross Road {i}", ROADS + "Kit.RoadStraight", (x, 0, cross_z), 90))
    n = 0
    for x in (-10, 10):
        for z in z_range:
            if z == cross_z:
                continue
            objs.append(place(f"Sidewalk {n}", ROADS + "Kit.Sidewalk", (x, 0, z)))
            n += 1
    return objs


def buildings(rng, z_range=range(-30, 61, 10), cross_z=20):
    """Two rows of buildings on each side, fronts to the street; the first row is solid."""
    objs = []
    n = 0
    for side, x in ((-1, -20), (1, 20)):
        for z in z_range:
            if z == cross_z:
                continue
            style = BUILDING_STYLES[rng.randrange(len(BUILDING_STYLES))]
            yaw = 90 if side < 0 else -90  # fronts face the street
            objs.append(place(f"Building {n}", BUILDINGS + style, (x, 0, z), yaw,
                              components=box_collider((9, 30, 9), (0, 15, 0))))
            n += 1
        # A second row behind, for the skyline.
        for z in z_range:
            if z == cross_z:
                continue
            style = BUILDING_STYLES[rng.randrange(len(BUILDING_STYLES))]
            objs.append(place(f"Building {n}", BUILDINGS + style, (x + side * 10, 0, z), 90 if side < 0 else -90))
            n += 1
    return objs


class Props:
    """Collects prop entries with running names ("Bench 3")."""

    def __init__(self):
        self.objs = []
        self.n = 0

    def add(self, piece, pos, yaw=0.0, collider=None):
        extra = {}
        if collider:
            extra["components"] = box_collider(*collider)
        self.objs.append(place(f"{piece[4:]} {self.n}", PROPS + piece, pos, yaw, **extra))
        self.n += 1


def sidewalk_props(rng, props, z_range=range(-30, 61, 10), cross_z=20):
    """Street lights along both kerbs and a bench, tree, bin or pine by each."""
    for side in (-1, 1):
        x_kerb = side * 6.2
        for z in z_range:
            if z == cross_z:
                continue
            props.add("Kit.StreetLight", (x_kerb, 0, z - 3), 90 if side < 0 else -90, ((0.4, 5, 0.4), (0, 2.5, 0)))
            kind = rng.randrange(4)
            if kind == 0:
                props.add("Kit.Bench", (side * 8.5, 0, z + 2), 90 if side < 0 else -90, ((0.8, 1, 2), (0, 0.5, 0)))
            elif kind == 1:
                props.add("Kit.Tree", (side * 8.0, 0, z + 1), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
            elif kind == 2:
                props.add("Kit.Bin", (side * 8.8, 0, z + 1.5), 0, ((0.6, 1, 0.6), (0, 0.5, 0)))
                props.add("Kit.Hydrant", (x_kerb + side * 0.4, 0, z + 3.5))
            else:
                props.add("Kit.TreePine", (side * 8.0, 0, z + 1), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))


def city(children):
    """The street, the buildings and the props never move: one StaticBatch merges their
    meshes into a few draw calls (their colliders and nav surfaces stay as they are)."""
    return {"name": "City", "components": [{"type": "StaticBatch"}], "children": children}


def sun_and_sky(shadow_distance=60):
    return {"name": "Sun", "rotation": [52, -38, 0],
            "components": [{"type": "Light", "fields": {"intensity": 1.3, "color": "#FFF1DC", "ambient": "#56627E",
                                                        "groundAmbient": "#40382F", "shadowDistance": shadow_distance,
                                                        "skyZenith": "#3D7BD9", "skyHorizon": "#BFD8F0",
                                                        "fog": True, "fogColor": "#BFD8F0", "fogStart": 70,
                                                        "fogEnd": 240}}]}


def ground(center=(0, -0.5, 15), size=(120, 1, 120)):
    """The invisible floor under the tiles: one box the bodies stand on."""
    return {"name": "Ground", "position": list(center),
            "components": [{"type": "BoxShape", "fields": {"size": list(size)}},
                           {"type": "NavSurface", "fields": {"size": list(size)}}]}


def check_or_write(out, text, generator):
    """--check: 1 when the committed file differs from `text`; otherwise writes it."""
    import sys
    if "--check" in sys.argv:
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            print(f"{out} is stale: run {generator}", file=sys.stderr)
            return 1
        return 0
    out.write_text(text, encoding="utf-8")
    return 0
