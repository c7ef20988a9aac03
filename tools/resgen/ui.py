"""Interface pictures: the play screen's display and item bar, popups, end screens, menus, world map parts.

Every size here follows from where the game places children on these pictures (see README.md):
the time-bar back is 760 x 112 with its bar trough centred at (bw/2 - 25, 45), the plates 200 x 46,
the pause popup 520 x 400, the world-map button 144 x 144, the side panel 360 x 500, and so on.
"""

import math

from PIL import ImageFilter

import icons
import options
import widgets as wg
from common import (BUTTON_STYLES, FONT_BOLD, FONT_COND_BOLD, NAVY, WHITE, Pic, add_gloss, blob, fit_size, grow,
                    outlined_text, subtract, text_width, to_grey, union)


def fin(p):
    return p.final()


# --- play screen: time bar, plates, icons ---------------------------------------------------------
BAR_W, BAR_H = 520, 24
BACK_W, BACK_H = 760, 112
PLATE_W, PLATE_H = 200, 46
SECONDS_DX, SECONDS_W = 288, 80  # the seconds window: its centre's offset from the back's middle, its width


def timer_back():
    p = Pic(BACK_W, BACK_H)
    w, h = BACK_W, BACK_H
    body = union(p.rrect(14, -40, w - 14, h - 10, 40),
                 *[p.circle(60 + i * (w - 120) / 6, h - 34, 26) for i in range(7)])
    blob(p, body, (255, 255, 255, 245), (222, 238, 255, 245), (120, 170, 232, 255), bw=3.5, shadow_dy=5,
         shadow_blur=4, gloss=False)
    # bar trough, centred at (w/2 - 25, 45) measured from the bottom
    cx, cy = w / 2 - 25, h - 45
    trough = p.rrect(cx - BAR_W / 2 - 6, cy - BAR_H / 2 - 5, cx + BAR_W / 2 + 6, cy + BAR_H / 2 + 5, (BAR_H + 10) / 2)
    p.fill(grow(trough, p.s(2)), (255, 255, 255, 255))
    p.fill_grad(trough, (40, 76, 130, 255), (70, 110, 170, 255), cy - 17, cy + 17)
    # a little clock at the bar's left end
    clock_x = cx - BAR_W / 2 - 34
    face = p.circle(clock_x, cy, 19)
    p.shadow(face, 0, 2, 1.5)
    p.fill(grow(face, p.s(2.5)), NAVY)
    p.fill_grad(face, (255, 255, 255, 255), (220, 234, 250, 255), cy - 19, cy + 19)
    p.fill(union(p.lines([(clock_x, cy), (clock_x, cy - 12)], 3.5), p.lines([(clock_x, cy), (clock_x + 9, cy + 3)], 3.5)),
           NAVY)
    p.fill(p.circle(clock_x, cy - 22, 4.5), NAVY)
    # a window at the bar's right end for the seconds left, centred at (w/2 + SECONDS_DX, 45)
    sx = w / 2 + SECONDS_DX
    window = p.rrect(sx - SECONDS_W / 2, cy - 17, sx + SECONDS_W / 2, cy + 17, 12)
    p.shadow(window, 0, 2, 1.5)
    p.fill(grow(window, p.s(2.5)), NAVY)
    p.fill_grad(window, (255, 255, 255, 255), (220, 234, 250, 255), cy - 17, cy + 17)
    return p


def timer_bar():
    p = Pic(BAR_W, BAR_H)
    body = p.rrect(0, 0, BAR_W, BAR_H, BAR_H / 2)
    p.fill_grad(body, (255, 236, 90, 255), (255, 150, 20, 255), 0, BAR_H)
    stripes = union(*[p.poly([(x, 0), (x + 14, 0), (x + 2, BAR_H), (x - 12, BAR_H)]) for x in range(0, BAR_W + 20, 28)])
    from common import intersect
    p.fill(intersect(body, stripes), (255, 255, 255, 50))
    p.fill(intersect(body, p.rrect(6, 2, BAR_W - 6, BAR_H * 0.42, BAR_H * 0.2)), (255, 255, 255, 120))
    return p


def level_caption(text="LEVEL"):
    return wg.caption(64, 24, text, 15, outline=(20, 60, 120, 255), ow=2)


def plus_button():
    return wg.round_button(40, "green", icons.plus, 0.5)


# --- item bar -----------------------------------------------------------------------------------------
ITEM_D = 88


