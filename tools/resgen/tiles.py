"""Tile pictures: thirty symbols told apart by silhouette and colour, the tile face and its selection glow.

Sizes (pixels; one design point is one pixel): the face "glimmet-bg-icon-1.png" is 100 x 100 and is
scaled to one 50 x 50 cell; its visible face is the rounded square (2,2)-(90,93), so its centre is
(46, 47.5) from the top-left, which is where the tile sprite puts the symbol (content centre - 4, + 2).
The symbols "item%d.png" are 100 x 100 and drawn inside about 8..92, at scale 0.8 they sit inside the
face with a margin. The overlay "glimmet1-selected.png" is 100 x 100 and traces the same face.
"""

import math

from PIL import Image

from common import Pic, add_gloss, darken, grow, intersect, lighten, subtract, union

ITEM = 100


def rot_pts(points, angle_deg, cx=50, cy=50):
    a = math.radians(angle_deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_pts(cx, cy, size, steps=90):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 32.0, cy - y * size / 32.0))
    return pts


def soften(p, mask, r):
    """Rounds the sharp convex corners of a mask (opening)."""
    from common import shrink
    return grow(shrink(mask, p.s(r)), p.s(r))


def c(r, g, b):
    return (r, g, b, 255)


def shade(col):
    return lighten(col, 0.35), darken(col, 0.12)


class Item:
    def __init__(self, name, colour):
        self.p = Pic(ITEM, ITEM)
        self.name = name
        self.colour = colour
        self.parts = []  # (mask, top, bottom)
        self.details = []  # callables run after the parts are filled
        self.outline = None  # the rim's colour; None: the body colour darkened
        self.ow = 3.6

    def part(self, mask, colour=None, top=None, bottom=None):
        colour = colour or self.colour
        t, b = shade(colour)
        self.parts.append((mask, top or t, bottom or b))
        return mask

    def detail(self, fn):
        self.details.append(fn)

    def render(self):
        p = self.p
        outline, ow = self.outline, self.ow
        u = union(*[m for m, _, _ in self.parts])
        outer = grow(u, p.s(ow))
        p.shadow(outer, 0, 2.5, 2.0, (0, 20, 60, 85))
        p.fill(outer, outline or darken(self.colour, 0.55))
        for m, t, b in self.parts:
            bb = m.getbbox()
            p.fill_grad(m, t, b, bb[1] / p.ss, bb[3] / p.ss)
        for fn in self.details:
            fn(p)
        add_gloss(p, u, strength=75)
        return p.final()


# --- the thirty symbols --------------------------------------------------------------------------
def i_star():
    # a deep gold with a dark rim: a lighter yellow vanishes on the white tile face
    it = Item("star", c(255, 180, 0))
    p = it.p
    body = soften(p, p.poly(star_pts(50, 53, 46, 20.5)), 2.5)
    it.part(body, top=c(255, 222, 60), bottom=c(240, 140, 0))
    it.detail(lambda p: p.fill(intersect(body, p.poly(star_pts(50, 53, 30, 13))), (255, 240, 150, 110)))
    it.detail(lambda p: eyes(p, 50, 54, 9, 3.2))
    it.outline = c(120, 56, 0)
    it.ow = 4.4
    return it


def i_heart():
    it = Item("heart", c(238, 52, 78))
    p = it.p
    it.part(p.poly(heart_pts(50, 50, 84)))
    return it


def i_moon():
    it = Item("moon", c(118, 104, 232))
    p = it.p
    m = subtract(p.circle(48, 50, 40), p.circle(68, 38, 34))
    it.part(soften(p, m, 2))
    it.detail(lambda p: p.fill(p.poly(star_pts(76, 74, 9, 4)), c(255, 236, 120)))
    return it


def i_drop():
    it = Item("drop", c(50, 142, 250))
    p = it.p
    cx, cy, r, ay = 50, 62, 29, 6
    d = cy - ay
    th = math.acos(r / d)
    left = (cx - r * math.sin(th), cy - r * math.cos(th))
    right = (cx + r * math.sin(th), cy - r * math.cos(th))
    m = union(p.circle(cx, cy, r), p.poly([(cx, ay), right, (cx, cy), left]))
    it.part(soften(p, m, 1.5))
    it.detail(lambda p: p.fill(p.ellipse(34, 52, 44, 70), (255, 255, 255, 150)))
    return it


