"""Mock-ups of the game's screens built from the generated files with the game's own placements.

Only for looking at the resources (written to out/ by `generate.py --sheet`); positions are in design
points from the bottom-left, as the game gives them.
"""

import os

from PIL import Image, ImageDraw

import manifest
from common import font

W, H = 1136, 640
HD = manifest.HD


class Node:
    """Content box of a placed picture: bottom-left corner in screen points and its scale."""

    def __init__(self, x0, y0, w, h, scale):
        self.x0, self.y0, self.w, self.h, self.s = x0, y0, w, h, scale

    def to_screen(self, x, y):
        return self.x0 + x * self.s, self.y0 + y * self.s


class Screen:
    def __init__(self, frames):
        self.img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
        self.frames = frames
        self.root = Node(0, 0, W, H, 1.0)
        self.fonts = {}

    def pic(self, name, frame=False):
        if frame:
            return self.frames[name]
        return Image.open(os.path.join(HD, name)).convert("RGBA")

    def put(self, im, x, y, anchor=(0.5, 0.5), scale=1.0, parent=None, sx=None, sy=None):
        parent = parent or self.root
        sx = (sx if sx is not None else scale) * parent.s
        sy = (sy if sy is not None else scale) * parent.s
        px, py = parent.to_screen(x, y)
        w, h = im.width * sx, im.height * sy
        x0, y0 = px - anchor[0] * w, py - anchor[1] * h
        if w >= 1 and h >= 1:
            r = im.resize((max(1, int(round(w))), max(1, int(round(h)))), Image.LANCZOS)
            self.img.alpha_composite(r, (int(round(x0)), int(round(H - y0 - h))))
        return Node(x0, y0, im.width, im.height, sx)

    def dim(self, alpha):
        self.img.alpha_composite(Image.new("RGBA", (W, H), (0, 0, 0, alpha)))

    def bmlabel(self, fnt, text, x, y, anchor=(0.5, 0.5), parent=None, scale=1.0):
        im = bm_render(fnt, text)
        return self.put(im, x, y, anchor, scale, parent)

    def ttf(self, path, size, text, x, y, colour=(255, 255, 255, 255), outline=None, anchor=(0.5, 0.5), parent=None):
        f = font(os.path.join(HD, path), size)
        l, t, r, b = f.getbbox(text, stroke_width=outline[1] if outline else 0)
        asc, desc = f.getmetrics()
        im = Image.new("RGBA", (int(r + 4), asc + desc + 4), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        kw = {}
        if outline:
            kw = dict(stroke_width=outline[1], stroke_fill=outline[0])
        d.text((2, 2), text, font=f, fill=colour, **kw)
        return self.put(im, x, y, anchor, 1.0, parent)


_FNT = {}


def bm_render(fnt, text):
    if fnt not in _FNT:
        chars, common = {}, {}
        for ln in open(os.path.join(HD, fnt), encoding="utf-8"):
            parts = ln.split()
            if not parts:
                continue
            kv = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
            if parts[0] == "char":
                chars[int(kv["id"])] = {k: int(v) for k, v in kv.items()}
            elif parts[0] == "common":
                common = {k: int(v) for k, v in kv.items()}
        page = Image.open(os.path.join(HD, fnt[:-4] + ".png")).convert("RGBA")
        _FNT[fnt] = (chars, common, page)
    chars, common, page = _FNT[fnt]
    width = max(1, sum(chars[ord(c)]["xadvance"] for c in text))
    im = Image.new("RGBA", (width + 8, common["lineHeight"]), (0, 0, 0, 0))
    x = 0
    for c in text:
        g = chars[ord(c)]
        if g["width"]:
            im.alpha_composite(page.crop((g["x"], g["y"], g["x"] + g["width"], g["y"] + g["height"])),
                               (max(0, x + g["xoffset"]), g["yoffset"]))
        x += g["xadvance"]
    return im.crop((0, 0, width, common["lineHeight"]))


# --- screens -----------------------------------------------------------------------------------
def play(frames, vi=False, endless=False, level=12, banner_h=50):
    s = Screen(frames)
    s.put(s.pic("background1.png"), W / 2, H / 2)
    back_im = frames["play-timer-bg1.png"]
    back = s.put(back_im, W / 2, H, (0.5, 1))
    bw, bh = back_im.size
    bar = s.put(frames["play-timer-time.png"], bw / 2 - 25, 45, parent=back)
    bar_c = Node(bar.x0, bar.y0, frames["play-timer-time.png"].width, frames["play-timer-time.png"].height, 1)
    s.ttf("SKRANJI-BOLD.TTF", 22, "84s", bw / 2 + 288, 45, (30, 52, 110, 255), parent=back)
    if not endless:
        s.put(s.pic("map/star2.png"), bar_c.w * 0.3, bar_c.h * 0.5, parent=bar_c)
        s.put(s.pic("map/star3.png"), bar_c.w * 0.5, bar_c.h * 0.5, parent=bar_c)
        lp = s.put(frames["thanh level.png"], bw / 2 - 250, bh, (0.5, 1), parent=back)
        pw, ph = frames["thanh level.png"].size
        s.put(frames["level.png"], 40, ph / 2, (0, 0.5), parent=lp)
        world, stage = level // 8 + (1 if level % 8 else 0), (level % 8) or 8
        s.bmlabel("fonts/text 2-export.fnt", "%d-%d" % (world, stage), pw / 2 + 80, ph + 10, (1, 0.5), parent=lp)
    pw, ph = frames["thanh money.png"].size
    sp = s.put(frames["thanh money.png"], bw / 2 + (150 if endless else 250), bh, (0.5, 1), parent=back)
    s.put(frames["gold.png"], 20, ph / 2, parent=sp)
    s.bmlabel("fonts/text 2-export.fnt", "4250", pw / 2, ph + 9, parent=sp)
    gp = s.put(frames["thanh money.png"], bw / 2 + (-150 if endless else 20), bh, (0.5, 1), parent=back)
    s.put(s.pic("cong.png"), pw, ph / 2, (1, 0.5), parent=gp)
    s.put(frames["gem.png"], 20, ph / 2, parent=gp)
    s.bmlabel("fonts/text 2-export.fnt", "10", pw / 2, ph + 9, parent=gp)
    bomb = frames["play-help-boom.png"]
    s.put(bomb, 6, H / 2 + 100, (0, 0.5))
    s.put(frames["play-help-time.png"], 6, H / 2, (0, 0.5))
    s.put(s.pic("map/quay.png"), 6, H / 2 - 100, (0, 0.5))
    s.put(s.pic("map/help.png"), 6, H / 2 - 200, (0, 0.5))
    s.put(frames["button pause.png"], W - 50, H - 50)
    # the board
    cols, rows = (13, 8) if endless else (8 if level <= 8 else 10, 5)
    bar_h = bh
    cx = (W - bomb.width - 6) / 2 + bomb.width + 6 + ((cols - 1) * 3 // 2)
    cy = (H - banner_h - bar_h) / 2 + banner_h + rows * 3
    hw, hh = cols * 50, rows * 50
    sc = min((W - bomb.width - 6) / hw, (H - banner_h - bar_h) / hh, 3)
    holder = Node(cx - hw * sc / 2, cy - hh * sc / 2, hw, hh, sc)
    bg = frames["glimmet-bg-icon-1.png"]
    k = 0
    for y in range(1, rows + 1):
        for x in range(1, cols + 1):
            k += 1
            kind = (k * 7 + y) % 30 + 1
            px, py = 47 * (x - 1) + 25, 47 * (rows - y) + 25
            t = s.put(bg, px, py, scale=0.5, parent=holder)
            if (x, y) == (3, 2):
                s.put(frames["glimmet1-selected.png"], 50, 50, parent=t)
            s.put(frames["item%d.png" % kind], 100 / 2 - 4, 100 / 2 + 2, scale=0.8, parent=t)
    ring = s.put(s.pic("map/circle_combo.png"), 10, H, (0, 1))
    s.ttf("fonts/arial.ttf", 20, "x3", 42, 42, (0, 0, 0, 255), ((255, 255, 255, 255), 1), parent=ring)
    s.ttf("fonts/arial.ttf", 15, "+15", holder.to_screen(47 * 4 + 25, 47 * 2 + 25)[0],
          holder.to_screen(47 * 4 + 25, 47 * 2 + 45)[1], (255, 0, 255, 255), ((255, 255, 255, 255), 1))
    s.frame_centre = (cx, cy)
    return s


def pause_popup(frames, vi=False, buy=False):
    s = play(frames)
    s.dim(200)
    bg = frames["pop-pause-bg.png"]
    bw, bh = bg.size
    p = s.put(bg, W / 2, H / 2)
    if buy:
        s.put(frames["buy-time_vi.png" if vi else "buy-time.png"], bw / 2, bh - 70, parent=p)
        s.put(frames["play-help-time.png"], bw / 2, bh / 2, parent=p)
        s.put(frames["pop-pause-play.png"], bw - 55, bh - 55, parent=p)
        s.put(frames["pop-pause-menu_vi.png" if vi else "pop-pause-menu.png"], bw / 2, bh / 2 - 120, parent=p)
    else:
        s.put(frames["pause.png"], bw / 2, bh - 70, parent=p)
        s.put(frames["pop-pause-play.png"], bw - 55, bh - 55, parent=p)
        s.put(frames["continue_vi.png" if vi else "continue.png"], bw / 2, bh / 2, parent=p)
        s.put(frames["pop-pause-menu_vi.png" if vi else "pop-pause-menu.png"], bw / 2, bh / 2 - 100, parent=p)
    return s


def end_screen(frames, win=True, vi=False):
    s = play(frames)
    s.dim(160 if win else 200)
    bg = s.pic("menu-background.png")
    bw, bh = bg.size
    p = s.put(bg, W / 2, H / 2)
    suffix = "_vi" if vi else ""
    s.put(frames[("win_text%s.png" if win else "lose_text%s.png") % suffix], bw / 2, bh / 2 + 200, parent=p)
    if win:
        s.put(s.pic("map/star2.png"), bw / 2, bh / 2 - 60, parent=p)
    vt = frames["victory_top.png"]
    plate = s.put(vt, bw / 2, bh / 2 + 50, parent=p)
    s.bmlabel("fonts/text 1-export.fnt", "12450", vt.width / 2, vt.height / 2 + 25, parent=plate)
    d = 180 if win else 110
    s.put(frames["button fb.png"], bw / 2 + d, bh / 2 - 150, parent=p)
    s.put(frames["button menu.png"], bw / 2 - d, bh / 2 - 150, parent=p)
    mid = frames[("next%s.png" % suffix) if win else "pop-pause-replay.png"]
    s.put(mid, bw / 2, bh / 2 - 150, parent=p)
    vid = frames["video_icon%s.png" % suffix]
    s.put(vid, bw / 2, vid.height / 2 + 20, parent=p)
    return s


def home(frames, vi=False):
    s = Screen(frames)
    s.put(s.pic("menu-background.png"), W / 2, H / 2)
    s.put(frames["menu-nubo-saga-icon.png"], W / 2, H - 30, (0.5, 1))
    s.put(frames["menu-play_vi.png" if vi else "menu-play.png"], W / 2 - 7, H / 2 - 21)
    s.put(s.pic("menu-shop.png"), W / 2 - 100, H / 2 - 150)
    s.put(frames["menu-leaderboard.png"], W / 2 + 100, H / 2 - 150)
    s.put(frames["menu-nubo.png"], W / 2, H / 2 - 150)
    s.put(s.pic("twitter.png"), W / 2 - 100, 60)
    s.put(frames["button fb.png"], W / 2, 60)
    s.put(frames["menu-moregame.png"], W / 2 + 100, 60)
    t = frames["trau_vi.png" if vi else "trau.png"]
    s.put(t, t.width * 0.5 * 0.5 + 10, 20, (0.5, 0), 0.5)
    return s


def mode_select(frames, vi=False):
    s = Screen(frames)
    s.put(s.pic("menu-background.png"), W / 2, H / 2)
    sfx = "_vi" if vi else ""
    s.put(frames["mode-normal%s.png" % sfx], W * 0.25, H / 2)
    s.put(frames["mode-endless%s.png" % sfx], W * 0.75, H / 2)
    s.put(s.pic("map/map_back.png"), 50, 50)
    return s


def world_map(frames, page=0, level=13, stars=None):
    s = Screen(frames)
    s.put(s.pic("map/%d.jpg" % (page % 10 + 1)), W / 2, H / 2)
    d = int((W * 0.6 - 340) / 2)
    c0 = d + d // 2
    k = 8 * page
    item = s.pic("map/map_item.png")
    iw, ih = item.size
    stars = stars or {}
    number = 0
    for r in (2, 1, 0):
        for x in (c0, c0 + 170, c0 + 340):
            if number >= 8:
                break
            map_id = k + 1
            number += 1
            pos = (x, 190) if r == 0 else (x - d // 2, r * 170 + 190)
            b = s.put(item, *pos)
            if level < map_id:
                s.put(s.pic("map/lock.png"), iw * 0.5, ih * 0.5, parent=b)
            else:
                s.bmlabel("fonts/f1-export.fnt", str(number), iw / 2, ih / 2 + 10, parent=b)
            st = stars.get(map_id, 3 if map_id < level else 0)
            if 1 <= st <= 3:
                s.put(s.pic("map/star%d.png" % st), iw / 2, ih - 10, (0.5, 1), parent=b)
            k += 1
    dlg = s.pic("map/dialog.png")
    pw, ph = dlg.size
    panel = s.put(dlg, W * 0.8, H * 0.57)
    s.put(s.pic("map/stage.png"), pw * 0.4, ph * 0.85, parent=panel)
    s.bmlabel("fonts/font stage-export.fnt", str(page + 1), pw * 0.8, ph * 0.92, parent=panel)
    sm = s.pic("map/star max.png")
    smn = s.put(sm, pw * 0.5, ph * 0.6, parent=panel)
    s.bmlabel("fonts/font star-export.fnt", "36", sm.width * 0.5, sm.height * 0.7, parent=smn)
    ks = s.pic("map/khung stage.png")
    ksn = s.put(ks, pw * 0.5, ph * 0.3, parent=panel)
    s.put(s.pic("map/score.png"), ks.width * 0.2, ks.height * 0.5, parent=ksn)
    s.bmlabel("fonts/font score-export.fnt", "128450", ks.width * 0.65, ks.height * 1.0, parent=ksn)
    s.put(s.pic("map/menu.png"), pw * 0.25, 70, parent=panel)
    s.put(s.pic("map/f.png"), pw * 0.75, 70, parent=panel)
    s.put(s.pic("map/map_mode.png"), 150, 50)
    s.put(s.pic("map/map_previous.png"), 50, 50)
    s.put(s.pic("map/map_next.png"), W - 50, 50)
    return s


def rate_dialog(frames):
    s = world_map(frames)
    s.dim(220)
    dlg = s.pic("map/dailog rate.png")
    dw, dh = dlg.size
    p = s.put(dlg, W / 2, H / 2)
    s.put(s.pic("map/5 star.png"), dw * 0.5, dh * 0.68, parent=p)
    s.put(s.pic("map/loading3.png"), dw * 0.5, dh * 0.45, parent=p)
    s.put(s.pic("map/khung rate.png"), dw * 0.5, dh * 0.3, parent=p)
    s.put(s.pic("map/rate.png"), dw / 2 - 110, 50, parent=p)
    s.put(s.pic("map/later.png"), dw / 2 + 110, 50, parent=p)
    return s


def daily_gift(frames):
    s = play(frames)
    s.dim(200)
    dlg = frames["dailog daily gift.png"]
    w, h = dlg.size
    p = s.put(dlg, W / 2, H / 2)
    s.put(frames["you.png"], w / 2, h / 2, parent=p)
    s.put(frames["gem.png"], w / 2 + 50, h / 2, parent=p)
    s.ttf("SKRANJI-BOLD.TTF", 48, "3", w / 2 - 9.5, h / 2, parent=p)
    s.put(frames["pop-pause-play.png"], w - 60, h - 60, scale=0.75, parent=p)
    return s


def shop(frames, vi=False):
    s = home(frames)
    s.dim(200)
    dlg = frames["dailog shop.png"]
    w, h = dlg.size
    p = s.put(dlg, W / 2, H / 2)
    s.put(s.pic("shop.png"), w / 2, h - 70, parent=p)
    s.put(frames["pop-pause-play.png"], w - 55, h - 55, parent=p)
    v = frames["video_icon_vi.png" if vi else "video_icon.png"]
    s.put(v, v.width, v.height, parent=p)
    return s


def high_scores(frames):
    s = home(frames)
    s.dim(180)
    bg = s.pic("high-score-bg.png")
    bw, bh = bg.size
    p = s.put(bg, W / 2, H / 2)
    strip = frames["high-score-type-bg.png"]
    sw, sh = strip.size
    s.put(strip, 9, bh - 6, (0, 1), parent=p)
    s.put(frames["pop-close-btn.png"], bw, bh, scale=0.9, parent=p)
    s.put(frames["pop-login-btn.png"], 12, 5, (0, 0), 0.93, parent=p)
    s.put(frames["watch-run.png"], bw - 36, 23, scale=0.42, parent=p)
    s.put(frames["high-score-normal.png"], 9 + sw / 6, bh - 6 - 0.5 * sh, scale=0.93, parent=p)
    s.put(frames["high-score-endless-selected.png"], 9 + sw / 2, bh - 6 - 0.5 * sh, parent=p)
    s.put(frames["high-score-daily.png"], 9 + 5 * sw / 6, bh - 6 - 0.5 * sh, scale=0.93, parent=p)
    for i, (name, score) in enumerate([("cloudy", 98760), ("Minh Anh", 87210), ("nubo fan", 65000),
                                       ("player 4", 54320), ("sky", 32100)]):
        y = 45 + 125 - 25 * i - 12.5
        s.ttf("UVNBanhMi.TTF", 18, str(i + 1), 45, y, parent=p)
        s.ttf("UVNBanhMi.TTF", 18, name, 180, y, parent=p)
        s.ttf("UVNBanhMi.TTF", 18, str(score), bw - 40, y, anchor=(1, 0.5), parent=p)
    s.ttf("UVNBanhMi.TTF", 18, "12450", bw / 2 - 20, 10, anchor=(0, 0), parent=p)
    return s


def quit_popup(frames, promo=True):
    s = home(frames)
    s.dim(200)
    s.put(frames["quit_qc.png"], W / 2 - 180, 110)
    s.put(frames["rate_qc.png"], W / 2, 110)
    s.put(frames["close_qc.png"], W / 2 + 180, 110)
    if promo:
        s.put(frames["checkoutthisgame_qc.png"], W / 2, 520)
        pic = frames["trau.png"].resize((400, 240))
        s.put(pic, W / 2, 330)
        s.put(frames["playnow_qc.png"], W / 2, 330 - pic.height / 2 - 4, (0.5, 1))
    else:
        s.put(frames["douwantowit_qc.png"], W / 2, 520)
        s.put(frames["onemore_qc.png"], W / 2, 320)
    return s


def help_popup(frames, endless=False):
    s = play(frames)
    s.dim(200)
    pic = s.pic("map/how to play endless.png" if endless else "map/how to play.png")
    p = s.put(pic, W / 2, H / 2, scale=W / pic.width)
    s.put(s.pic("map/close.png"), pic.width - 55, pic.height - 55, parent=p)
    return s


def ready(frames):
    s = play(frames)
    x, y = s.frame_centre
    s.bmlabel("fonts/text-font.fnt", "READY!", x, y)
    return s


def loading(frames):
    s = Screen(frames)
    s.put(s.pic("splash_screen.png"), W / 2, H / 2)
    s.ttf("UVNBanhMi.TTF", 40, "Loading...", W / 2, 0, anchor=(0.5, 0))
    return s


def all_screens(frames):
    out = [
        ("loading", loading(frames)), ("home", home(frames)), ("home-vi", home(frames, True)),
        ("mode-vi", mode_select(frames, True)), ("map-page1", world_map(frames, 0, 5)),
        ("map-page2", world_map(frames, 1, 13)), ("play", play(frames)), ("play-endless", play(frames, endless=True)),
        ("ready", ready(frames)), ("pause", pause_popup(frames)), ("pause-vi", pause_popup(frames, True)),
        ("buy-time", pause_popup(frames, buy=True)), ("win", end_screen(frames)),
        ("lose-vi", end_screen(frames, False, True)), ("help", help_popup(frames)), ("help-endless", help_popup(frames, True)), ("daily", daily_gift(frames)),
        ("shop", shop(frames)), ("rate", rate_dialog(frames)), ("high-scores", high_scores(frames)),
        ("quit", quit_popup(frames)), ("quit-nopromo", quit_popup(frames, False)),
    ]
    return [(name, s.img) for name, s in out]