def item_button(kind, cost, style):
    p = Pic(ITEM_D, ITEM_D)
    top, bottom, border = BUTTON_STYLES[style]
    cx, cy = 44, 42
    body = p.circle(cx, cy, 38)
    blob(p, body, top, bottom, border, bw=3, shadow_dy=3.5, shadow_blur=2)
    if kind == "bomb":
        draw_bomb(p, cx - 1, cy + 3, 44)
    elif kind == "time":
        draw_clock(p, cx, cy + 1, 44)
    else:
        draw_shuffle(p, cx, cy, 44)
    # cost badge: a gem and the price in the bottom-right corner
    bx, by = 66, 68
    badge = p.rrect(bx - 20, by - 12, bx + 20, by + 12, 12)
    p.shadow(badge, 0, 1.5, 1.2)
    p.fill(grow(badge, p.s(2)), (255, 255, 255, 255))
    p.fill_grad(badge, (90, 60, 160, 255), (60, 30, 120, 255), by - 12, by + 12)
    g = wg.gem(20)
    p.paste(g, bx - 9, by)
    outlined_text(p, str(cost), FONT_BOLD, 15, bx + 9, by, outline=(40, 20, 90, 255), ow=1.6, shadow=False)
    if kind == "time":
        # what the clock buys, in the top-left corner (the buy-time offer shows this button alone)
        tx, ty = 25, 15
        tag = p.rrect(tx - 24, ty - 12, tx + 24, ty + 12, 12)
        p.shadow(tag, 0, 1.5, 1.2)
        p.fill(grow(tag, p.s(2)), (255, 255, 255, 255))
        p.fill_grad(tag, (120, 210, 60, 255), (50, 150, 30, 255), ty - 12, ty + 12)
        outlined_text(p, "+30s", FONT_BOLD, 15, tx, ty, outline=(20, 80, 10, 255), ow=1.6, shadow=False)
    return p


def draw_bomb(p, cx, cy, s):
    r = s * 0.36
    ball = p.circle(cx, cy + s * 0.06, r)
    cap = p.rrect(cx + r * 0.25, cy - r * 1.05, cx + r * 0.85, cy - r * 0.55, 2)
    from icons import rotate_mask
    cap = rotate_mask(p, cap, -40, cx + r * 0.55, cy - r * 0.8)
    m = union(ball, cap)
    p.fill(grow(m, p.s(2.5)), (20, 20, 40, 255))
    p.fill_grad(m, (90, 96, 120, 255), (30, 32, 48, 255), cy - r, cy + r)
    p.fill(p.circle(cx - r * 0.35, cy - r * 0.25, r * 0.28), (255, 255, 255, 120))
    fuse = p.lines([(cx + r * 0.75, cy - r * 1.0), (cx + r * 1.0, cy - r * 1.35), (cx + r * 1.25, cy - r * 1.3)], 3)
    p.fill(fuse, (160, 110, 60, 255))
    spark = icons.star(p, cx + r * 1.3, cy - r * 1.38, s * 0.34, 0.4)
    p.fill(grow(spark, p.s(1.5)), (255, 120, 0, 255))
    p.fill(spark, (255, 240, 120, 255))


def draw_clock(p, cx, cy, s):
    r = s * 0.4
    bells = union(p.circle(cx - r * 0.75, cy - r * 0.8, r * 0.35), p.circle(cx + r * 0.75, cy - r * 0.8, r * 0.35))
    feet = union(p.lines([(cx - r * 0.55, cy + r * 0.7), (cx - r * 0.8, cy + r * 1.05)], 4),
                 p.lines([(cx + r * 0.55, cy + r * 0.7), (cx + r * 0.8, cy + r * 1.05)], 4))
    face = p.circle(cx, cy, r)
    m = union(bells, feet, face)
    p.fill(grow(m, p.s(2.5)), (120, 30, 40, 255))
    p.fill(union(bells, feet), (230, 60, 70, 255))
    p.fill(grow(face, p.s(0.1)), (230, 60, 70, 255))
    inner = p.circle(cx, cy, r * 0.8)
    p.fill_grad(inner, (255, 255, 255, 255), (225, 235, 248, 255), cy - r, cy + r)
    p.fill(union(p.lines([(cx, cy), (cx, cy - r * 0.6)], 3), p.lines([(cx, cy), (cx + r * 0.45, cy + r * 0.1)], 3)),
           (40, 40, 60, 255))
    p.fill(p.circle(cx, cy, 2.5), (230, 60, 70, 255))


def draw_shuffle(p, cx, cy, s):
    h = s / 2

    def arrow(y0, y1, flip):
        a = p.lines([(cx - h * 0.85, cy + y0), (cx - h * 0.3, cy + y0), (cx + h * 0.25, cy + y1), (cx + h * 0.55, cy + y1)], 5.5)
        head = p.poly([(cx + h * 0.45, cy + y1 - h * 0.32), (cx + h * 0.95, cy + y1), (cx + h * 0.45, cy + y1 + h * 0.32)])
        return union(a, head)
    m1 = arrow(-h * 0.45, h * 0.45, False)
    m2 = arrow(h * 0.45, -h * 0.45, True)
    for m, col in ((m2, (40, 190, 120, 255)), (m1, (255, 190, 40, 255))):
        p.fill(grow(m, p.s(2.5)), (20, 60, 60, 255))
        p.fill(m, col)


def help_button():
    return wg.round_button(ITEM_D, "teal", icons.question, 0.5)


def pause_button():
    return wg.round_button(80, "blue", icons.pause, 0.42)


# --- popups -------------------------------------------------------------------------------------------
def pause_panel():
    # the inside is a deep sky blue so that white titles (the buy-time question) read on it
    return wg.cloud_panel(520, 400, inner_grad=((84, 156, 232, 255), (44, 104, 196, 255)))


def close_button(d=64):
    return wg.round_button(d, "pink", icons.close, 0.46)


# --- end screens --------------------------------------------------------------------------------------
def win_title(text):
    return wg.title_text(560, 120, text, ((255, 246, 150, 255), (255, 170, 20, 255)), (150, 70, 0, 255))