def i_leaf():
    it = Item("leaf", c(84, 190, 64))
    p = it.p
    lens = intersect(p.circle(50 - 22, 50, 46), p.circle(50 + 22, 50, 46))
    lens = lens.rotate(-45, resample=Image.BICUBIC, center=(p.W / 2, p.H / 2))
    it.part(lens)

    def vein(p):
        p.fill(p.lines([(28, 72), (70, 30)], 3.2), darken(c(84, 190, 64), 0.35))
        p.fill(p.lines([(18, 82), (30, 70)], 4.5), c(120, 80, 40))
    it.detail(vein)
    return it


def i_bell():
    it = Item("bell", c(250, 168, 30))
    p = it.p
    body = []
    for i in range(21):
        t = i / 20.0
        y = 30 + t * 44
        hw = 18 + 14 * t ** 2.2
        body.append((50 + hw, y))
    body += [(100 - x, y) for x, y in reversed(body)]
    m = union(p.circle(50, 34, 19), p.poly(body), p.rrect(12, 68, 88, 80, 6))
    it.part(m)
    it.part(p.circle(50, 86, 8), c(200, 120, 20))
    it.part(p.circle(50, 13, 6), c(200, 120, 20))
    return it


def i_fish():
    it = Item("fish", c(255, 128, 54))
    p = it.p
    body = p.ellipse(10, 26, 72, 76)
    tail = p.poly([(62, 51), (93, 26), (86, 51), (93, 76)])
    fin = p.poly([(34, 30), (50, 14), (58, 32)])
    it.part(soften(p, union(body, tail, fin), 1.5))

    def face(p):
        p.fill(p.circle(27, 45, 7.5), (255, 255, 255, 255))
        p.fill(p.circle(25.5, 45, 4), c(30, 30, 50))
        p.fill(p.arc(44, 51, 13, 250, 290, 3), darken(c(255, 128, 54), 0.4))
    it.detail(face)
    return it


def i_key():
    it = Item("key", c(196, 132, 62))
    p = it.p
    ring = subtract(p.circle(28, 50, 19), p.circle(28, 50, 8))
    shaft = p.rrect(42, 44, 92, 56, 3)
    teeth = union(p.rrect(70, 52, 78, 70, 2), p.rrect(82, 52, 90, 74, 2))
    m = union(ring, shaft, teeth)
    m = m.rotate(40, resample=Image.BICUBIC, center=(p.W / 2, p.H / 2))
    it.part(m)
    return it


def i_sun():
    it = Item("sun", c(255, 176, 20))
    p = it.p
    rays = []
    for k in range(8):
        a = math.radians(k * 45 + 22.5)
        tip = (50 + 45 * math.cos(a), 50 + 45 * math.sin(a))
        l = (50 + 27 * math.cos(a - 0.32), 50 + 27 * math.sin(a - 0.32))
        r = (50 + 27 * math.cos(a + 0.32), 50 + 27 * math.sin(a + 0.32))
        rays.append(p.poly([l, tip, r]))
    it.part(soften(p, union(*rays), 1.5), c(255, 140, 20))
    it.part(p.circle(50, 50, 26), c(255, 206, 40))

    def face(p):
        eyes(p, 50, 46, 9, 3.2)
        p.fill(p.arc(50, 52, 10, 30, 150, 3), c(150, 70, 10))
    it.detail(face)
    return it


def i_cloud():
    it = Item("cloud", c(236, 246, 255))
    p = it.p
    m = union(p.circle(30, 58, 18), p.circle(52, 44, 24), p.circle(73, 58, 17), p.rrect(14, 54, 88, 78, 12))
    it.part(m, top=c(255, 255, 255), bottom=c(196, 224, 250))

    def face(p):
        eyes(p, 51, 58, 10, 3.4)
        p.fill(p.circle(34, 66, 4), (255, 150, 170, 200))
        p.fill(p.circle(68, 66, 4), (255, 150, 170, 200))
    it.detail(face)
    return it


