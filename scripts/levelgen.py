#!/usr/bin/env python3
"""Writes the generated ordinary levels from the difficulty curve.

    scripts/levelgen.py            # write every level the curve lists
    scripts/levelgen.py 12 13      # write only the levels of these indices (0-based)
    scripts/levelgen.py --check    # exit 1 naming every file that differs from what the curve gives
    scripts/levelgen.py --table    # print the level table of content/locations/README.md

Reads content/data/Curve.json: per level its land, name, fights (groups of enemy types),
mechanics and tasks. Writes, per level, content/locations/LocationNN.json (the path, the enemy
groups, the ground, the scenery, the props), and rewrites the generated part of the level list in
content/scenes/Level.json and of the tasks in content/data/Achievements.json. Hand-made levels
(those the curve marks "handMade") are listed but never written.

Every choice that looks random comes from a generator seeded by the level's file name, so a rerun
writes the same files byte for byte; edit the curve and rerun, or edit a written location by hand
and leave it out of later runs.
"""
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

# The rig and the gun (see content/locations/README.md).
EYE = 1.6
FLYER_LIFT = 2.0
ROAD_WIDTH = 4.6
STEP_RISE = 0.25
STEP_RUN = 0.7
TILE = 30.0          # fog is worked out per mesh corner: no flat piece longer than this
MAX_OBJECTS = 245    # a level stays under about 250 objects

FLYERS = {"Fly", "FlyPurple", "FlyDesert", "FlySamurai", "FlyBoss"}
BOSSES = {"GladiatorBoss", "DaemonBoss", "GhostBoss", "LavaBoss", "FlyBoss"}
# Bosses stand further back: the big ones so the whole figure is on screen, the throwers so their
# fire and lava balls take long enough on the way for the slower guns to shoot them down.
BOSS_STEP_BACK = {"GladiatorBoss": 2.0, "GhostBoss": 2.0, "DaemonBoss": 4.0, "LavaBoss": 2.0, "FlyBoss": 4.0}
BIG = BOSSES | {"Cyclop", "Manyhandsman", "SuperBarrel"}
GOLDEN = {"Golden", "GoldGnaar", "GoldCyclop", "GoldDaemonBoss"}
BOX_TASKS = {"HitToRedBox": "RedBox", "HitToBlueBox": "BlueBox", "HitToGreenBox": "GreenBox",
             "HitToPurpleBox": "PurpleBox"}

# Each land's look: ground colours and the scenery it draws from, with weights and sizes.
LANDS = {
    "Meadow": {
        "road": "#cfc7b8", "square": "#bdb3a2", "top": "#79c850", "wall": "#a39a8e", "gap": "#5aa9d6",
        "gapName": "Brook",
        "big": [("House", 3), ("Windmill", 1)],
        "small": [("Tree", 6), ("Bush", 4), ("Flowers", 3), ("Pine", 3), ("Rock", 2), ("Fence", 2),
                  ("Crate", 1)],
        "scale": {"Tree": (0.9, 1.45), "Pine": (1.0, 1.4), "Bush": (0.8, 1.35), "Rock": (0.8, 1.3)},
    },
    "Autumn": {
        "road": "#c9b38f", "square": "#b89f78", "top": "#c8b658", "wall": "#9c8a70", "gap": "#6c9fb8",
        "gapName": "Creek",
        "big": [("House", 2), ("Windmill", 1)],
        "small": [("AutumnTree", 7), ("AutumnBush", 4), ("HayBale", 3), ("Pumpkin", 3), ("Pine", 2),
                  ("Scarecrow", 1), ("Fence", 2), ("Rock", 1), ("Lantern", 1)],
        "scale": {"AutumnTree": (0.9, 1.45), "Pine": (1.0, 1.4), "AutumnBush": (0.8, 1.3), "Rock": (0.8, 1.3)},
    },
    "Desert": {
        "road": "#d8b27a", "square": "#c99f66", "top": "#e8c383", "wall": "#c29255", "gap": "#8a6a45",
        "gapName": "Ravine",
        "big": [("Mesa", 2), ("Pillar", 1)],
        "small": [("Cactus", 7), ("SandRock", 5), ("Skull", 1), ("Torch", 1), ("Bones", 2)],
        "scale": {"Cactus": (0.8, 1.3), "SandRock": (0.8, 1.6), "Mesa": (6, 10)},
    },
    "Snow": {
        "road": "#d9e2ea", "square": "#c5d0da", "top": "#eef4fa", "wall": "#a9b6c2", "gap": "#bfe3f2",
        "gapName": "FrozenCreek",
        "big": [("House", 1), ("SnowPine", 2)],
        "small": [("SnowPine", 8), ("SnowRock", 4), ("Snowman", 2), ("IceBlock", 2), ("Pine", 1),
                  ("Lamp", 1)],
        "scale": {"SnowPine": (0.9, 1.5), "SnowRock": (0.8, 1.4), "Pine": (1.0, 1.3)},
    },
}
# Props that stand tall enough to need room from the path and the lines of fire.
WIDE = {"House": 7.0, "Windmill": 8.0, "Mesa": 9.0, "Pillar": 4.5, "SnowPine": 3.0}


