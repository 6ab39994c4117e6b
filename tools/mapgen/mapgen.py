#!/usr/bin/env python3
"""Turns the text layouts of tools/mapgen/layouts/ into the game's map files
and the computer-opponent profiles that lie beside them.

Run by hand after changing a layout:

    python3 tools/mapgen/mapgen.py            # every layout
    python3 tools/mapgen/mapgen.py Crossroads # one layout

A layout is a few header lines and then the grid, one character per tile:

    .  plain          f  wood          ^  mountain       #  impassable block
    =  road           ~  river         s  sea            r  reef
    ,  beach          _  sand flat      T  teleporter
    0-3  headquarters of that player
    c b a p  neutral city, base, airport, port
    C B A P  city, base, airport, port of the player whose headquarters is
             nearest (a tie is an error: say who owns it by moving it)

Roads, rivers, coasts and beaches take the picture whose joins match their
neighbours (a beach out at sea becomes a sandbar); a road laid straight across a river becomes a bridge, and a river
ending in the sea becomes a mouth.

Header lines (before "grid:"):

    symmetry: mirror-x [shared] 0-1 2-3   the grid is the left part; the right
                                          part is its mirror image with those
                                          owners swapped ("shared": the last
                                          column is the axis and not doubled)
    symmetry: mirror-y [shared] 0-2 1-3   the same for the top part
    symmetry: rotate [shared] 0-1         the top part turned half round
    unit: Tank 4 6 0                      a starting unit: type, x, y, owner
                                          (in the grid as written; symmetry
                                          copies it with the owner swapped)
    ai: naval                             the preset the profile starts from
    ai: Sub 3 2                           a type's weight and limit for this map
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LAYOUTS = os.path.join(HERE, "layouts")
MAPS = os.path.join(ROOT, "content", "player", "maps")
PRESETS = os.path.join(ROOT, "content", "player", "ai")

UNIT_NAMES = ["Anti-Air", "APC", "Artillery", "B-Copter", "B-Ship", "Bomber", "Cruiser", "Fighter",
              "Infantry", "Lander", "Md-Tank", "Mech", "Missiles", "Recon", "Rockets", "Sub",
              "T-Copter", "Tank"]

N, E, S, W = 1, 2, 4, 8
STEPS = [(0, -1, N), (1, 0, E), (0, 1, S), (-1, 0, W)]

# Road pieces by the sides they join (land set); a lone road tile gets the
# west-east piece since no picture shows a road joining nothing.
ROAD = {0: 0, N: 16, E: 17, S: 18, W: 19, N | S: 1, E | W: 0, N | E: 5, E | S: 6, S | W: 7,
        N | W: 8, N | E | S: 9, E | S | W: 10, N | S | W: 11, N | E | W: 12, N | E | S | W: 13}
BRIDGE_WE, BRIDGE_NS = 14, 15
MOUTH = {N: 16, E: 17, S: 18, W: 19}          # by the side the sea is on
CORNER_SEA = {"NE": 17, "SE": 18, "SW": 19, "NW": 20}
CORNER_BEACH = {"NE": 16, "SE": 17, "SW": 18, "NW": 19}
SANDBAR_WE, SANDBAR_NS, SAND_FLAT = 20, 21, 22
KINDS = {"c": 0, "b": 1, "a": 2, "p": 3}


class LayoutError(Exception):
    pass


def swap_map(tokens):
    m = {}
    for t in tokens:
        a, b = t.split("-")
        m[a], m[b] = b, a
    return m


def parse(path):
    grid, units, ai_base, ai_over, sym = [], [], None, {}, []
    in_grid = False
    with open(path) as f:
        for raw in f:
            line = raw.rstrip("\n")
            if in_grid:
                if line.strip():
                    grid.append(line.rstrip())
                continue
            s = line.strip()
            if not s or s.startswith("#"):
                continue
            if s == "grid:":
                in_grid = True
                continue
            key, _, val = s.partition(":")
            words = val.split()
            if key == "symmetry":
                shared = "shared" in words
                sym.append((words[0], shared, swap_map([w for w in words[1:] if w != "shared"])))
            elif key == "unit":
                if words[0] not in UNIT_NAMES:
                    raise LayoutError("%s: no unit type %s" % (path, words[0]))
                units.append([UNIT_NAMES.index(words[0]), int(words[1]), int(words[2]), words[3]])
            elif key == "ai" and len(words) == 1:
                ai_base = words[0]
            elif key == "ai" and len(words) == 3:
                if words[0] not in UNIT_NAMES:
                    raise LayoutError("%s: no unit type %s" % (path, words[0]))
                ai_over[UNIT_NAMES.index(words[0])] = (int(words[1]), int(words[2]))
            else:
                raise LayoutError("%s: cannot read the line %r" % (path, s))
    width = max(len(r) for r in grid)
    if any(len(r) != width for r in grid):
        raise LayoutError("%s: the grid rows differ in length" % path)
    return grid, units, sym, ai_base, ai_over


def owner_char(ch, m):
    return m.get(ch, ch) if ch in "0123" else ch


def apply_symmetry(grid, units, sym):
    units = [[t, x, y, str(o)] for t, x, y, o in units]
    for kind, shared, m in sym:
        h, w = len(grid), len(grid[0])
        if kind == "mirror-x":
            new_w = 2 * w - 1 if shared else 2 * w
            grid = [row + "".join(owner_char(c, m) for c in reversed(row[:-1] if shared else row)) for row in grid]
            copies = [[t, new_w - 1 - x, y, m.get(o, o)] for t, x, y, o in units]
        elif kind == "mirror-y":
            new_h = 2 * h - 1 if shared else 2 * h
            rest = list(reversed(grid[:-1] if shared else grid))
            grid = grid + ["".join(owner_char(c, m) for c in row) for row in rest]
            copies = [[t, x, new_h - 1 - y, m.get(o, o)] for t, x, y, o in units]
        elif kind == "rotate":
            new_h = 2 * h - 1 if shared else 2 * h
            rest = list(reversed(grid[:-1] if shared else grid))
            grid = grid + ["".join(owner_char(c, m) for c in reversed(row)) for row in rest]
            copies = [[t, w - 1 - x, new_h - 1 - y, m.get(o, o)] for t, x, y, o in units]
        else:
            raise LayoutError("no symmetry %s" % kind)
        seen = {(u[1], u[2]) for u in units}
        units = units + [u for u in copies if (u[1], u[2]) not in seen]
    return grid, units


def is_water(c):
    return c in "sr,_"


def is_land(c):
    # Beaches blend into the sea: a coast is drawn only against solid ground.
    return c is not None and not is_water(c)


def resolve(grid, path):
    h, w = len(grid), len(grid[0])

    def at(x, y):
        return grid[y][x] if 0 <= x < w and 0 <= y < h else None

    hqs = {}
    for y in range(h):
        for x in range(w):
            c = grid[y][x]
            if c in "0123":
                if c in hqs:
                    raise LayoutError("%s: two headquarters of player %s" % (path, c))
                hqs[c] = (x, y)

    def is_bridge(x, y):
        if at(x, y) != "=":
            return 0
        if at(x, y - 1) == "~" and at(x, y + 1) == "~" and at(x - 1, y) not in ("~",) and at(x + 1, y) != "~":
            return BRIDGE_WE
        if at(x - 1, y) == "~" and at(x + 1, y) == "~" and at(x, y - 1) != "~" and at(x, y + 1) != "~":
            return BRIDGE_NS
        return 0

    def road_link(x, y, side):
        c = at(x, y)
        if c is None:
            return False
        if c == "=" or c in "0123" or c.lower() in KINDS or c == "T":
            b = is_bridge(x, y)
            if b == BRIDGE_WE:
                return side in (E, W)
            if b == BRIDGE_NS:
                return side in (N, S)
            return True
        return False

    def river_link(x, y, side):
        c = at(x, y)
        if c == "~":
            return True
        b = is_bridge(x, y)
        return (b == BRIDGE_WE and side in (N, S)) or (b == BRIDGE_NS and side in (E, W))

    def mask(x, y, test):
        m = 0
        for dx, dy, bit in STEPS:
            # `side` is the side of the neighbour that faces this tile.
            facing = {N: S, S: N, E: W, W: E}[bit]
            if test(x + dx, y + dy, facing):
                m |= bit
        return m

    def land_mask(x, y):
        return mask(x, y, lambda a, b, side: is_land(at(a, b)))

    def corner(x, y):
        for name, dx, dy in (("NE", 1, -1), ("SE", 1, 1), ("SW", -1, 1), ("NW", -1, -1)):
            if is_land(at(x + dx, y + dy)):
                return name
        return None

    def owner_of(x, y):
        best, who = None, []
        for p, (hx, hy) in hqs.items():
            d = abs(hx - x) + abs(hy - y)
            if best is None or d < best:
                best, who = d, [p]
            elif d == best:
                who.append(p)
        if len(who) != 1:
            raise LayoutError("%s: the building at (%d, %d) is as near to %s" % (path, x, y, " and ".join(who)))
        return int(who[0])

    codes = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            c = grid[y][x]
            if c == ".":
                code = 3
            elif c == "f":
                code = 2
            elif c == "^":
                code = 4
            elif c == "=":
                b = is_bridge(x, y)
                m = mask(x, y, road_link)
                for dx, dy, bit in STEPS:
                    back = {N: S, S: N, E: W, W: E}[bit]
                    if not b and at(x + dx, y + dy) is None and m == back:
                        m |= bit
                code = b if b else ROAD[m]
            elif c == "~":
                m = mask(x, y, river_link)
                # A river that runs off the edge of the map carries on beyond it.
                for dx, dy, bit in STEPS:
                    back = {N: S, S: N, E: W, W: E}[bit]
                    if at(x + dx, y + dy) is None and m == back:
                        m |= bit
                sea = mask(x, y, lambda a, b, side: at(a, b) in ("s", "r"))
                opposite = {N: S, S: N, E: W, W: E}
                mouth = [s for s in (N, E, S, W) if sea & s and m == opposite[s]]
                code = 100 + (MOUTH[mouth[0]] if mouth else m)
            elif c == "s":
                m = land_mask(x, y)
                if m:
                    code = 200 + m + 1
                else:
                    k = corner(x, y)
                    code = 200 + (CORNER_SEA[k] if k else 0)
            elif c == "r":
                code = 201
            elif c == ",":
                m = land_mask(x, y)
                k = corner(x, y)
                sand = lambda a, b: at(a, b) in (",", "_")
                open_sea = lambda a, b: at(a, b) in ("s", "r")
                if m:
                    code = 300 + m
                elif k:
                    code = 300 + CORNER_BEACH[k]
                elif open_sea(x, y - 1) and open_sea(x, y + 1) and (sand(x - 1, y) or sand(x + 1, y)):
                    code = 300 + SANDBAR_WE
                elif open_sea(x - 1, y) and open_sea(x + 1, y) and (sand(x, y - 1) or sand(x, y + 1)):
                    code = 300 + SANDBAR_NS
                else:
                    code = 300
            elif c == "_":
                code = 300 + SAND_FLAT
            elif c in "0123":
                code = 400 + int(c)
            elif c in KINDS:
                code = 400 + 4 + KINDS[c] * 5
            elif c.lower() in KINDS:
                code = 400 + 4 + KINDS[c.lower()] * 5 + owner_of(x, y) + 1
            elif c == "T":
                code = 600
            elif c == "#":
                code = 601
            else:
                raise LayoutError("%s: no tile %r at (%d, %d)" % (path, c, x, y))
            codes[y][x] = code
    return codes, hqs


def read_preset(name):
    path = os.path.join(PRESETS, name + ".ai")
    with open(path) as f:
        tok = f.read().split()
    if len(tok) != 90:
        raise LayoutError("%s: a profile has 18 blocks of five words" % path)
    return [[int(tok[5 * t + 2]), int(tok[5 * t + 4])] for t in range(18)]


def profile_text(blocks):
    return "".join("%s\nweight %d\nlimit %d\n" % (UNIT_NAMES[t], blocks[t][0], blocks[t][1]) for t in range(18))


def build(name):
    path = os.path.join(LAYOUTS, name + ".txt")
    grid, units, sym, ai_base, ai_over = parse(path)
    grid, units = apply_symmetry(grid, units, sym)
    codes, hqs = resolve(grid, path)
    h, w = len(codes), len(codes[0])
    if not (20 <= w <= 50 and 15 <= h <= 50):
        raise LayoutError("%s: %d x %d is outside 20 x 15 to 50 x 50" % (path, w, h))
    # The editor's writer decides the count the same way, so the file
    # survives being opened and saved there.
    players = 4 if "3" in hqs else 3 if "2" in hqs else 2
    if len(units) > players * 50:
        raise LayoutError("%s: more units than the sides have slots" % path)
    out = ["%d\n%d\n%d\n" % (w, h, players)]
    for row in codes:
        out.append("".join("%d " % c for c in row) + "\n")
    for t, x, y, o in units:
        if not (0 <= x < w and 0 <= y < h):
            raise LayoutError("%s: a %s off the map at (%d, %d)" % (path, UNIT_NAMES[t], x, y))
        if not grid[y][x] or int(o) >= players:
            raise LayoutError("%s: a unit for player %s" % (path, o))
        out.append("%d\n%d\n%d\n%s\n" % (x, y, t, o))
    if len(units) < 200:
        out.append("-1\n")
    blocks = read_preset(ai_base or "balanced")
    for t, wl in ai_over.items():
        blocks[t] = list(wl)
    with open(os.path.join(MAPS, name + ".map"), "w") as f:
        f.write("".join(out))
    with open(os.path.join(MAPS, name + ".ai"), "w") as f:
        f.write(profile_text(blocks))
    print("%-20s %2d x %2d, %d players, %d units" % (name, w, h, players, len(units)))


def main(args):
    os.makedirs(MAPS, exist_ok=True)
    names = args or sorted(f[:-4] for f in os.listdir(LAYOUTS) if f.endswith(".txt"))
    try:
        for n in names:
            build(n)
    except LayoutError as e:
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