def i_bolt():
    # a strong green with a dark rim and a bright core, so it stands off the white face
    it = Item("bolt", c(96, 186, 0))
    p = it.p
    body = soften(p, p.poly([(60, 4), (22, 56), (46, 56), (34, 96), (80, 40), (55, 40), (70, 4)]), 1.2)
    it.part(body, top=c(150, 222, 20), bottom=c(60, 150, 0))
    core = p.poly([(61, 12), (34, 50), (52, 50), (44, 80), (70, 46), (50, 46), (63, 12)])
    it.detail(lambda p: p.fill(intersect(body, core), (236, 255, 150, 170)))
    it.outline = c(30, 72, 0)
    it.ow = 4.4
    return it


def i_flower():
    # a magenta head on a green stem: the stem and leaves keep it apart from the round sun in grey
    it = Item("flower", c(214, 50, 160))
    p = it.p
    cx, cy = 50, 38
    stem = p.lines([(cx, cy + 14), (cx + 2, 70), (cx, 95)], 6)
    leaves = union(p.poly([(50, 76), (66, 64), (84, 66), (70, 80)]),
                   p.poly([(50, 86), (34, 74), (16, 76), (30, 90)]))
    it.part(soften(p, union(stem, leaves), 1.0), c(52, 150, 40))
    petals = [p.circle(cx + 19 * math.cos(math.radians(-90 + k * 72)),
                       cy + 19 * math.sin(math.radians(-90 + k * 72)), 14) for k in range(5)]
    it.part(union(*petals))
    it.part(p.circle(cx, cy, 11), c(255, 214, 40))
    return it


def i_mushroom():
    it = Item("mushroom", c(232, 44, 44))
    p = it.p
    stem = p.rrect(36, 50, 64, 90, 10)
    cap = union(intersect(p.ellipse(8, 10, 92, 90), p.poly([(0, 0), (100, 0), (100, 58), (0, 58)])),
                p.rrect(8, 46, 92, 60, 7))
    it.part(stem, c(250, 232, 200))
    it.part(cap)

    def spots(p):
        for x, y, r in ((30, 34, 7), (56, 22, 6), (72, 42, 7), (48, 44, 5)):
            p.fill(p.circle(x, y, r), (255, 255, 255, 255))
        eyes(p, 50, 72, 7, 2.6)
    it.detail(spots)
    return it


def i_apple():
    it = Item("apple", c(128, 200, 44))
    p = it.p
    body = subtract(union(p.circle(37, 58, 28), p.circle(63, 58, 28), p.ellipse(28, 66, 72, 92)),
                    p.circle(50, 26, 8))
    it.part(body)
    it.part(p.lines([(50, 32), (54, 12)], 5), c(130, 80, 40))
    it.part(p.ellipse(56, 10, 82, 24), c(60, 150, 50))
    return it


def i_umbrella():
    it = Item("umbrella", c(160, 76, 220))
    p = it.p
    canopy = intersect(p.circle(50, 56, 42), p.poly([(0, 0), (100, 0), (100, 56), (0, 56)]))
    for x in (22, 50, 78):
        canopy = subtract(canopy, p.ellipse(x - 14, 48, x + 14, 64))
    it.part(canopy)
    handle = union(p.lines([(50, 50), (50, 82)], 6), p.arc(41, 82, 9, 0, 180, 6))
    it.part(handle, c(120, 90, 70))
    it.part(p.circle(50, 13, 4.5), c(120, 90, 70))
    return it


def i_snowflake():
    it = Item("snowflake", c(140, 220, 255))
    p = it.p
    arms = []
    for k in range(6):
        a = math.radians(k * 60 - 90)
        tip = (50 + 42 * math.cos(a), 50 + 42 * math.sin(a))
        arms.append(p.lines([(50, 50), tip], 8))
        for d, l in ((24, 12),):
            bx, by = 50 + d * math.cos(a), 50 + d * math.sin(a)
            for s in (-1, 1):
                b = a + s * math.radians(50)
                arms.append(p.lines([(bx, by), (bx + l * math.cos(b), by + l * math.sin(b))], 6.5))
    it.part(union(*arms), top=c(230, 248, 255), bottom=c(110, 200, 250))
    return it


