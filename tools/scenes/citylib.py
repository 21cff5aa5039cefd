"""Pieces of the city kit placed on its 10 m grid, shared by the scene generators.

A street runs along z at x = 0 with a cross street along x; buildings line both sides
with a second row behind for the skyline, and props stand on the sidewalks. `District`
lays out a street plan of its own (roads and open ground cell by cell) and fills the blocks
in around it. Every function takes the generator's own seeded random source, so each scene
(and each district) keeps its own street.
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


# ---- Districts ------------------------------------------------------------------------
# A district is a street plan on the 10 m grid: its road tiles and its open tiles
# (pavement and grass), given cell by cell; the blocks around are filled in from them. The
# first ring of cells around the open ground gets solid buildings facing it, the ring behind
# that the skyline; kerbs get street lights and a bench, tree or bin each.

FACING = {(1, 0): 90, (-1, 0): -90, (0, 1): 0, (0, -1): 180}  # yaw that turns a front to face (dx, dz)


def _cell(x, z):
    return (int(round(x / TILE)), int(round(z / TILE)))


class District:
    """Collects a district's tiles; `build` fills the blocks in and returns the pieces."""

    def __init__(self, rng):
        self.rng = rng
        self.roads = {}    # cell -> (piece, yaw)
        self.open = {}     # cell -> piece
        self.reserved = set()  # cells kept free of buildings (a landmark stands there)
        self.clear = []    # (x, z, radius): no prop within
        self.clear_rects = []  # (x0, z0, x1, z1): no prop but the street lights within

    def road(self, x, z, piece="Kit.RoadStraight", yaw=0):
        self.roads[_cell(x, z)] = (piece, yaw)

    def road_along_z(self, x, zs, crosswalks=()):
        for z in zs:
            self.road(x, z, "Kit.RoadCrosswalk" if z in crosswalks else "Kit.RoadStraight")

    def road_along_x(self, z, xs):
        for x in xs:
            self.road(x, z, "Kit.RoadStraight", 90)

    def paving(self, xs, zs, piece="Kit.Sidewalk"):
        for x in xs:
            for z in zs:
                if _cell(x, z) not in self.roads:
                    self.open[_cell(x, z)] = piece

    def kerbs(self):
        """Pavement on every free cell beside a road."""
        for (cx, cz) in list(self.roads):
            for dx, dz in FACING:
                c = (cx + dx, cz + dz)
                if c not in self.roads and c not in self.open and c not in self.reserved:
                    self.open[c] = "Kit.Sidewalk"

    def reserve(self, x, z):
        self.reserved.add(_cell(x, z))

    def keep_clear(self, x, z, radius):
        self.clear.append((x, z, radius))

    def keep_clear_rect(self, x0, z0, x1, z1):
        self.clear_rects.append((x0, z0, x1, z1))

    def _is_clear(self, x, z, light=False):
        if not light and any(x0 <= x <= x1 and z0 <= z <= z1 for x0, z0, x1, z1 in self.clear_rects):
            return False
        return all((x - cx) ** 2 + (z - cz) ** 2 > r * r for cx, cz, r in self.clear)

    def ground_box(self):
        """The invisible floor under the open ground and the solid blocks around it (the
        skyline behind them is out of reach): centre and size."""
        walk = set(self.roads) | set(self.open)
        cells = walk | self._ring(walk) | self.reserved
        xs = [c[0] for c in cells]
        zs = [c[1] for c in cells]
        lo = (min(xs) * TILE - TILE / 2, min(zs) * TILE - TILE / 2)
        hi = (max(xs) * TILE + TILE / 2, max(zs) * TILE + TILE / 2)
        return ((lo[0] + hi[0]) / 2, -0.5, (lo[1] + hi[1]) / 2), (hi[0] - lo[0], 1, hi[1] - lo[1])

    @staticmethod
    def _ring(cells, corners=True):
        """The cells next to `cells` (with `corners`, diagonally too)."""
        steps = [(dx, dz) for dx in (-1, 0, 1) for dz in (-1, 0, 1) if (dx or dz) and (corners or not (dx and dz))]
        out = set()
        for (cx, cz) in cells:
            for dx, dz in steps:
                c = (cx + dx, cz + dz)
                if c not in cells:
                    out.add(c)
        return out

    def _facing(self, cell, towards):
        """The yaw that turns a building on `cell` to the nearest of `towards`."""
        cx, cz = cell
        for (dx, dz), yaw in FACING.items():
            if (cx + dx, cz + dz) in towards:
                return yaw
        for dx in (-1, 1):  # only a corner touches: face along x
            for dz in (-1, 1):
                if (cx + dx, cz + dz) in towards:
                    return FACING[(dx, 0)]
        return 0

    def build(self, prefix=""):
        rng = self.rng
        objs = []
        walk = set(self.roads) | set(self.open)
        for i, (c, (piece, yaw)) in enumerate(sorted(self.roads.items())):
            objs.append(place(f"{prefix}Road {i}", ROADS + piece, (c[0] * TILE, 0, c[1] * TILE), yaw))
        for i, (c, piece) in enumerate(sorted(self.open.items())):
            objs.append(place(f"{prefix}Paving {i}", ROADS + piece, (c[0] * TILE, 0, c[1] * TILE)))
        first = sorted(self._ring(walk) - self.reserved)
        # The skyline: one block straight behind the first row, none round the corners.
        second = sorted(self._ring(walk | set(first), corners=False) - self.reserved)
        n = 0
        for solid, ring, towards in ((True, first, walk), (False, second, set(first))):
            for c in ring:
                style = BUILDING_STYLES[rng.randrange(len(BUILDING_STYLES))]
                extra = {"components": box_collider((9, 30, 9), (0, 15, 0))} if solid else {}
                objs.append(place(f"{prefix}Building {n}", BUILDINGS + style, (c[0] * TILE, 0, c[1] * TILE),
                                  self._facing(c, towards), **extra))
                n += 1
        props = Props()
        for c in sorted(self.open):
            roads = [(dx, dz) for (dx, dz) in FACING if (c[0] + dx, c[1] + dz) in self.roads]
            x, z = c[0] * TILE, c[1] * TILE
            if roads:
                dx, dz = roads[0]
                lx, lz = x + dx * 3.8 - dz * 3, z + dz * 3.8 - dx * 3
                if self._is_clear(lx, lz, light=True):
                    props.add("Kit.StreetLight", (lx, 0, lz), FACING[(dx, dz)], ((0.4, 5, 0.4), (0, 2.5, 0)))
                px, pz = x + dx * 1.5 + dz * 2, z + dz * 1.5 + dx * 2
            elif rng.random() < 0.5:
                px, pz = x + rng.uniform(-2.5, 2.5), z + rng.uniform(-2.5, 2.5)
                dx, dz = 0, 1
            else:
                continue
            if not self._is_clear(px, pz):
                continue
            kind = rng.randrange(4)
            if kind == 0:
                props.add("Kit.Bench", (px, 0, pz), FACING[(dx, dz)], ((0.8, 1, 2), (0, 0.5, 0)))
            elif kind == 1:
                props.add("Kit.Tree", (px, 0, pz), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
            elif kind == 2:
                props.add("Kit.Bin", (px, 0, pz), 0, ((0.6, 1, 0.6), (0, 0.5, 0)))
            else:
                props.add("Kit.TreePine", (px, 0, pz), rng.uniform(0, 360), ((0.6, 4, 0.6), (0, 2, 0)))
        for o in props.objs:
            o["name"] = prefix + o["name"]
        return objs + props.objs


def district_root(name, plan, extra_children=()):
    """The district's static pieces in one batch, on its invisible floor."""
    centre, size = plan.ground_box()
    return {"name": name, "components": [{"type": "StaticBatch"}],
            "children": [ground(center=centre, size=size)] + plan.build() + list(extra_children)}