def r2(v):
    v = round(v, 2)
    return int(v) if v == int(v) else v


def fwd(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def right(yaw):
    a = math.radians(yaw)
    return (math.cos(a), -math.sin(a))


def yaw_to(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) % 360


def at(pos, yaw, depth, side):
    f, r = fwd(yaw), right(yaw)
    return (pos[0] + f[0] * depth + r[0] * side, pos[1] + f[1] * depth + r[1] * side)


def seg_dist(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    l2 = ax * ax + az * az
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / l2))
    return math.hypot(p[0] - a[0] - ax * t, p[1] - a[1] - az * t)


def yaw3(y):
    return [0, r2(y % 360), 0]


class Level:
    """One level being laid out: the path, its fights and what stands around them."""

    def __init__(self, entry, index):
        self.e = entry
        self.index = index
        self.file = entry["file"]
        self.land = LANDS[entry["land"]]
        self.rng = random.Random(self.file)
        self.points = []      # (x, h, z, yaw, state, count)
        self.groups = []      # lists of (type, x, h, z, yaw, specific)
        self.fights = []      # per fight: stop index, stop xz, facing, height, enemy depth, types
        self.children = []    # the scenery and the ground, in file order
        self.props = []       # children of "Props"
        self.barrels = []
        self.lines = []       # (from xz, to xz, margin): lines of fire and the path, kept clear
        self.keepout = []     # (xz, radius)
        self.terrace = None   # (z0, height) once the path has climbed
        self.road_end = 0.0   # where the low road stops before a climb
        self.hostage = None
        self.key = None

    # --- the path ----------------------------------------------------------------------------
    def add_point(self, xz, h, yaw, state, count=0):
        self.points.append((xz[0], h, xz[1], yaw % 360, state, count))
        return len(self.points) - 1

    def layout(self):
        e = self.e
        fights = e["fights"]
        mech = e.get("mechanics", {})
        climb = mech.get("jump") or mech.get("stairs")
        climb_after = climb["afterFight"] if climb else -1
        height = 0.0
        pos = (0.0, 0.0)
        yaw = 0.0
        self.add_point(pos, 0, 0, "Empty")
        # The first stop is a short walk on, the first group in view from the start.
        first_turn = self.rng.uniform(-12, 12)
        pos = at(pos, 0, self.rng.uniform(8, 10), 0)
        yaw = first_turn
        for fi, fight in enumerate(fights):
            number = fi + 1
            last = number == len(fights)
            # The facing of this stop: straight on before a climb and at the last fight (the finale
            # stands along +z past the finish), otherwise a gentle bend.
            if number == climb_after or (last and not mech.get("bonus")):
                yaw = 0.0 if number == climb_after else max(-8.0, min(8.0, yaw))
            depth = fight.get("depth", self.rng.uniform(11.5, 13))
            groups = fight["groups"]
            count = sum(len(g) for g in groups)
            stop = self.add_point(pos, height, yaw, "Fight", count)
            self.place_fight(stop, pos, yaw, height, depth, groups, fight)
            # The way on.
            if number == climb_after:
                self.climb(pos, height, depth, climb, "jump" if mech.get("jump") else "stairs")
                height = climb["height"]
                pos = (self.points[-1][0], self.points[-1][2])
                yaw = 0.0
                nxt = self.rng.uniform(6, 7.5)
                bend = self.rng.uniform(-10, 10)
                pos = at(pos, 0, nxt, 0)
                yaw = bend
                continue
            if last:
                break
            pos = at(pos, yaw, depth - 1.0, 0)
            bend = self.rng.uniform(8, 20) * self.rng.choice([-1, 1])
            if abs(yaw + bend) > 28:
                bend = -bend
            yaw += bend
        last_stop = self.points[-1]
        lpos = (last_stop[0], last_stop[2])
        lyaw = last_stop[3]
        bonus = mech.get("bonus")
        if bonus:
            byaw = max(-8.0, min(8.0, ((lyaw + 180) % 360) - 180))
            bpos = at(lpos, lyaw, 4.0, 0)
            self.add_point(bpos, height, byaw, "Bonus", 1)
            gpos = at(bpos, byaw, 12.5, self.rng.uniform(-0.8, 0.8))
            self.groups.append([(bonus, gpos[0], height, gpos[1], yaw_to(gpos, bpos), "Bonus")])
            self.lines.append((bpos, gpos, 2.5))
            self.add_square(bpos, byaw, height, 12.5)
            lpos, lyaw = bpos, byaw
        fyaw = max(-8.0, min(8.0, ((lyaw + 180) % 360) - 180))
        fin = at(lpos, lyaw, 4.5, 0)
        self.add_point(fin, height, fyaw, "Empty")
        # Give each walk point the yaw of the way on; fight points keep their facing.
        pts = self.points
        for i in range(len(pts) - 1):
            x, h, z, y, s, c = pts[i]
            if s in ("Empty", "Jump", "Stairs"):
                y = yaw_to((x, z), (pts[i + 1][0], pts[i + 1][2]))
                if i == 0:
                    y = 0.0 if abs(((y + 180) % 360) - 180) < 0.01 else y
                pts[i] = (x, h, z, y, s, c)
        # The finish and what the finale builds past it stand clear of scenery.
        self.keepout.append((fin, 6.0))
        self.lines.append((fin, (fin[0], fin[1] + 40), 12.0))
        # The start button, 5 ahead of the first point.
        self.keepout.append(((0, 5), 3.0))

    def place_fight(self, stop, pos, yaw, h, depth, groups, fight):
        """Stands the fight's groups ahead of its stop and lays its square."""
        types = [t for g in groups for t in g]
        info = {"stop": stop, "pos": pos, "yaw": yaw, "h": h, "depth": depth, "types": types,
                "fight": fight, "enemies": []}
        for gi, group in enumerate(groups):
            n = len(group)
            d = depth + gi * 1.5
            if n == 1:
                sides = [self.rng.uniform(-0.6, 0.6)]
            elif n == 2:
                s = self.rng.uniform(1.3, 1.9)
                sides = [-s, s]
            else:
                sides = [-2.1, 0.0, 2.1]
            if gi % 2 == 1 and n < 3:
                sides = [s + self.rng.uniform(-0.4, 0.4) for s in sides]
            members = []
            for t, side in zip(group, sides):
                dd = d + BOSS_STEP_BACK.get(t, 0.0) + self.rng.uniform(-0.6, 0.6)
                p = at(pos, yaw, dd, side)
                members.append((t, p[0], h, p[1], yaw_to(p, pos), "None"))
                info["enemies"].append((p, t))
                self.lines.append((pos, p, 1.5))
            self.groups.append(members)
        self.fights.append(info)
        far = max(math.hypot(p[0] - pos[0], p[1] - pos[1]) for p, _ in info["enemies"])
        self.add_square(pos, yaw, h, far)
        # Shots that miss fly on past the enemies: keep that stretch clear too.
        self.lines.append((pos, at(pos, yaw, far + 12, 0), 4.0))

    def climb(self, pos, h, depth, climb, kind):
        """The way from a fight up onto the high ground: a jump over a gap or a flight of stairs."""
        rise = climb["height"]
        edge = at(pos, 0, depth - 0.5, 0)
        self.add_point(edge, h, 0, "Empty")
        if kind == "jump":
            gap0 = edge[1] + 2.0
            gap1 = gap0 + climb.get("gap", 4.5)
            top = (edge[0], gap1 + 1.5)
            self.add_point(top, rise, 0, "Jump")
            self.terrace = (gap1, rise)
            width = 80.0
            cx = edge[0]
            self.children.append({"name": self.land["gapName"], "position": [r2(cx), 0.03, r2((gap0 + gap1) / 2)],
                                  "scale": [width, 0.06, r2(gap1 - gap0)],
                                  "components": [mesh(self.land["gap"])]})
            self.lines.append(((cx - 40, (gap0 + gap1) / 2), (cx + 40, (gap0 + gap1) / 2), (gap1 - gap0) / 2 + 1))
            self.road_end = gap0
        else:
            steps = int(round(rise / STEP_RISE))
            z0 = edge[1] + 0.6
            for s in range(steps):
                top_h = STEP_RISE * (s + 1)
                self.children.append({"name": f"Step{s}", "position": [r2(edge[0]), r2(top_h / 2), r2(z0 + STEP_RUN * (s + 0.5))],
                                      "scale": [5, r2(top_h), STEP_RUN], "layer": 9,
                                      "components": [mesh(self.land["square"] if s % 2 else self.land["road"]), {"type": "BoxCollider"}]})
            for side in (-2.8, 2.8):
                for w in range(0, steps, 2):
                    wh = STEP_RISE * (w + 2) + 0.5
                    self.children.append({"name": f"StairWall{'Left' if side < 0 else 'Right'}{w // 2}",
                                          "position": [r2(edge[0] + side), r2(wh / 2), r2(z0 + STEP_RUN * (w + 1))],
                                          "scale": [0.6, r2(wh), r2(STEP_RUN * 2)],
                                          "components": [mesh(self.land["wall"])]})
            z1 = z0 + STEP_RUN * steps
            top = (edge[0], z1 + 0.6)
            self.add_point(top, rise, 0, "Stairs")
            self.terrace = (z1, rise)
            self.lines.append((edge, top, 3.5))
            self.road_end = edge[1] + 0.6

    # --- ground ------------------------------------------------------------------------------
    def add_square(self, pos, yaw, h, far):
        c = at(pos, yaw, (far + 7.0) / 2 + 1.5, 0)
        length = far - 3.0 + 8.0
        self.children.append({"name": f"Square{len(self.points) - 1}", "position": [r2(c[0]), r2(h - 0.055), r2(c[1])],
                              "rotation": yaw3(yaw), "scale": [8.4, 0.2, r2(min(length, TILE))], "layer": 9,
                              "components": [mesh(self.land["square"])]})

    def ground(self):
        """The roads between the stops and, once the path has climbed, the high ground under it."""
        pts = self.points
        n = 0
        for i in range(len(pts) - 1):
            a, b = pts[i], pts[i + 1]
            if b[4] == "Jump":
                # The road runs to the near edge of the gap; the far bank is its own ground.
                end = (a[0], self.road_end)
                self.road((a[0], a[2]), end, a[1], n)
                n += 1
                continue
            if b[4] == "Stairs":
                self.road((a[0], a[2]), (a[0], self.road_end), a[1], n)
                n += 1
                continue
            self.road((a[0], a[2]), (b[0], b[2]), b[1], n)
            n += 1
        last = pts[-1]
        self.road((last[0], last[2]), at((last[0], last[2]), last[3], 8, 0), last[1], n)
        if self.terrace:
            z0, rise = self.terrace
            xs = [p[0] for p in pts] + [m[1] for g in self.groups for m in g]
            zs = [p[2] for p in pts] + [m[3] for g in self.groups for m in g]
            x0, x1 = min(xs) - 24, max(xs) + 24
            z1 = max(zs) + 26
            cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
            self.children.append({"name": "TerraceGround", "layer": 9,
                                  "position": [r2(cx), r2(rise / 2 - 0.3), r2(cz)],
                                  "scale": [r2(x1 - x0), r2(rise + 0.6), r2(z1 - z0)],
                                  "components": [{"type": "BoxCollider"}]})
            self.children.append({"name": "TerraceWall", "position": [r2(cx), r2(rise / 2 - 0.06), r2(cz)],
                                  "scale": [r2(x1 - x0), r2(rise - 0.12), r2(z1 - z0)],
                                  "components": [mesh(self.land["wall"])]})
            nx = max(1, math.ceil((x1 - x0) / TILE))
            nz = max(1, math.ceil((z1 - z0) / TILE))
            tw, tl = (x1 - x0) / nx, (z1 - z0) / nz
            k = 0
            for ix in range(nx):
                for iz in range(nz):
                    self.children.append({"name": f"TerraceTop{k}",
                                          "position": [r2(x0 + tw * (ix + 0.5)), r2(rise - 0.06), r2(z0 + tl * (iz + 0.5))],
                                          "scale": [r2(tw + 0.02), 0.12, r2(tl + 0.02)],
                                          "components": [mesh(self.land["top"])]})
                    k += 1

    def road(self, a, b, h, n):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        if length < 0.5:
            return
        y = yaw_to(a, b)
        pieces = max(1, math.ceil((length + 2.3) / TILE))
        for p in range(pieces):
            t0, t1 = p / pieces, (p + 1) / pieces
            c = (a[0] + (b[0] - a[0]) * (t0 + t1) / 2, a[1] + (b[1] - a[1]) * (t0 + t1) / 2)
            self.children.append({"name": f"Road{n}" + (f"_{p}" if pieces > 1 else ""),
                                  "position": [r2(c[0]), r2(h - 0.07), r2(c[1])], "rotation": yaw3(y),
                                  "scale": [ROAD_WIDTH, 0.2, r2(length / pieces + 2.3 / pieces)], "layer": 9,
                                  "components": [mesh(self.land["road"])]})
        self.lines.append((a, b, ROAD_WIDTH / 2 + 1.0))

    # --- what reacts ---------------------------------------------------------------------------
    def fight_at(self, number):
        return self.fights[number - 1]

    def props_and_features(self):
        mech = self.e.get("mechanics", {})
        for b in mech.get("barrels", []):
            f = self.fight_at(b)
            side = 2.0 if f["fight"].get("hostageSide", -1) < 0 else -2.0
            p = at(f["pos"], f["yaw"], f["depth"] - 1.2, side)
            self.barrels.append({"template": "props/Barrel", "name": f"Barrel{len(self.barrels) + 1}",
                                 "position": [r2(p[0]), r2(f["h"]), r2(p[1])], "rotation": yaw3(f["yaw"] + 180)})
        if "hostage" in mech:
            f = self.fight_at(mech["hostage"])
            side = f["fight"].get("hostageSide", -1) * 3.4
            p = at(f["pos"], f["yaw"], f["depth"] + 0.4, side)
            kills = sum(len(self.fights[i]["types"]) for i in range(mech["hostage"]))
            self.hostage = {"template": "props/Hostage", "name": "Hostage",
                            "components": [{"type": "HostageUc", "needKill": kills}],
                            "position": [r2(p[0]), r2(f["h"]), r2(p[1])], "rotation": yaw3(yaw_to(p, f["pos"]))}
            self.keepout.append((p, 2.0))
        if "key" in mech:
            f = self.fight_at(mech["key"])
            p = at(f["pos"], f["yaw"], 11.0, self.rng.uniform(-0.6, 0.6))
            self.key = {"template": "props/Key", "name": "Key", "position": [r2(p[0]), r2(f["h"] + 3.1), r2(p[1])]}
        for task in self.e.get("tasks", []):
            if task["type"] in BOX_TASKS:
                f = self.fight_at(task["fight"])
                tall = any(t in FLYERS or t in BIG for t in f["types"])
                shelf = "props/TallShelf" if tall else "props/Shelf"
                sp = at(f["pos"], f["yaw"], 8.0, 0)
                self.props.append({"template": shelf, "position": [r2(sp[0]), r2(f["h"]), r2(sp[1])],
                                   "rotation": yaw3(f["yaw"])})
                side = self.rng.choice([-1.4, 1.4])
                bp = at(f["pos"], f["yaw"], 8.0, side)
                top = 4.4 if tall else 3.2
                box = BOX_TASKS[task["type"]]
                self.props.append({"template": f"props/{box}", "name": box,
                                   "position": [r2(bp[0]), r2(f["h"] + top), r2(bp[1])], "rotation": yaw3(f["yaw"] + 180)})
        if "chain" in mech:
            f = self.fight_at(mech["chain"])
            target = f["enemies"][0][0]
            d = math.hypot(target[0] - f["pos"][0], target[1] - f["pos"][1]) - 1.6
            gp = at(f["pos"], f["yaw"], d, 0)
            ang = math.radians(yaw_to(f["pos"], target) - f["yaw"])
            side = math.sin(ang) * d
            cp = at(f["pos"], f["yaw"], d, side)
            self.props.append({"template": "props/Gallows", "position": [r2(gp[0]), r2(f["h"]), r2(gp[1])],
                               "rotation": yaw3(f["yaw"])})
            self.props.append({"template": "props/Chain", "name": "Chain", "position": [r2(cp[0]), r2(f["h"] + 4.8), r2(cp[1])],
                               "rotation": yaw3(f["yaw"])})
        if "stones" in mech:
            f = self.fight_at(mech["stones"])
            p = at(f["pos"], f["yaw"], 8.5, self.rng.choice([-4.8, 4.8]))
            self.props.append({"template": "props/Stones", "position": [r2(p[0]), r2(f["h"]), r2(p[1])],
                               "rotation": yaw3(f["yaw"] + 180)})
        for b in mech.get("boxes", []):
            f = self.fight_at(b)
            p = at(f["pos"], f["yaw"], 6.5, self.rng.choice([-4.2, 4.2]))
            self.props.append({"template": "props/Box", "position": [r2(p[0]), r2(f["h"]), r2(p[1])],
                               "rotation": yaw3(f["yaw"] + 180)})
        if "sign" in mech:
            f = self.fight_at(mech["sign"])
            p = at(f["pos"], f["yaw"], f["depth"], self.rng.choice([-5.6, 5.6]))
            self.props.append({"template": "props/SpinningSign", "position": [r2(p[0]), r2(f["h"]), r2(p[1])],
                               "rotation": yaw3(f["yaw"] + 180)})
        if "balloon" in mech:
            f = self.fight_at(mech["balloon"])
            p = at(f["pos"], f["yaw"], f["depth"], self.rng.choice([-4.8, 4.8]))
            self.props.append({"template": "props/Balloon", "position": [r2(p[0]), r2(f["h"]), r2(p[1])],
                               "rotation": yaw3(f["yaw"] + 180)})
        if "bird" in mech:
            f = self.fight_at(mech["bird"])
            side = self.rng.choice([-1, 1])
            p = at(f["pos"], f["yaw"], f["depth"] + 4, side * 13)
            self.props.append({"template": "props/Bird", "position": [r2(p[0]), r2(f["h"] + 14), r2(p[1])],
                               "rotation": yaw3(f["yaw"] - side * 90)})

    # --- scenery -------------------------------------------------------------------------------
    def clear_of_lines(self, p, radius):
        for a, b, margin in self.lines:
            if seg_dist(p, a, b) < margin + radius:
                return False
        for c, r in self.keepout:
            if math.hypot(p[0] - c[0], p[1] - c[1]) < r + radius:
                return False
        return True

    def scenery(self, budget):
        land = self.land
        rng = self.rng
        placed = []

        def pick(options):
            total = sum(w for _, w in options)
            x = rng.uniform(0, total)
            for name, w in options:
                x -= w
                if x <= 0:
                    return name
            return options[-1][0]

        def height_at(p):
            if self.terrace and p[1] >= self.terrace[0]:
                xs = [q[0] for q in self.points]
                if min(xs) - 24 <= p[0] <= max(xs) + 24:
                    return self.terrace[1]
            return 0.0

        pts = [(p[0], p[2]) for p in self.points]
        tries = 0
        bigs = 0
        while len(placed) < budget and tries < 3000:
            tries += 1
            i = rng.randrange(len(pts) - 1)
            a, b = pts[i], pts[i + 1]
            t = rng.random()
            base = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            y = yaw_to(a, b) if math.hypot(b[0] - a[0], b[1] - a[1]) > 0.1 else 0
            big = bigs < 4 and rng.random() < 0.12
            name = pick(land["big"] if big else land["small"])
            radius = WIDE.get(name, 1.5)
            side = rng.choice([-1, 1]) * rng.uniform(5 + radius, 20 + radius)
            p = at(base, y, rng.uniform(-4, 4), side)
            if p[1] < -12:
                continue
            if not self.clear_of_lines(p, radius):
                continue
            if any(math.hypot(p[0] - q[0], p[1] - q[1]) < radius + r for q, r in placed):
                continue
            placed.append((p, radius))
            if big:
                bigs += 1
            obj = {"template": f"scenery/{name}", "position": [r2(p[0]), r2(height_at(p)), r2(p[1])]}
            if name in ("House", "Windmill"):
                obj["rotation"] = yaw3(yaw_to(p, base))
            else:
                obj["rotation"] = yaw3(rng.randrange(360))
            lo, hi = land["scale"].get(name, (1, 1))
            if hi != 1 or lo != 1:
                s = r2(rng.uniform(lo, hi))
                obj["scale"] = [s, s, s]
            self.children.append(obj)

    # --- the file ------------------------------------------------------------------------------
    def build(self):
        self.layout()
        self.ground()
        self.props_and_features()
        fixed = len(self.children) + len(self.props) + len(self.barrels) + 4
        self.scenery(max(20, min(self.e.get("scenery", 70), MAX_OBJECTS - fixed - count_template_objects(self.props))))
        return self.render()

    def render(self):
        e = self.e
        comment = e.get("comment", "")
        head = {"$comment": f"Level {self.index + 1}: {e['name']}, {e['land']}. {comment}".strip(),
                "name": self.file}
        pp = []
        for x, h, z, y, s, c in self.points:
            pp.append(json.dumps({"position": [r2(x), r2(h), r2(z)], "rotation": yaw3(y), "actionState": s,
                                  "enemyCount": c}))
        gg = []
        for g in self.groups:
            members = [json.dumps({"enemyType": t, "position": [r2(x), r2(h), r2(z)], "rotation": yaw3(y),
                                   "specificType": sp}) for t, x, h, z, y, sp in g]
            gg.append('{"enemyList": [\n        ' + ",\n        ".join(members) + "]}")
        out = json.dumps(head)[:-1]
        out += ', "components": [{"type": "LevelData", "enemyListData": "data/EnemyList",\n  "pathPoints": [\n    '
        out += ",\n    ".join(pp) + "],\n  \"enemyPoints\": [\n    " + ",\n    ".join(gg) + "]}],\n  \"children\": [\n"
        kids = []
        if self.barrels:
            kids.append({"name": "Barrels", "$comment": "Explosive barrels where the enemies of a fight walk past them.",
                         "children": self.barrels})
        kids.extend(self.children)
        if self.hostage:
            kids.append(self.hostage)
        if self.key:
            kids.append(self.key)
        kids.append({"name": "Props", "children": self.props})
        out += ",\n".join("    " + json.dumps(k) for k in kids) + "\n]}\n"
        return out