def i_gem():
    it = Item("gem", c(28, 196, 186))
    p = it.p
    outline = [(28, 20), (72, 20), (92, 42), (50, 90), (8, 42)]
    it.part(p.poly(outline))

    def facets(p):
        p.fill(p.poly([(28, 20), (72, 20), (62, 42), (38, 42)]), (255, 255, 255, 110))
        p.fill(p.poly([(8, 42), (38, 42), (50, 90)]), (0, 60, 70, 60))
        p.fill(p.poly([(62, 42), (92, 42), (50, 90)]), (255, 255, 255, 50))
        p.fill(p.lines([(8, 42), (92, 42)], 1.6), (0, 90, 100, 150))
    it.detail(facets)
    return it


def i_note():
    it = Item("note", c(206, 52, 170))
    p = it.p

    def head(cx, cy):
        m = p.ellipse(cx - 13, cy - 9.5, cx + 13, cy + 9.5)
        return m.rotate(20, resample=Image.BICUBIC, center=(cx * p.ss, cy * p.ss))
    m = union(head(28, 76), head(70, 68), p.rrect(34, 24, 41, 78, 2), p.rrect(76, 16, 83, 70, 2),
              p.poly([(34, 20), (83, 8), (83, 22), (34, 34)]))
    it.part(m)
    return it


def i_anchor():
    it = Item("anchor", c(54, 96, 178))
    p = it.p
    ring = subtract(p.circle(50, 16, 10), p.circle(50, 16, 4.5))
    shaft = p.rrect(45, 22, 55, 86, 3)
    bar = p.rrect(30, 32, 70, 41, 4)
    arc = p.arc(50, 56, 32, 20, 160, 9)
    tips = union(p.poly([(70, 64), (90, 60), (84, 80)]), p.poly([(30, 64), (10, 60), (16, 80)]))
    it.part(union(ring, shaft, bar, arc, tips))
    return it


def i_crown():
    it = Item("crown", c(255, 196, 30))
    p = it.p
    base = p.poly([(12, 78), (10, 34), (32, 54), (50, 22), (68, 54), (90, 34), (88, 78)])
    balls = union(p.circle(10, 32, 7), p.circle(50, 19, 7), p.circle(90, 32, 7))
    band = p.rrect(10, 70, 90, 86, 5)
    it.part(union(base, balls, band))

    def jewels(p):
        p.fill(p.circle(30, 78, 4.5), c(230, 40, 70))
        p.fill(p.circle(50, 78, 4.5), c(40, 150, 240))
        p.fill(p.circle(70, 78, 4.5), c(230, 40, 70))
    it.detail(jewels)
    return it


def i_cherry():
    it = Item("cherry", c(214, 24, 58))
    p = it.p
    it.part(union(p.lines([(30, 62), (58, 14)], 4.5), p.lines([(70, 58), (58, 14)], 4.5)), c(80, 150, 40))
    it.part(p.ellipse(56, 6, 86, 22).rotate(-20, resample=Image.BICUBIC, center=(71 * p.ss, 14 * p.ss)),
            c(70, 170, 50))
    it.part(p.circle(30, 72, 18))
    it.part(p.circle(70, 68, 18))
    return it


def i_clover():
    it = Item("clover", c(36, 156, 78))
    p = it.p
    leaves = []
    for k in range(4):
        pts = heart_pts(50, 28, 44)
        leaves.append(p.poly(rot_pts([(x, y) for x, y in pts], 45 + k * 90, 50, 50)))
    it.part(union(*leaves))
    it.part(p.lines([(54, 56), (70, 92)], 5), c(40, 120, 60))
    return it


def i_house():
    it = Item("house", c(226, 70, 50))
    p = it.p
    wall = p.rrect(22, 46, 78, 90, 3)
    roof = soften(p, p.poly([(6, 52), (50, 10), (94, 52)]), 2)
    chimney = p.rrect(64, 14, 76, 40, 2)
    it.part(wall, c(252, 236, 196))
    it.part(union(roof, chimney))

    def door(p):
        p.fill(p.rrect(42, 62, 58, 90, 4), c(150, 90, 50))
        p.fill(p.rrect(28, 56, 38, 66, 2), c(120, 190, 250))
        p.fill(p.rrect(62, 56, 72, 66, 2), c(120, 190, 250))
    it.detail(door)
    return it


