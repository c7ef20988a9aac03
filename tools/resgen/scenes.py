"""Full-screen pictures: skies for the menus, the play screen and the world-map pages, the splash, the help page.

All are 1136 x 640 (the help page 1136 x 600) and drawn at half the supersampling of the small pictures;
their clouds and hills are soft anyway. Every random choice comes from a seeded generator.
"""

import math
import random

from PIL import Image, ImageFilter

import icons
import widgets as wg
from common import BUTTON_STYLES, FONT_BOLD, NAVY, WHITE, Pic, fit_size, grow, intersect, mix, outlined_text, subtract, union

SW, SH = 1136, 640


def sky(p, stops):
    """Vertical gradient through several (position 0..1, colour) stops."""
    img = Image.new("RGBA", (1, p.H))
    px = img.load()
    for y in range(p.H):
        t = y / (p.H - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                px[0, y] = mix(c0, c1, (t - t0) / max(1e-6, t1 - t0))
                break
    p.img = Image.alpha_composite(p.img, img.resize((p.W, p.H)))


def soft_cloud(p, x, y, w, h, colour=(255, 255, 255, 235), blur=2.0, shade=(210, 228, 250, 255)):
    m = wg.cloud_shape(p, x, y, w, h)
    if blur:
        m = m.filter(ImageFilter.GaussianBlur(p.s(blur)))
    p.fill(m, shade[:3] + (int(colour[3] * 0.9),))
    top = intersect(m, ImageChopsOffset(m, 0, -p.s(h * 0.12)))
    p.fill(top, colour)


def ImageChopsOffset(m, dx, dy):
    from PIL import ImageChops
    out = ImageChops.offset(m, dx, dy)
    return out


def hills(p, base_y, amp, colour_top, colour_bottom, seed, waves=3, phase=0.0):
    rnd = random.Random(seed)
    ph = [rnd.uniform(0, 6.28) for _ in range(waves)]
    fr = [rnd.uniform(0.8, 2.2) * (k + 1) for k in range(waves)]
    pts = []
    for i in range(0, 121):
        x = p.w * i / 120
        y = base_y
        for k in range(waves):
            y -= amp / (k + 1) * math.sin(x / p.w * math.pi * fr[k] + ph[k] + phase)
        pts.append((x, y))
    pts += [(p.w, p.h), (0, p.h)]
    m = p.poly(pts)
    p.fill_grad(m, colour_top, colour_bottom, base_y - amp, p.h)
    return m


def sun(p, x, y, r, colour=(255, 236, 150, 255), glow=(255, 250, 210, 160)):
    g = p.circle(x, y, r * 2.2).filter(ImageFilter.GaussianBlur(p.s(r * 0.5)))
    p.fill(g, glow)
    p.fill(p.circle(x, y, r), colour)


def stars(p, n, seed, y_max, colour=(255, 255, 230, 255)):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y = rnd.uniform(0, p.w), rnd.uniform(0, y_max)
        s = rnd.uniform(3, 9)
        if s > 6.5:
            p.fill(icons.star(p, x, y, s * 1.6, 0.4), colour)
        else:
            p.fill(p.circle(x, y, s * 0.25), colour)


def cloud_field(p, seed, n, y0, y1, wmin=120, wmax=300, alpha=230, blur=2.0, tint=WHITE, shade=None):
    rnd = random.Random(seed)
    for _ in range(n):
        w = rnd.uniform(wmin, wmax)
        h = w * rnd.uniform(0.38, 0.5)
        x = rnd.uniform(-w * 0.3, p.w - w * 0.7)
        y = rnd.uniform(y0, y1)
        shade = shade or mix(tint, (190, 214, 244, 255), 0.6)
        soft_cloud(p, x, y, w, h, tint[:3] + (alpha,), blur, shade)


def trees(p, seed, n, base, colour, trunk=(140, 90, 50, 255)):
    rnd = random.Random(seed)
    for _ in range(n):
        x = rnd.uniform(20, p.w - 20)
        y = base + rnd.uniform(-10, 40)
        r = rnd.uniform(18, 32)
        p.fill(p.rrect(x - 4, y, x + 4, y + r * 1.2, 2), trunk)
        m = union(p.circle(x, y - r * 0.2, r), p.circle(x - r * 0.6, y + r * 0.2, r * 0.7), p.circle(x + r * 0.6, y + r * 0.2, r * 0.7))
        p.fill_grad(m, mix(colour, WHITE, 0.2), colour, y - r * 1.2, y + r)


def rainbow(p, cx, cy, r, width):
    cols = [(255, 110, 110), (255, 180, 80), (255, 236, 110), (120, 220, 120), (110, 180, 255), (170, 130, 255)]
    for i, c in enumerate(cols):
        rr = r - i * width
        ring = subtract(p.circle(cx, cy, rr), p.circle(cx, cy, rr - width))
        p.fill(ring, c + (120,))


def sea(p, y0, seed):
    m = p.poly([(0, y0), (p.w, y0), (p.w, p.h), (0, p.h)])
    p.fill_grad(m, (80, 190, 230, 255), (30, 110, 190, 255), y0, p.h)
    rnd = random.Random(seed)
    for k in range(26):
        x = rnd.uniform(0, p.w)
        y = rnd.uniform(y0 + 10, p.h - 10)
        w = rnd.uniform(30, 80)
        p.fill(p.arc(x, y, w / 2, 200, 340, 3), (255, 255, 255, 110))


def mountains(p, seed, base, colour):
    rnd = random.Random(seed)
    x = -80
    while x < p.w + 80:
        w = rnd.uniform(220, 380)
        h = rnd.uniform(160, 260)
        peak = (x + w / 2, base - h)
        m = p.poly([(x, base + 40), peak, (x + w, base + 40)])
        p.fill_grad(m, mix(colour, WHITE, 0.3), colour, base - h, base + 40)
        cap = intersect(m, p.poly([(x, base - h * 0.62), (x + w, base - h * 0.62), (x + w, 0), (x, 0)]))
        p.fill(cap, (255, 255, 255, 235))
        x += w * 0.62


# --- the ten world-map pages ---------------------------------------------------------------------
PAGE_THEMES = [
    dict(sky=[(0, (92, 176, 244, 255)), (1, (206, 238, 255, 255))], sun=(960, 110, 46), hills=[(120, 200, 120, 70), (60, 170, 80, 40)]),
    dict(sky=[(0, (120, 200, 250, 255)), (1, (230, 250, 220, 255))], hills=[(130, 206, 90, 60), (70, 170, 70, 40)], flowers=True),
    dict(sky=[(0, (255, 140, 120, 255)), (0.6, (255, 196, 150, 255)), (1, (255, 232, 180, 255))], sun=(560, 520, 70),
         hills=[(170, 110, 160, 60), (120, 80, 140, 40)], cloud_tint=(255, 236, 230, 255)),
    dict(sky=[(0, (150, 128, 232, 255)), (1, (252, 204, 232, 255))], hills=[(190, 150, 230, 60), (150, 110, 210, 40)],
         cloud_tint=(255, 240, 250, 255)),
    dict(sky=[(0, (16, 24, 72, 255)), (1, (70, 92, 172, 255))], moon=(930, 120, 42), stars=120,
         hills=[(40, 60, 130, 60), (24, 40, 100, 40)], cloud_tint=(170, 180, 230, 255), cloud_alpha=120),
    dict(sky=[(0, (96, 186, 246, 255)), (1, (214, 244, 255, 255))], sun=(180, 100, 44), sea=470),
    dict(sky=[(0, (150, 200, 240, 255)), (1, (236, 246, 255, 255))], mountains=(120, 150, 200, 255), snow=True,
         hills=[(230, 240, 252, 40)]),
    dict(sky=[(0, (250, 190, 110, 255)), (1, (255, 238, 200, 255))], hills=[(230, 140, 60, 60), (200, 100, 40, 40)],
         trees=(226, 110, 40, 255)),
    dict(sky=[(0, (255, 170, 210, 255)), (1, (255, 232, 240, 255))], hills=[(255, 200, 230, 50)],
         cloud_tint=(255, 246, 250, 255), cloud_n=12),
    dict(sky=[(0, (110, 190, 250, 255)), (1, (220, 244, 255, 255))], rainbow=True, hills=[(110, 200, 110, 60), (70, 170, 80, 40)]),
]


def page_background(index):
    th = PAGE_THEMES[index]
    p = Pic(SW, SH, ss=2)
    sky(p, th["sky"])
    seed = 1000 + index
    if th.get("stars"):
        stars(p, th["stars"], seed, 420)
    if th.get("moon"):
        x, y, r = th["moon"]
        glow = p.circle(x, y, r * 2.2).filter(ImageFilter.GaussianBlur(p.s(r * 0.5)))
        p.fill(glow, (200, 210, 255, 70))
        p.fill(subtract(p.circle(x, y, r), p.circle(x + r * 0.45, y - r * 0.25, r * 0.85)), (255, 250, 220, 255))
    if th.get("sun"):
        sun(p, *th["sun"])
    if th.get("rainbow"):
        rainbow(p, 560, 640, 560, 22)
    cloud_field(p, seed, th.get("cloud_n", 8), 20, 330, tint=th.get("cloud_tint", WHITE),
                alpha=th.get("cloud_alpha", 225))
    if th.get("mountains"):
        mountains(p, seed, 520, th["mountains"])
    if th.get("sea"):
        sea(p, th["sea"], seed)
    base = 560
    for k, (r, g, b, amp) in enumerate(th.get("hills", [])):
        col = (r, g, b, 255)
        hills(p, base + k * 40, amp, mix(col, WHITE, 0.25), col, seed + k)
    if th.get("trees"):
        trees(p, seed, 14, 560, th["trees"])
    if th.get("flowers"):
        rnd = random.Random(seed)
        for _ in range(60):
            x, y = rnd.uniform(0, SW), rnd.uniform(560, 630)
            c = rnd.choice([(255, 255, 255, 255), (255, 220, 80, 255), (255, 150, 200, 255)])
            p.fill(p.circle(x, y, 4), c)
    if th.get("snow"):
        rnd = random.Random(seed)
        for _ in range(140):
            p.fill(p.circle(rnd.uniform(0, SW), rnd.uniform(0, SH), rnd.uniform(1.5, 3.5)), (255, 255, 255, 200))
    return p.final()


# --- menu, play and splash backgrounds ---------------------------------------------------------------
def menu_background():
    p = Pic(SW, SH, ss=2)
    sky(p, [(0, (84, 170, 240, 255)), (0.7, (170, 222, 255, 255)), (1, (226, 246, 255, 255))])
    sun(p, 150, 110, 50)
    cloud_field(p, 7, 5, 10, 200, 160, 300)
    # a soft floor of clouds along the bottom edge, leaving the middle calm
    for i in range(14):
        x = -60 + i * 90
        r = 70 + (i * 37 % 40)
        p.fill(p.circle(x, 640 + 10 - (i % 3) * 12, r), (236, 246, 255, 255))
    for i in range(13):
        x = -20 + i * 96
        r = 50 + (i * 23 % 30)
        p.fill(p.circle(x, 660 - (i % 2) * 10, r), (255, 255, 255, 255))
    return p.final()


PLAY_THEMES = [
    [(0, (108, 188, 246, 255)), (1, (214, 240, 255, 255))],
    [(0, (255, 178, 150, 255)), (1, (255, 236, 210, 255))],
    [(0, (96, 200, 190, 255)), (1, (214, 248, 236, 255))],
]


def play_background(k):
    p = Pic(SW, SH, ss=2)
    sky(p, PLAY_THEMES[k])
    tint = [(255, 255, 255, 255), (255, 244, 236, 255), (240, 255, 250, 255)][k]
    cloud_field(p, 70 + k, 4, 10, 120, 140, 260, alpha=200, tint=tint)
    cloud_field(p, 80 + k, 4, 480, 580, 160, 300, alpha=200, tint=tint)
    # gentle diagonal light beams
    beams = union(*[p.poly([(x, 0), (x + 90, 0), (x + 330, SH), (x + 240, SH)]) for x in (100, 460, 820)])
    p.fill(beams, (255, 255, 255, 26))
    return p.final()


def splash(title):
    p = Pic(SW, SH, ss=2)
    sky(p, [(0, (70, 156, 236, 255)), (0.75, (160, 216, 255, 255)), (1, (120, 180, 240, 255))])
    sun(p, 930, 120, 56)
    cloud_field(p, 33, 6, 10, 260, 160, 320)
    hills(p, 600, 30, (90, 150, 220, 255), (40, 90, 170, 255), 5)
    p.paste(title, 568, 280, 1.3)
    return p.final()


# --- the help page -------------------------------------------------------------------------------------
def endless_rules(p, tile):
    """The endless page's third panel under its time bar: time for pairs, tiles that keep coming, the end."""
    top, bottom, border = BUTTON_STYLES["green"]
    tag = p.rrect(828, 250, 890, 274, 12)
    p.fill(grow(tag, p.s(2)), border)
    p.fill_grad(tag, top, bottom, 250, 274)
    outlined_text(p, "+2s", FONT_BOLD, 16, 859, 262, fill=WHITE, outline=border, ow=1.5, shadow=False)
    tile(11, 844, 296, 0.3)
    tile(20, 872, 296, 0.3)
    p.fill(p.circle(858, 330, 12), (228, 70, 100, 255))
    p.fill(p.lines([(858, 330), (858, 322)], 3), WHITE)
    p.fill(p.lines([(858, 330), (864, 333)], 3), WHITE)
    for y, lab in ((262, "for every pair"), (296, "new tiles keep coming"), (330, "until time runs out")):
        outlined_text(p, lab, FONT_BOLD, 16, 900, y, fill=NAVY, outline=WHITE, ow=0, shadow=False, anchor="lm")


def how_to_play(tile_images, item_images, endless=False):
    """The help page; an endless run has no stars and no end to its board, so its third panel tells the
    rules of the clock instead."""
    W, H = 1136, 600
    p = wg.cloud_panel(W, H, top_pad=26, bump_r=30)
    rib = wg.ribbon(520, 80, "ENDLESS RUN", "orange") if endless else wg.ribbon(420, 80, "HOW TO PLAY", "orange")
    p.paste(rib.final(), W / 2, 62)

    def tile(k, x, y, scale=0.62, selected=False):
        t = tile_images["glimmet-bg-icon-1.png"].copy()
        if selected:
            t.alpha_composite(tile_images["glimmet1-selected.png"])
        sym = tile_images["item%d.png" % k].resize((80, 80), Image.LANCZOS)
        t.alpha_composite(sym, (6, 8))
        p.paste(t, x, y, scale)

    third = "3. Every pair adds 2 seconds" if endless else "3. Clear the board in time"
    cols = [(210, "1. Tap two equal tiles"), (568, "2. Join them with 1 to 3 lines"), (926, third)]
    for cx, text in cols:
        card = p.rrect(cx - 168, 118, cx + 168, 410, 26)
        p.fill(grow(card, p.s(2.5)), (150, 196, 240, 255))
        p.fill(card, (255, 255, 255, 235))
        s = fit_size(text, FONT_BOLD, 24, 316)
        outlined_text(p, text, FONT_BOLD, s, cx, 378, fill=NAVY, outline=WHITE, ow=0, shadow=False)
    # panel 1: two hearts selected among other tiles
    kinds = [[1, 2, 4], [5, 10, 2]]
    for r in range(2):
        for c in range(3):
            k = kinds[r][c]
            tile(k, 210 - 62 + c * 62, 200 + r * 64, selected=(k == 2))
    # panel 2: a path with two turns around a blocking tile
    cx = 568
    grid = [[3, 13, 3], [7, 8, 9]]
    pos = {}
    for r in range(2):
        for c in range(3):
            x, y = cx - 70 + c * 70, 240 + r * 70
            pos[(c, r)] = (x, y)
            if grid[r][c]:
                tile(grid[r][c], x, y, 0.64)
    a, b = pos[(0, 0)], pos[(2, 0)]
    path = [a, (a[0], a[1] - 60), (b[0], b[1] - 60), b]
    glow = p.lines(path, 12)
    p.fill(glow, (255, 255, 255, 120))
    p.fill(p.lines(path, 4), (255, 200, 40, 255))
    # panel 3: the time bar and the stars
    bar = item_images["play-timer-time.png"].resize((260, 20), Image.LANCZOS)
    p.fill(p.rrect(cx + 358 - 136, 196, cx + 358 + 136, 228, 16), (40, 76, 130, 255))
    p.paste(bar, 926, 212)
    if endless:
        endless_rules(p, tile)
    else:
        for i, n in enumerate((3, 2, 1)):
            y = 262 + i * 34
            for j in range(n):
                wg.gold_star(p, 852 + j * 30, y, 26)
            lab = ["50% time left", "30% time left", "in time"][i]
            outlined_text(p, lab, FONT_BOLD, 16, 950, y, fill=NAVY, outline=WHITE, ow=0, shadow=False, anchor="lm")
    # items row
    items = [("play-help-boom.png", "Bomb: removes a pair"), ("play-help-time.png", "Clock: +30 seconds"),
             ("play-help-reload-nubo.png", "Shuffle: mixes the tiles")]
    for i, (name, text) in enumerate(items):
        x = 96 + i * 350
        p.paste(item_images[name], x, 478, 0.8)
        outlined_text(p, text, FONT_BOLD, 20, x + 46, 478, fill=NAVY, outline=WHITE, ow=0, shadow=False, anchor="lm")
    outlined_text(p, "Quick pairs (within 3 s) build a combo up to x5!", FONT_BOLD, 22, W / 2, 546,
                  fill=(200, 90, 20, 255), outline=WHITE, ow=0, shadow=False)
    return p.final()


def build(tile_images, frames, title):
    files = {}
    for k in range(10):
        files["map/%d.jpg" % (k + 1)] = page_background(k)
    files["menu-background.png"] = menu_background()
    for k in range(3):
        files["background%d.png" % (k + 1)] = play_background(k)
    files["splash_screen.png"] = splash(title)
    files["map/how to play.png"] = how_to_play(tile_images, frames)
    files["map/how to play endless.png"] = how_to_play(tile_images, frames, endless=True)
    return files