def mesh(color):
    return {"type": "MeshRenderer", "mesh": "Cube", "material": {"color": color}}


_counts = {}


def count_template_objects(objs):
    total = 0
    for o in objs:
        name = o.get("template")
        if not name:
            continue
        if name not in _counts:
            path = os.path.join(CONTENT, name + ".json")
            with open(path) as f:
                _counts[name] = count_nodes(json.load(f))
        total += _counts[name]
    return total


def count_nodes(node):
    return 1 + sum(count_nodes(c) for c in node.get("children", []))


def check_entry(entry, index):
    """Refuses a curve entry the generator would turn into a broken level."""
    where = f"Curve.json levels[{index}] ({entry.get('file')})"
    fights = entry["fights"]
    if not 1 <= len(fights) <= 4:
        sys.exit(f"{where}: {len(fights)} fights; a level has 1 to 4")
    total = 0
    for f in fights:
        if not 1 <= len(f["groups"]) <= 2:
            sys.exit(f"{where}: a fight has {len(f['groups'])} groups; 1 or 2")
        for g in f["groups"]:
            if not 1 <= len(g) <= 3:
                sys.exit(f"{where}: a group of {len(g)}; 1 to 3")
            total += len(g)
            if any(t in GOLDEN for t in g):
                sys.exit(f"{where}: golden enemies stand at the bonus stop only")
    used = {t for f in fights for g in f["groups"] for t in g}
    if used - set(entry.get("kinds", [])):
        sys.exit(f"{where}: fights use {sorted(used - set(entry.get('kinds', [])))}, not among its kinds")
    if entry.get("enemies") != total:
        sys.exit(f"{where}: 'enemies' says {entry.get('enemies')}, the fights hold {total}")
    mech = entry.get("mechanics", {})
    if mech.get("bonus") and mech["bonus"] not in GOLDEN:
        sys.exit(f"{where}: the bonus enemy must be golden")
    if mech.get("jump") and mech.get("stairs"):
        sys.exit(f"{where}: one climb a level, a jump or stairs")
    for name in ("hostage", "key", "chain", "stones", "sign", "balloon", "bird"):
        if name in mech and not 1 <= mech[name] <= len(fights):
            sys.exit(f"{where}: {name} at fight {mech[name]}, which the level does not have")
    if "chain" in mech and any(t in FLYERS for t in fights[mech["chain"] - 1]["groups"][0] + sum(fights[mech["chain"] - 1]["groups"][1:], [])):
        sys.exit(f"{where}: the chain's load hangs at flyer height: no flyers in its fight")
    for t in entry.get("tasks", []):
        if t["fight"] < 2 or t["fight"] > len(fights):
            sys.exit(f"{where}: a task at fight {t['fight']}: tasks go on the second fight or later")
        # The shelf of a box task stands 8 ahead of its fight, where a bonus stop's golden enemy
        # would be behind it: seen from the stop before, it could neither be shot nor walk past.
        if t["type"] in BOX_TASKS and mech.get("bonus") and t["fight"] == len(fights):
            sys.exit(f"{where}: a box task on the last fight of a level with a bonus stop; put it on an earlier fight")