def i_tree():
    it = Item("tree", c(26, 140, 96))
    p = it.p
    trunk = p.rrect(43, 74, 57, 94, 2)
    tiers = union(p.poly([(50, 4), (72, 34), (28, 34)]), p.poly([(50, 20), (80, 54), (20, 54)]),
                  p.poly([(50, 38), (90, 78), (10, 78)]))
    it.part(trunk, c(140, 90, 50))
    it.part(soften(p, tiers, 2))
    return it


def i_balloon():
    it = Item("balloon", c(255, 96, 84))
    p = it.p
    it.part(p.lines([(50, 72), (44, 82), (56, 88), (50, 97)], 2.5), c(120, 120, 130))
    it.part(union(p.ellipse(22, 6, 78, 70), p.poly([(50, 62), (58, 76), (42, 76)])))
    return it


def i_butterfly():
    it = Item("butterfly", c(255, 150, 40))
    p = it.p
    wings = []
    for s in (-1, 1):
        ux0, ux1 = (54, 96) if s > 0 else (4, 46)
        wings.append(p.ellipse(ux0, 10, ux1, 56))
        lx0, lx1 = (54, 84) if s > 0 else (16, 46)
        wings.append(p.ellipse(lx0, 48, lx1, 86))
    it.part(union(*wings))
    it.part(p.rrect(45, 20, 55, 84, 5), c(90, 60, 60))

    def spots(p):
        for x in (26, 74):
            p.fill(p.circle(x, 32, 8), c(255, 236, 140))
        for x in (32, 68):
            p.fill(p.circle(x, 68, 5), c(255, 236, 140))
        p.fill(union(p.lines([(50, 22), (40, 6)], 2.2), p.lines([(50, 22), (60, 6)], 2.2)), c(90, 60, 60))
    it.detail(spots)
    return it


def i_cat():
    it = Item("cat", c(160, 162, 184))
    p = it.p
    head = p.ellipse(12, 26, 88, 90)
    ears = union(p.poly([(14, 46), (18, 6), (46, 30)]), p.poly([(86, 46), (82, 6), (54, 30)]))
    it.part(soften(p, union(head, ears), 2))

    def face(p):
        p.fill(p.poly([(22, 36), (24, 16), (38, 30)]), c(255, 170, 190))
        p.fill(p.poly([(78, 36), (76, 16), (62, 30)]), c(255, 170, 190))
        for x in (36, 64):
            p.fill(p.ellipse(x - 6, 48, x + 6, 62), c(60, 170, 80))
            p.fill(p.ellipse(x - 2, 49, x + 2, 61), c(20, 30, 30))
        p.fill(p.poly([(45, 66), (55, 66), (50, 72)]), c(240, 110, 140))
        w = c(70, 70, 90)
        for y in (68, 75):
            p.fill(p.lines([(8, y - 3), (34, y)], 1.8), w)
            p.fill(p.lines([(92, y - 3), (66, y)], 1.8), w)
    it.detail(face)
    return it


def i_donut():
    it = Item("donut", c(214, 150, 84))
    p = it.p
    dough = subtract(p.circle(50, 52, 42), p.circle(50, 52, 13))
    it.part(dough)
    icing = []
    for k in range(16):
        a = math.radians(k * 22.5)
        r = 34 + (3 if k % 2 else -2)
        icing.append((50 + r * math.cos(a), 49 + r * math.sin(a)))
    ic = subtract(soften(p, p.poly(icing), 3), p.circle(50, 51, 17))
    it.part(ic, c(255, 120, 180))

    def sprinkles(p):
        cols = [c(255, 255, 255), c(80, 200, 255), c(255, 230, 60), c(120, 230, 120)]
        for k in range(10):
            a = math.radians(k * 36 + 10)
            r = 26 if k % 2 else 22
            x, y = 50 + r * math.cos(a), 49 + r * math.sin(a)
            p.fill(p.lines([(x - 2.5 * math.sin(a + 1), y + 2.5 * math.cos(a + 1)),
                            (x + 2.5 * math.sin(a + 1), y - 2.5 * math.cos(a + 1))], 2.4), cols[k % 4])
    it.detail(sprinkles)
    return it