def lose_title(text):
    return wg.title_text(560, 120, text, ((200, 226, 255, 255), (100, 140, 220, 255)), (30, 50, 110, 255))


def victory_top():
    p = Pic(380, 110)
    body = p.rrect(8, 8, 372, 100, 30)
    blob(p, body, (255, 250, 226, 255), (255, 226, 150, 255), (200, 130, 20, 255), bw=4, shadow_dy=5, shadow_blur=4,
         gloss=False)
    ins = p.rrect(22, 20, 358, 88, 20)
    p.fill(ins, (255, 255, 255, 150))
    for x in (40, 340):
        wg.gold_star(p, x, 54, 34)
    add_gloss(p, body, strength=60)
    return p


def next_button(text):
    return wg.pill(220, 90, "green", text, glyph=icons.play)


# --- home ----------------------------------------------------------------------------------------------
def home_title():
    p = Pic(640, 230)
    cloud = wg.cloud_shape(p, 40, 20, 560, 190)
    blob(p, cloud, (255, 255, 255, 255), (214, 234, 255, 255), (120, 170, 232, 255), bw=5, shadow_dy=8,
         shadow_blur=6, gloss=False)
    outlined_text(p, "Nubo", FONT_BOLD, 92, 320, 112, grad=((255, 230, 100, 255), (255, 140, 30, 255)),
                  outline=(150, 70, 10, 255), ow=6)
    outlined_text(p, "CONNECT", FONT_BOLD, 46, 320, 178, grad=((140, 210, 255, 255), (40, 120, 220, 255)),
                  outline=NAVY, ow=5)
    for x, y, s in ((120, 70, 36), (528, 60, 30), (560, 150, 22)):
        wg.gold_star(p, x, y, s)
    return p


def play_button(text):
    return wg.pill(280, 110, "green", text, glyph=icons.play)


# --- mode select ---------------------------------------------------------------------------------------
def mode_card(title, sub, style, kind, tile_images):
    p = Pic(380, 380)
    top, bottom, border = BUTTON_STYLES[style]
    body = p.rrect(12, 10, 368, 366, 44)
    blob(p, body, top, bottom, border, bw=4, shadow_dy=7, shadow_blur=5, gloss=True)
    window = p.rrect(40, 38, 340, 238, 30)
    p.fill(grow(window, p.s(3)), (255, 255, 255, 220))
    p.fill_grad(window, (140, 206, 255, 255), (214, 240, 255, 255), 38, 238)
    cl = wg.cloud_shape(p, 56, 160, 120, 70)
    p.fill(cl, (255, 255, 255, 230))
    cl2 = wg.cloud_shape(p, 220, 150, 110, 66)
    p.fill(cl2, (255, 255, 255, 200))
    if kind == "normal":
        for i, (k, x, y) in enumerate(((1, 120, 120), (2, 190, 104), (10, 260, 120))):
            t = tile_images["glimmet-bg-icon-1.png"].copy()
            sym = tile_images["item%d.png" % k].resize((80, 80))
            t.alpha_composite(sym, (6, 8))
            p.paste(t, x, y, 0.72)
        for i in range(3):
            wg.gold_star(p, 150 + i * 40, 198, 34)
    else:
        inf = union(p.arc(150, 130, 42, 0, 360, 20), p.arc(232, 130, 42, 0, 360, 20))
        p.fill(grow(inf, p.s(4)), NAVY)
        p.fill_grad(inf, (255, 230, 100, 255), (255, 130, 30, 255), 80, 180)
        add_gloss(p, inf, strength=70)
        for x, y, k in ((96, 200, 11), (290, 196, 9)):
            t = tile_images["glimmet-bg-icon-1.png"].copy()
            sym = tile_images["item%d.png" % k].resize((80, 80))
            t.alpha_composite(sym, (6, 8))
            p.paste(t, x, y, 0.5)
    s = fit_size(title, FONT_BOLD, 44, 320)
    outlined_text(p, title, FONT_BOLD, s, 190, 284, outline=border, ow=4)
    s2 = fit_size(sub, FONT_BOLD, 24, 300)
    outlined_text(p, sub, FONT_BOLD, s2, 190, 332, fill=(255, 255, 230, 255), outline=border, ow=2.5)
    return p


# --- daily gift and shop -------------------------------------------------------------------------------
def gift_box(p, cx, cy, s):
    h = s / 2
    box = p.rrect(cx - h * 0.85, cy - h * 0.2, cx + h * 0.85, cy + h, s * 0.06)
    lid = p.rrect(cx - h, cy - h * 0.5, cx + h, cy - h * 0.12, s * 0.05)
    bows = union(p.ellipse(cx - h * 0.75, cy - h * 1.05, cx - h * 0.02, cy - h * 0.45),
                 p.ellipse(cx + h * 0.02, cy - h * 1.05, cx + h * 0.75, cy - h * 0.45))
    m = union(box, lid, bows)
    p.shadow(m, 0, 4, 3)
    p.fill(grow(m, p.s(3)), (140, 30, 70, 255))
    p.fill(bows, (255, 214, 60, 255))
    p.fill_grad(box, (255, 110, 150, 255), (220, 50, 100, 255), cy - h * 0.2, cy + h)
    p.fill_grad(lid, (255, 140, 170, 255), (240, 80, 120, 255), cy - h * 0.5, cy - h * 0.12)
    ribbon_v = p.rrect(cx - h * 0.14, cy - h * 0.5, cx + h * 0.14, cy + h, 1)
    p.fill(ribbon_v, (255, 214, 60, 255))
    add_gloss(p, m, strength=60)