def main():
    with open(os.path.join(CONTENT, "data", "Curve.json")) as f:
        curve = json.load(f)
    levels = curve["levels"]
    if sys.argv[1:] == ["--table"]:
        print_table(levels)
        return
    check = sys.argv[1:] == ["--check"]
    only = set() if check else {int(a) for a in sys.argv[1:]}
    files = {}  # path -> the text the curve gives it
    tasks_out = []
    for index, entry in enumerate(levels):
        if entry.get("handMade"):
            tasks_out.append(None)
            continue
        check_entry(entry, index)
        level = Level(entry, index)
        text = level.build()
        if not only or index in only:
            files[os.path.join(CONTENT, "locations", entry["file"] + ".json")] = text
        tasks = []
        for t in entry.get("tasks", []):
            point = level.fights[t["fight"] - 1]["stop"]
            tasks.append({"type": t["type"], "count": t.get("count", 1), "pointNumber": point})
        tasks_out.append(tasks)
    files.update(scene_list(levels))
    files.update(task_list(tasks_out))
    if check:
        stale = []
        for path, text in sorted(files.items()):
            with open(path) as f:
                if f.read() != text:
                    stale.append(os.path.relpath(path, ROOT))
        if stale:
            sys.exit("levelgen: these files differ from what data/Curve.json gives (rerun scripts/levelgen.py, or mark "
                     "a level edited by hand \"handMade\" in the curve):\n  " + "\n  ".join(stale))
        print(f"levelgen: {len(files)} files match the curve")
        return
    for path, text in files.items():
        with open(path, "w") as f:
            f.write(text)