def i_paw():
    it = Item("paw", c(150, 96, 64))
    p = it.p
    pad = union(p.ellipse(26, 50, 74, 90), p.ellipse(20, 62, 50, 88), p.ellipse(50, 62, 80, 88))
    toes = [p.ellipse(8, 34, 28, 58), p.ellipse(28, 12, 48, 40), p.ellipse(52, 12, 72, 40),
            p.ellipse(72, 34, 92, 58)]
    it.part(pad)
    for t in toes:
        it.part(t)
    return it


def i_icecream():
    it = Item("icecream", c(120, 226, 180))
    p = it.p
    cone = soften(p, p.poly([(28, 50), (72, 50), (50, 97)]), 1.5)
    it.part(cone, c(226, 170, 96))
    scoop = union(p.circle(50, 40, 25), p.ellipse(22, 44, 78, 60))
    it.part(scoop)
    it.part(p.circle(50, 14, 7), c(230, 40, 70))

    def waffle(p):
        m = intersect(cone, union(p.lines([(34, 56), (56, 88)], 1.8), p.lines([(44, 54), (62, 78)], 1.8),
                                  p.lines([(66, 56), (44, 88)], 1.8), p.lines([(56, 54), (38, 78)], 1.8)))
        p.fill(m, c(170, 110, 50))
    it.detail(waffle)
    return it


def eyes(p, cx, cy, dx, r):
    for x in (cx - dx, cx + dx):
        p.fill(p.circle(x, cy, r), (40, 30, 50, 255))
        p.fill(p.circle(x - r * 0.35, cy - r * 0.35, r * 0.38), (255, 255, 255, 255))


ITEMS = [i_star, i_heart, i_moon, i_drop, i_leaf, i_bell, i_fish, i_key, i_sun, i_cloud,
         i_bolt, i_flower, i_mushroom, i_apple, i_umbrella, i_snowflake, i_gem, i_note, i_anchor, i_crown,
         i_cherry, i_clover, i_house, i_tree, i_balloon, i_butterfly, i_cat, i_donut, i_paw, i_icecream]


def tile_background():
    p = Pic(100, 100)
    face = p.rrect(2, 2, 90, 93, 15)
    lip = p.rrect(6, 7, 96, 99, 15)
    p.shadow(lip, 1, 1, 1.5, (0, 20, 60, 70))
    p.fill_grad(lip, (150, 182, 222, 255), (104, 138, 190, 255), 7, 99)
    edge = grow(face, p.s(1.2))
    p.fill(edge, (160, 186, 220, 255))
    p.fill_grad(face, (255, 255, 255, 255), (232, 240, 250, 255), 2, 93)
    inner = subtract(face, p.rrect(6, 6, 88, 90, 12))
    p.fill(intersect(inner, p.rrect(2, 2, 90, 40, 15)), (255, 255, 255, 160))
    return p.final()


def tile_selected():
    p = Pic(100, 100)
    face = p.rrect(2, 2, 90, 93, 15)
    ring = subtract(grow(face, p.s(1.5)), p.rrect(7, 7, 85, 88, 11))
    from PIL import ImageFilter
    glow = ring.filter(ImageFilter.GaussianBlur(p.s(2)))
    p.fill(face, (255, 214, 60, 80))
    p.fill(glow, (255, 170, 0, 255))
    p.fill(ring, (255, 200, 30, 255))
    p.fill(subtract(ring, p.rrect(4, 4, 88, 91, 13)), (255, 250, 200, 255))
    return p.final()


def build():
    """Returns {frame name: image} for the tile frames."""
    out = {}
    for k, fn in enumerate(ITEMS, start=1):
        out["item%d.png" % k] = fn().render()
    out["glimmet-bg-icon-1.png"] = tile_background()
    out["glimmet1-selected.png"] = tile_selected()
    return out


def tile_preview(images, scale=0.8):
    """One tile as the game composes it (background, overlay, symbol), for the contact sheet."""
    bg = images["glimmet-bg-icon-1.png"]
    out = []
    for k in range(1, 31):
        t = bg.copy()
        sym = images["item%d.png" % k].resize((80, 80), Image.LANCZOS)
        t.alpha_composite(sym, (46 - 40, 48 - 40))
        out.append(t)
    return out