def daily_dialog():
    """480 x 360. The game puts the gift plate you.png at the middle and its close button, which collects,
    at (w - 60, h - 60): the title goes above the plate, the way to collect below it."""
    w, h = 480, 360
    p = wg.cloud_panel(w, h)
    p.paste(wg.ribbon(280, 68, "DAILY GIFT", "pink"), w / 2, 62)
    gift_box(p, 92, 186, 78)
    for x, y, s in ((394, 160, 30), (420, 204, 20), (372, 214, 16), (64, 118, 18)):
        wg.gold_star(p, x, y, s)
    # "tap (x) to collect", the (x) drawn like the close button it names
    f = 26
    left, right = "TAP", "TO COLLECT"
    gap, d = 10, 36
    total = text_width(left, FONT_BOLD, f) + text_width(right, FONT_BOLD, f) + 2 * gap + d
    x0, y = w / 2 - total / 2, 268
    outlined_text(p, left, FONT_BOLD, f, x0, y, anchor="lm", fill=(255, 236, 120, 255), outline=NAVY, ow=3)
    bx = x0 + text_width(left, FONT_BOLD, f) + gap + d / 2
    p.paste(close_button(d), bx, y)
    outlined_text(p, right, FONT_BOLD, f, bx + d / 2 + gap, y, anchor="lm", fill=(255, 236, 120, 255), outline=NAVY,
                  ow=3)
    outlined_text(p, "Come back tomorrow for another gift!", FONT_BOLD, 17, w / 2, 306, fill=(70, 110, 170, 255),
                  outline=WHITE, ow=2, shadow=False)
    return p


def you_plate():
    p = Pic(200, 100)
    rays = []
    for k in range(12):
        a = math.radians(k * 30)
        rays.append(p.poly([(100, 50), (100 + 120 * math.cos(a - 0.12), 50 + 120 * math.sin(a - 0.12)),
                            (100 + 120 * math.cos(a + 0.12), 50 + 120 * math.sin(a + 0.12))]))
    glow = p.ellipse(4, 2, 196, 98)
    from common import intersect
    p.fill(glow.filter(ImageFilter.GaussianBlur(p.s(8))), (255, 236, 150, 200))
    p.fill(intersect(union(*rays), glow), (255, 255, 255, 90))
    body = p.rrect(24, 20, 176, 80, 30)
    blob(p, body, (200, 120, 255, 255), (120, 60, 210, 255), (255, 255, 255, 255), bw=3, shadow_dy=3, shadow_blur=2)
    return p


def shop_dialog():
    p = wg.cloud_panel(460, 360)
    cx, cy = 230, 360 - 190
    for dx, dy, s, col in ((-90, 16, 56, (60, 190, 255, 255)), (90, 16, 56, (120, 220, 90, 255)),
                           (0, 0, 96, (255, 84, 170, 255))):
        g = wg.gem(int(s), col)
        p.paste(g, cx + dx, cy + dy)
    for x, y, s in ((120, 130, 20), (340, 124, 24), (230, 112, 18)):
        wg.gold_star(p, x, y, s)
    return p


def video_button(top_text, bottom_text):
    p = Pic(230, 84)
    top, bottom, border = BUTTON_STYLES["purple"]
    body = p.rrect(4, 3, 226, 76, 34)
    blob(p, body, top, bottom, border, bw=3, shadow_dy=4, shadow_blur=2.5)
    # film icon with a play triangle
    fx, fy = 42, 39
    film = p.rrect(fx - 22, fy - 17, fx + 22, fy + 17, 7)
    p.fill(grow(film, p.s(2.5)), border)
    p.fill(film, WHITE)
    tri = icons.play(p, fx + 1, fy, 18)
    p.fill(tri, (200, 60, 120, 255))
    s = fit_size(top_text, FONT_BOLD, 17, 150)
    outlined_text(p, top_text, FONT_BOLD, s, 146, 24, outline=border, ow=2)
    outlined_text(p, bottom_text, FONT_BOLD, 30, 130, 53, fill=(255, 246, 150, 255), outline=border, ow=3)
    g = wg.gem(32)
    p.paste(g, 182, 53)
    return p


# --- high score board ----------------------------------------------------------------------------------
HS_W, HS_H = 500, 260


def highscore_bg():
    p = Pic(HS_W, HS_H)
    body = p.rrect(4, 4, HS_W - 4, HS_H - 6, 26)
    blob(p, body, (255, 255, 255, 255), (222, 238, 255, 255), (118, 170, 232, 255), bw=4, shadow_dy=5,
         shadow_blur=4, gloss=False)
    lst = p.rrect(14, HS_H - 172, HS_W - 14, HS_H - 42, 12)
    p.fill(lst, (40, 90, 160, 220))
    for i in range(5):
        y0 = HS_H - 170 + i * 25
        if i % 2 == 0:
            p.fill(p.rrect(18, y0, HS_W - 18, y0 + 25, 6), (255, 255, 255, 30))
    foot = p.rrect(150, HS_H - 38, HS_W - 14, HS_H - 8, 12)
    p.fill(foot, (40, 90, 160, 200))
    wg.gold_star(p, 170, HS_H - 23, 22)
    return p