def print_table(levels):
    """The generated rows of the level table in content/locations/README.md."""
    names = {"jump": "jump to the high ground", "stairs": "stairs up to the high ground", "hostage": "a hostage",
             "key": "a key", "chain": "a hanging crate", "stones": "stones", "sign": "a spinning sign",
             "balloon": "a balloon", "bird": "a bird", "barrels": "barrels"}
    for i, e in enumerate(levels):
        if e.get("handMade"):
            continue
        level = Level(e, i)
        level.build()
        stops = len(level.points)
        feats = [f"{e['enemies']} enemies in {len(e['fights'])} fights"]
        if e.get("introduces"):
            feats.append("first " + ", ".join(e["introduces"]))
        if e.get("boss"):
            feats.append(f"boss {e['boss']}")
        feats += [names[k] for k in names if k in e["mechanics"]]
        if e["mechanics"].get("bonus"):
            feats.append(f"golden {e['mechanics']['bonus']} offered")
        feats += [t["type"] + " task" for t in e.get("tasks", []) if t["type"] in BOX_TASKS]
        print(f"| {e['file']} | {e['name']} | {e['land']} | {stops} | {'; '.join(feats)} |")


def scene_list(levels):
    """The level scene with its list of ordinary levels written from the curve."""
    path = os.path.join(CONTENT, "scenes", "Level.json")
    with open(path) as f:
        text = f.read()
    start = text.index('"levelSettings": [')
    end = text.index("]", start)
    items = ",\n".join("          { " + json.dumps({"levelName": e["name"], "locationTemplate": "locations/" + e["file"]})[1:-1] + " }"
                       for e in levels)
    return {path: text[:start] + '"levelSettings": [\n' + items + " " + text[end:]}


def task_list(tasks_out):
    """The tasks file with the generated levels' entries written from the curve."""
    path = os.path.join(CONTENT, "data", "Achievements.json")
    with open(path) as f:
        data = json.load(f)
    existing = data["achievements"]
    rows = []
    for i, tasks in enumerate(tasks_out):
        if tasks is None:
            entry = existing[i] if i < len(existing) else {"achievements": []}
        else:
            entry = {"achievements": tasks}
        rows.append(entry)
    out = "{\n  \"$comment\": " + json.dumps(data["$comment"]) + ",\n  \"achievements\": [\n"
    formatted = []
    for entry in rows:
        items = ["{ " + json.dumps(a)[1:-1] + " }" for a in entry["achievements"]]
        formatted.append("    { \"achievements\": [ " + ",\n                        ".join(items) + " ] }")
    out += ",\n".join(formatted) + "\n  ]\n}\n"
    return {path: out}


if __name__ == "__main__":
    main()
