"""Board layouts "CSV/level%d.json" for levels 1 to 160 and the map table "CSV/MapInfo.csv".

Each layout has exactly the rows and columns the level gets in normal mode. Shapes are mirrored left to
right (the column count is always even), so every layout holds an even number of tiles. Worlds 1 and 2
are plain blocks; later worlds bring holes, islands and figures, and from world 6 on a few tiles of
value 2 that paths may cross.

How many tiles a level holds follows from its clock and a target pace (seconds per pair) that falls
evenly from the first level to the last, so difficulty rises level by level instead of jumping with the
board size the level number gives. A shape with more cells than that is trimmed from its outside in,
one with fewer grows from the centre out. The last worlds (8 x 9 boards, 180 s) are full at the target.
tools/level-check measures the result.
"""

import json
import random

LEVELS = 160
# Seconds per pair a level asks for, at the first and the last level.
PACE_FIRST = 6.5
PACE_LAST = 5.0


def world_of(level):
    return level // 8 + (1 if level % 8 else 0)


def board_size(level):
    """(rows, columns) of a normal-mode level."""
    w = world_of(level)
    rows = 5 + (w - 1) // 4
    cols = 2 * (((w - 1) % 4) + 4)
    if rows > 8:
        cols = 8
    return rows, min(cols, 14)


def level_type(level):
    t = level % 8
    return 8 if t == 0 else t


# --- shapes: each fills the left half (columns 0 .. C/2 - 1); the right half is its mirror ------------
def half(rows, cols, fn):
    h = cols // 2
    g = [[0] * cols for _ in range(rows)]
    for y in range(rows):
        for x in range(h):
            v = 1 if fn(x, y, rows, cols) else 0
            g[y][x] = v
            g[y][cols - 1 - x] = v
    return g


def full(x, y, R, C):
    return True


def corners(x, y, R, C):
    return not ((y in (0, R - 1)) and x == 0)


def diamond(x, y, R, C):
    cx, cy = (C - 1) / 2.0, (R - 1) / 2.0
    return abs(x - cx) / (C / 2.0) + abs(y - cy) / (R / 2.0) <= 1.15


def hollow(x, y, R, C):
    inner = 1 <= y <= R - 2 and x >= max(2, C // 2 - 2)
    return not inner or R <= 5 and y == R // 2 and x < C // 2 - 1


def frame(x, y, R, C):
    return y in (0, R - 1) or x in (0, 1) or (R >= 6 and 2 <= y <= R - 3 and x >= C // 2 - 1)


def islands(x, y, R, C):
    gap_x = C // 4
    return x != gap_x and y != R // 2


def stripes(x, y, R, C):
    return x % 3 != 2 or y in (0, R - 1)


def hourglass(x, y, R, C):
    cy = (R - 1) / 2.0
    d = abs(y - cy) / max(1.0, cy)
    return x >= (C // 2) * (1 - d) * 0.8 - 0.5


def pyramid(x, y, R, C):
    need = (C // 2) - 1 - int((y + 1) * (C // 2) / R)
    return x >= need


def cross(x, y, R, C):
    mid = abs(y - (R - 1) / 2.0) <= 0.5 + (R >= 7)
    col = x >= C // 2 - 2
    return mid or col or (y in (0, R - 1) and x <= 1)


def checker(x, y, R, C):
    return (x // 2 + y) % 3 != 0


def heart(x, y, R, C):
    cx = C / 2.0 - 0.5 - x
    u = cx / (C / 2.0) * 1.25
    v = 1.1 - 2.3 * (y + 0.5) / R
    return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0.02


def ring(x, y, R, C):
    edge = y in (0, R - 1) or x == 0
    core = abs(y - (R - 1) / 2.0) <= (R - 4) / 2.0 + 0.01 and x >= 2
    return edge or core


def waves(x, y, R, C):
    return (y + x // 2) % 4 != 3


SHAPES = [corners, diamond, hollow, islands, stripes, hourglass, pyramid, cross, checker, heart, ring, frame, waves]


def time_limit(level):
    return min(75 + 5 * ((level - 1) // 4), 180)


# Turning tiles face down (type 8) makes the player wait or recall where a pair went: a few pairs fewer.
FLIP_PACE_FACTOR = 1.07


def target_pace(level):
    pace = PACE_FIRST + (PACE_LAST - PACE_FIRST) * (level - 1) / (LEVELS - 1)
    return pace * (FLIP_PACE_FACTOR if level_type(level) == 8 else 1.0)


def target_tiles(level):
    rows, cols = board_size(level)
    pairs = int(round(time_limit(level) / target_pace(level)))
    return max(2, min(2 * pairs, rows * cols))


def fit(g, target):
    """Keeps exactly `target` tiles (mirrored, so target is even): the shape's cells nearest the centre
    first, then the nearest cells outside it."""
    rows, cols = len(g), len(g[0])
    cy, cx = (rows - 1) / 2.0, (cols - 1) / 2.0
    half_cells = [(y, x) for y in range(rows) for x in range(cols // 2)]
    half_cells.sort(key=lambda c: (g[c[0]][c[1]] == 0, ((c[0] - cy) / rows) ** 2 + ((c[1] - cx) / cols) ** 2, c))
    keep = set(half_cells[:target // 2])
    out = [[0] * cols for _ in range(rows)]
    for y, x in keep:
        out[y][x] = out[y][cols - 1 - x] = 1
    return out


def layout(level):
    rows, cols = board_size(level)
    w = world_of(level)
    stage = level_type(level)
    if w <= 2:
        shape = full if stage != 8 else corners
    else:
        shape = SHAPES[(level * 5 + w) % len(SHAPES)]
        if stage == 1 and w % 3 == 0:
            shape = full
    g = half(rows, cols, shape)
    n = sum(v != 0 for row in g for v in row)
    if n < max(16, rows * cols * 0.4):
        g = half(rows, cols, corners)
    g = fit(g, target_tiles(level))
    if w >= 6:
        add_crossable(g, level, 1 + min(2, (w - 6) // 5))
    return g


def add_crossable(g, level, pairs):
    """Turns `pairs` mirrored pairs of tiles into tiles that paths may cross (value 2)."""
    rnd = random.Random(7000 + level)
    rows, cols = len(g), len(g[0])
    cells = [(y, x) for y in range(rows) for x in range(cols // 2) if g[y][x] == 1]
    rnd.shuffle(cells)
    for y, x in cells[:pairs]:
        g[y][x] = 2
        g[y][cols - 1 - x] = 2


def layout_text(g):
    rows = ",\n    ".join("[" + ", ".join(str(v) for v in row) + "]" for row in g)
    return '{"tiles": [\n    ' + rows + "\n]}\n"


def map_info_text():
    lines = ["MapId,MapType,MapRequire"]
    for level in range(1, LEVELS + 1):
        lines.append("%d,%d,0" % (level, level_type(level)))
    return "".join(line + "\r\n" for line in lines)


def build():
    """Returns {relative path: bytes}."""
    out = {}
    for level in range(1, LEVELS + 1):
        text = layout_text(layout(level))
        json.loads(text)
        out["CSV/level%d.json" % level] = text.encode("ascii")
    out["CSV/MapInfo.csv"] = map_info_text().encode("ascii")
    return out


def preview(level):
    g = layout(level)
    return "\n".join("".join(".#o"[v] for v in row) for row in g)