def hs_tab_strip():
    p = Pic(482, 56)
    body = p.rrect(2, 2, 480, 54, 24)
    p.fill(grow(body, p.s(2)), (118, 170, 232, 255))
    p.fill_grad(body, (200, 226, 252, 255), (170, 206, 244, 255), 2, 54)
    return p


def hs_tab(text, selected):
    # A third of the strip: normal, endless and daily share it.
    p = Pic(154, 46)
    style = "orange" if selected else "grey"
    top, bottom, border = BUTTON_STYLES[style]
    body = p.rrect(3, 3, 151, 40, 18)
    blob(p, body, top, bottom, border, bw=2.5, shadow_dy=2.5, shadow_blur=1.5)
    outlined_text(p, text, FONT_BOLD, 20, 77, 21, outline=border, ow=2)
    return p


# --- world map -----------------------------------------------------------------------------------------
def map_item():
    p = Pic(144, 144)
    cloud = union(p.circle(72, 76, 56), p.circle(40, 92, 30), p.circle(104, 92, 30), p.rrect(16, 82, 128, 128, 22),
                  p.circle(50, 56, 28), p.circle(94, 56, 28))
    blob(p, cloud, (255, 255, 255, 255), (206, 230, 255, 255), (96, 150, 222, 255), bw=4, shadow_dy=5,
         shadow_blur=3.5, gloss=True)
    return p


def lock_picture():
    p = Pic(64, 76)
    m = icons.lock(p, 32, 40, 60)
    p.shadow(m, 0, 3, 2)
    p.fill(grow(m, p.s(3)), (90, 60, 20, 255))
    p.fill_grad(m, (255, 220, 110, 255), (220, 140, 20, 255), 10, 70)
    hole = union(p.circle(32, 48, 5), p.rrect(29.5, 48, 34.5, 60, 2))
    p.fill(hole, (90, 60, 20, 255))
    add_gloss(p, m, strength=70)
    return p


def side_panel():
    p = wg.cloud_panel(360, 500, inner=False)
    return p


def star_max():
    p = Pic(240, 110)
    body = p.rrect(6, 6, 234, 102, 30)
    blob(p, body, (255, 250, 226, 255), (255, 222, 140, 255), (200, 130, 20, 255), bw=3.5, shadow_dy=4,
         shadow_blur=3, gloss=False)
    wg.gold_star(p, 34, 56, 44)
    wg.gold_star(p, 206, 56, 44)
    p.fill(p.rrect(64, 14, 176, 66, 16), (255, 255, 255, 160))
    for i in range(3):
        wg.gold_star(p, 98 + i * 22, 86, 18)
    add_gloss(p, body, strength=50)
    return p


def khung_stage():
    p = Pic(300, 80)
    body = p.rrect(4, 4, 296, 74, 30)
    blob(p, body, (70, 140, 220, 255), (36, 90, 176, 255), (255, 255, 255, 255), bw=3, shadow_dy=4,
         shadow_blur=3, gloss=True)
    return p


def score_icon():
    return wg.coin(52)


def dialog_rate():
    p = wg.cloud_panel(520, 440)
    return p


def khung_rate():
    p = Pic(440, 60)
    body = p.rrect(4, 4, 436, 56, 24)
    p.fill(grow(body, p.s(2)), (150, 196, 240, 255))
    p.fill(body, (255, 255, 255, 230))
    s = fit_size("Enjoying Nubo Connect? Rate it!", FONT_BOLD, 22, 400)
    outlined_text(p, "Enjoying Nubo Connect? Rate it!", FONT_BOLD, s, 220, 30, fill=NAVY, outline=WHITE, ow=0,
                  shadow=False)
    return p


def loading_frame(k):
    """Ten frames of a heart that beats and sparkles, for the rate dialog."""
    p = Pic(70, 70)
    t = (k - 1) / 10.0
    beat = 1.0 + 0.12 * max(0.0, math.sin(t * 2 * math.pi)) ** 2
    from tiles import heart_pts
    m = p.poly(heart_pts(35, 37, 50 * beat))
    p.shadow(m, 0, 2, 1.5)
    p.fill(grow(m, p.s(2.5)), (150, 20, 50, 255))
    p.fill_grad(m, (255, 120, 140, 255), (230, 40, 70, 255), 10, 62)
    add_gloss(p, m, strength=80)
    a = t * 2 * math.pi
    for j in range(3):
        aa = a + j * 2 * math.pi / 3
        x, y = 35 + 29 * math.cos(aa), 36 + 29 * math.sin(aa)
        st = icons.star(p, x, y, 10, 0.4)
        p.fill(st, (255, 220, 60, 255))
    return p


def circle_combo():
    p = Pic(84, 84)
    ring = subtract(p.circle(42, 42, 40), p.circle(42, 42, 29))
    p.fill(p.circle(42, 42, 30), (255, 255, 255, 170))
    p.fill(ring, (255, 255, 255, 255))
    p.fill(subtract(p.circle(42, 42, 40), p.circle(42, 42, 38)), (200, 200, 200, 255))
    p.fill(subtract(p.circle(42, 42, 31), p.circle(42, 42, 29)), (200, 200, 200, 255))
    return p


def cloud_mascot(p, cx, cy, w, sad=False):
    """The little cloud of the title, with a face; w wide, about 0.72 w high, centred at (cx, cy)."""
    h = w * 0.72
    body = wg.cloud_shape(p, cx - w / 2, cy - h / 2, w, h)
    blob(p, body, (255, 255, 255, 255), (206, 228, 252, 255), (90, 140, 210, 255), bw=max(2.5, w * 0.03),
         shadow_dy=w * 0.04, shadow_blur=w * 0.03, gloss=False)
    fy = cy + h * 0.12
    r = w * 0.045
    for x in (cx - w * 0.14, cx + w * 0.14):
        p.fill(p.circle(x, fy, r), (40, 30, 50, 255))
        p.fill(p.circle(x - r * 0.35, fy - r * 0.35, r * 0.4), (255, 255, 255, 255))
    for x in (cx - w * 0.26, cx + w * 0.26):
        p.fill(p.circle(x, fy + h * 0.1, w * 0.05), (255, 150, 170, 190))
    mouth_r = w * 0.07
    if sad:
        p.fill(p.arc(cx, fy + h * 0.2, mouth_r, 210, 330, max(2.0, w * 0.022)), (60, 40, 70, 255))
        p.fill(p.ellipse(cx + w * 0.17, fy + r * 1.2, cx + w * 0.21, fy + r * 2.6), (90, 170, 255, 230))
    else:
        p.fill(p.arc(cx, fy + h * 0.04, mouth_r, 30, 150, max(2.0, w * 0.022)), (60, 40, 70, 255))
    return body


def quit_card():
    """Stands between the quit question and the buttons when there is no game to show (as wide as the question)."""
    w, h = 600, 240
    p = wg.cloud_panel(w, h, top_pad=14, bump_r=18)
    cloud_mascot(p, 150, 132, 170, sad=True)
    title = "ONE MORE LEVEL?"
    outlined_text(p, title, FONT_BOLD, fit_size(title, FONT_BOLD, 34, 320), 404, 114,
                  grad=((255, 236, 120, 255), (255, 160, 30, 255)), outline=(150, 70, 10, 255), ow=3.5)
    outlined_text(p, "Your tiles are waiting!", FONT_BOLD, 20, 404, 162, fill=(70, 110, 170, 255), outline=WHITE,
                  ow=2, shadow=False)
    for x, y, sz in ((530, 66, 20), (292, 62, 16), (548, 192, 14)):
        wg.gold_star(p, x, y, sz)
    return p


def home_mascot():
    """The cloud between the shop and the trophy of the home screen (88 x 88)."""
    p = Pic(88, 88)
    cloud_mascot(p, 44, 50, 80)
    wg.gold_star(p, 70, 16, 18)
    wg.gold_star(p, 16, 22, 12)
    return p


def kill_particle():
    p = Pic(32, 32)
    glow = p.circle(16, 16, 14).filter(ImageFilter.GaussianBlur(p.s(4)))
    p.fill(glow, (255, 255, 255, 200))
    st = icons.star(p, 16, 16, 26, 0.35)
    p.fill(st, (255, 255, 255, 255))
    return p


def promo_badge(text1, text2):
    p = Pic(200, 200)
    burst = []
    for i in range(24):
        r = 96 if i % 2 == 0 else 80
        a = math.radians(i * 15)
        burst.append((100 + r * math.cos(a), 100 + r * math.sin(a)))
    m = p.poly(burst)
    blob(p, m, (255, 226, 110, 255), (250, 150, 20, 255), (160, 90, 0, 255), bw=4, shadow_dy=5, shadow_blur=4)
    inner = p.circle(100, 100, 66)
    p.fill(grow(inner, p.s(3)), (255, 255, 255, 255))
    p.fill_grad(inner, (255, 120, 150, 255), (220, 50, 110, 255), 34, 166)
    s1 = fit_size(text1, FONT_BOLD, 40, 118)
    outlined_text(p, text1, FONT_BOLD, s1, 100, 82, outline=(130, 20, 60, 255), ow=3.5)
    s2 = fit_size(text2, FONT_BOLD, 40, 118)
    outlined_text(p, text2, FONT_BOLD, s2, 100, 124, fill=(255, 246, 150, 255), outline=(130, 20, 60, 255), ow=3.5)
    return p


def banner(w, h, text, style="blue"):
    p = wg.cloud_panel(w, h, top_pad=18, bump_r=16, inner=False)
    top, bottom, border = BUTTON_STYLES[style]
    s = fit_size(text, FONT_BOLD, h * 0.4, w - 70)
    outlined_text(p, text, FONT_BOLD, s, w / 2, h * 0.56, grad=(top, bottom), outline=border, ow=4)
    return p


# --- the desktop host's cards (rewarded video, login form, message box) -----------------------------------
def card_field(focused):
    """A text field's box: white with the panel's blue rim, gold while it has the focus."""
    w, h = 290, 46
    p = Pic(w, h)
    body = p.rrect(3, 3, w - 3, h - 3, 12)
    rim = (250, 196, 60, 255) if focused else (118, 170, 232, 255)
    p.fill(grow(body, p.s(3 if focused else 2)), rim)
    p.fill_grad(body, (255, 255, 255, 255), (232, 242, 255, 255), 3, h - 3)
    return p


def card_trough():
    """The countdown bar's trough: the time bar's dark navy, with room for the bar inside."""
    w, h = 420, 34
    p = Pic(w, h)
    body = p.rrect(2, 2, w - 2, h - 2, (h - 4) / 2)
    p.fill(grow(body, p.s(2)), (255, 255, 255, 255))
    p.fill(body, (30, 52, 110, 255))
    return p


# --- everything ----------------------------------------------------------------------------------------
def build(tile_images):
    """Returns (frames, files): frames {name: image} for the atlases, files {path: image}."""
    F = {}
    F["play-timer-bg1.png"] = fin(timer_back())
    F["play-timer-time.png"] = fin(timer_bar())
    F["thanh level.png"] = fin(wg.plate(PLATE_W, PLATE_H))
    F["thanh money.png"] = fin(wg.plate(PLATE_W, PLATE_H))
    F["level.png"] = fin(level_caption())
    F["level_vi.png"] = fin(level_caption("MÀN"))
    F["gold.png"] = fin(wg.coin(44))
    F["gem.png"] = fin(wg.gem(44))
    F["play-help-boom.png"] = fin(item_button("bomb", 1, "orange"))
    F["play-help-time.png"] = fin(item_button("time", 5, "blue"))
    F["play-help-reload-nubo.png"] = fin(item_button("shuffle", 1, "green"))
    F["button pause.png"] = fin(pause_button())
    F["pop-pause-bg.png"] = fin(pause_panel())
    F["pause.png"] = fin(wg.ribbon(240, 64, "PAUSE", "orange"))
    # the buy-time offer's title, in the pause popup's place; narrow enough to clear its close button
    F["buy-time.png"] = fin(wg.ribbon(320, 64, "BUY TIME OR DIE?", "orange", font_path=FONT_COND_BOLD))
    F["buy-time_vi.png"] = fin(wg.ribbon(320, 64, "MUA GIỜ HAY THUA?", "orange", font_path=FONT_COND_BOLD))
    F["pop-pause-play.png"] = fin(close_button(64))
    F["continue.png"] = fin(wg.pill(260, 80, "green", "CONTINUE", glyph=icons.play))
    F["continue_vi.png"] = fin(wg.pill(260, 80, "green", "TIẾP TỤC", glyph=icons.play))
    F["pop-pause-menu.png"] = fin(wg.pill(260, 80, "orange", "MENU", glyph=icons.menu))
    F["pop-pause-menu_vi.png"] = fin(wg.pill(260, 80, "orange", "VỀ MENU", glyph=icons.menu))
    F["pop-pause-replay.png"] = fin(wg.round_button(90, "orange", icons.replay, 0.5))
    F["win_text.png"] = fin(win_title("YOU WIN!"))
    F["win_text_vi.png"] = fin(win_title("CHIẾN THẮNG!"))
    F["lose_text.png"] = fin(lose_title("TIME'S UP!"))
    F["lose_text_vi.png"] = fin(lose_title("HẾT GIỜ!"))
    F["victory_top.png"] = fin(victory_top())
    F["button fb.png"] = fin(wg.round_button(90, "blue", icons.share, 0.46))
    F["button menu.png"] = fin(wg.round_button(90, "teal", icons.menu, 0.42))
    F["next.png"] = fin(next_button("NEXT"))
    F["next_vi.png"] = fin(next_button("TIẾP THEO"))
    F["menu-nubo-saga-icon.png"] = fin(home_title())
    F["menu-play.png"] = fin(play_button("PLAY"))
    F["menu-play_vi.png"] = fin(play_button("CHƠI"))
    F["menu-leaderboard.png"] = fin(wg.round_button(110, "gold", icons.trophy, 0.5))
    F["menu-nubo.png"] = fin(home_mascot())
    F["menu-moregame.png"] = fin(wg.round_button(88, "purple", icons.grid, 0.44))
    F["mode-normal.png"] = fin(mode_card("NORMAL", "160 LEVELS", "blue", "normal", tile_images))
    F["mode-normal_vi.png"] = fin(mode_card("BÌNH THƯỜNG", "160 MÀN CHƠI", "blue", "normal", tile_images))
    F["mode-endless.png"] = fin(mode_card("ENDLESS", "NON-STOP PLAY", "orange", "endless", tile_images))
    F["mode-endless_vi.png"] = fin(mode_card("VÔ TẬN", "CHƠI KHÔNG NGỪNG", "orange", "endless", tile_images))
    F["dailog daily gift.png"] = fin(daily_dialog())
    F["you.png"] = fin(you_plate())
    F["dailog shop.png"] = fin(shop_dialog())
    F["high-score-type-bg.png"] = fin(hs_tab_strip())
    F["high-score-normal.png"] = fin(hs_tab("NORMAL", False))
    F["high-score-endless.png"] = fin(hs_tab("ENDLESS", False))
    F["high-score-normal-selected.png"] = fin(hs_tab("NORMAL", True))
    F["high-score-endless-selected.png"] = fin(hs_tab("ENDLESS", True))
    F["high-score-daily.png"] = fin(hs_tab("DAILY", False))
    F["high-score-daily-selected.png"] = fin(hs_tab("DAILY", True))
    F["pop-close-btn.png"] = fin(close_button(56))
    # low enough to sit below the board's list, beside its footer
    F["pop-login-btn.png"] = fin(wg.pill(112, 34, "green", "LOGIN"))
    # watching a kept run: a play sign (the pause popup's close cross read as "close" there)
    F["watch-run.png"] = fin(wg.round_button(64, "blue", icons.play, 0.42))
    F.update(options.build())

    # the host's cards: captions and titles are the game's labels laid on these blank pictures
    F["card-ribbon.png"] = fin(wg.ribbon(340, 64, "", "orange"))
    F["card-button.png"] = fin(wg.pill(180, 64, "green", ""))
    F["card-button-quiet.png"] = fin(wg.pill(180, 64, "pink", ""))
    F["card-field.png"] = fin(card_field(False))
    F["card-field-focused.png"] = fin(card_field(True))
    F["card-trough.png"] = fin(card_trough())

    Q = {}
    Q["video_icon.png"] = fin(video_button("WATCH VIDEO", "+1"))
    Q["video_icon_vi.png"] = fin(video_button("XEM VIDEO", "+1"))
    Q["trau.png"] = fin(promo_badge("NEW", "GAME!"))
    Q["trau_vi.png"] = fin(promo_badge("GAME", "MỚI!"))
    Q["checkoutthisgame_qc.png"] = fin(banner(600, 110, "CHECK OUT THIS GAME!", "orange"))
    Q["douwantowit_qc.png"] = fin(banner(600, 110, "DO YOU WANT TO QUIT?", "blue"))
    Q["playnow_qc.png"] = fin(wg.pill(150, 52, "green", "PLAY NOW"))
    Q["quit_qc.png"] = fin(wg.pill(170, 72, "pink", "QUIT", glyph=icons.close))
    Q["rate_qc.png"] = fin(wg.pill(170, 72, "gold", "RATE", glyph=lambda p, x, y, s: icons.star(p, x, y, s * 1.2)))
    Q["close_qc.png"] = fin(wg.pill(170, 72, "blue", "PLAY", glyph=icons.play))
    Q["onemore_qc.png"] = fin(quit_card())

    files = {}
    files["cong.png"] = fin(plus_button())
    files["map/bom.png"] = to_grey(F["play-help-boom.png"])
    files["map/time.png"] = to_grey(F["play-help-time.png"])
    files["map/quay.png"] = to_grey(F["play-help-reload-nubo.png"])
    files["map/help.png"] = fin(help_button())
    files["map/close.png"] = fin(close_button(72))
    files["map/circle_combo.png"] = fin(circle_combo())
    files["map/star1.png"] = fin(wg.star_badge(1))
    files["map/star2.png"] = fin(wg.star_badge(2))
    files["map/star3.png"] = fin(wg.star_badge(3))
    files["map/map_back.png"] = fin(wg.round_button(80, "orange", icons.back, 0.5))
    # the world map's way to the mode select: not a back arrow, the two mode cards
    files["map/map_mode.png"] = fin(wg.round_button(80, "green", icons.modes, 0.56))
    files["map/map_previous.png"] = fin(wg.round_button(80, "blue", lambda p, x, y, s: icons.chevron(p, x - 2, y, s, -1), 0.48))
    files["map/map_next.png"] = fin(wg.round_button(80, "blue", lambda p, x, y, s: icons.chevron(p, x + 2, y, s, 1), 0.48))
    files["map/map_item.png"] = fin(map_item())
    files["map/lock.png"] = fin(lock_picture())
    files["map/dialog.png"] = fin(side_panel())
    files["map/stage.png"] = fin(wg.ribbon(170, 56, "STAGE", "orange"))
    files["map/star max.png"] = fin(star_max())
    files["map/khung stage.png"] = fin(khung_stage())
    files["map/score.png"] = fin(score_icon())
    files["map/menu.png"] = fin(wg.round_button(76, "teal", icons.home, 0.48))
    files["map/f.png"] = fin(wg.round_button(76, "blue", icons.share, 0.44))
    files["map/dailog rate.png"] = fin(dialog_rate())
    files["map/5 star.png"] = fin(wg.star_row(5, 60))
    files["map/khung rate.png"] = fin(khung_rate())
    files["map/rate.png"] = fin(wg.pill(190, 70, "gold", "RATE", glyph=lambda p, x, y, s: icons.star(p, x, y, s * 1.2)))
    files["map/later.png"] = fin(wg.pill(190, 70, "blue", "LATER"))
    for k in range(1, 11):
        files["map/loading%d.png" % k] = fin(loading_frame(k))
    files["menu-shop.png"] = fin(wg.round_button(110, "pink", icons.bag, 0.48))
    files["twitter.png"] = fin(wg.round_button(88, "teal", icons.chat, 0.5))
    files["shop.png"] = fin(wg.ribbon(240, 64, "SHOP", "pink"))
    files["high-score-bg.png"] = fin(highscore_bg())
    files["kill-particle.png"] = fin(kill_particle())
    # Names whose source the game leaves open (a button made from a name) exist both ways.
    for name in ("pop-pause-play.png", "watch-run.png"):
        files[name] = F[name]
    for name in ("video_icon.png", "video_icon_vi.png", "quit_qc.png", "rate_qc.png", "close_qc.png"):
        files[name] = Q[name]
    return F, Q, files

