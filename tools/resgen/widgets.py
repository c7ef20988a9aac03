"""Reusable picture builders: pill and round buttons, cloud panels, ribbons, plates, coins, gems, stars."""

import math

from PIL import ImageFilter

import icons
from common import (BUTTON_STYLES, FONT_BOLD, FONT_COND_BOLD, NAVY, WHITE, Pic, add_gloss, blob, darken, fit_size,
                    grow, intersect, lighten, outlined_text, shrink, subtract, text_width, union)


def pill(w, h, style, text, size=None, glyph=None, font_path=FONT_BOLD, sub=None):
    """A rounded candy button with white outlined text (and an optional white glyph on the left)."""
    p = Pic(w, h)
    top, bottom, border = BUTTON_STYLES[style]
    r = (h - 12) / 2
    body = p.rrect(4, 3, w - 4, h - 9, r)
    blob(p, body, top, bottom, border, bw=3, shadow_dy=4, shadow_blur=2.5)
    cy = (3 + h - 9) / 2
    left = 4 + r * 0.7
    if glyph:
        gs = (h - 12) * 0.5
        gx = 4 + r + 2
        g = glyph(p, gx, cy, gs)
        p.fill(grow(g, p.s(2.5)), border)
        p.fill(g, WHITE)
        left = gx + gs / 2 + 6
    right = w - 4 - r * 0.7
    avail = right - left
    size = size or (h - 12) * 0.52
    if sub:
        s2 = fit_size(sub, font_path, size * 0.55, avail)
        outlined_text(p, sub, font_path, s2, (left + right) / 2, cy - size * 0.42, outline=border, ow=2)
        s1 = fit_size(text, font_path, size * 0.9, avail)
        outlined_text(p, text, font_path, s1, (left + right) / 2, cy + size * 0.32, outline=border, ow=2.6)
    else:
        s = fit_size(text, font_path, size, avail)
        outlined_text(p, text, font_path, s, (left + right) / 2, cy, outline=border, ow=max(2.0, s * 0.09))
    return p


def round_button(d, style, glyph, gscale=0.48, dy=0.0, glyph_fill=WHITE):
    p = Pic(d, d)
    top, bottom, border = BUTTON_STYLES[style]
    cx, cy = d / 2, d / 2 - 2
    body = p.circle(cx, cy, d / 2 - 5)
    blob(p, body, top, bottom, border, bw=3, shadow_dy=3.5, shadow_blur=2)
    if glyph:
        g = glyph(p, cx, cy + dy, d * gscale)
        p.fill(grow(g, p.s(2.5)), border)
        p.fill(g, glyph_fill)
    return p


def cloud_panel(w, h, top_pad=22, bump_r=26, body_top=(255, 255, 255, 255), body_bottom=(220, 236, 255, 255),
                border=(118, 170, 232, 255), inner=True, inner_grad=None):
    """A big white cloud-edged panel with a soft blue rim."""
    p = Pic(w, h)
    body = p.rrect(10, top_pad, w - 10, h - 12, 40)
    n = max(3, int((w - 80) / (bump_r * 1.6)))
    bumps = []
    for i in range(n):
        x = 44 + (w - 88) * i / (n - 1)
        r = bump_r * (1.0 if i % 2 == 0 else 0.8)
        bumps.append(p.circle(x, top_pad + r * 0.75, r))
    m = union(body, *bumps)
    blob(p, m, body_top, body_bottom, border, bw=4, shadow_dy=6, shadow_blur=5, gloss=False,
         shadow_colour=(10, 40, 90, 90))
    if inner:
        ins = p.rrect(28, top_pad + 34, w - 28, h - 32, 26)
        if inner_grad:
            p.fill_grad(ins, inner_grad[0], inner_grad[1], top_pad + 34, h - 32)
        else:
            p.fill(ins, (196, 224, 252, 120))
        p.fill(subtract(grow(ins, p.s(2)), ins), (150, 196, 240, 140))
    return p


def ribbon(w, h, text, style="blue", size=None, font_path=FONT_BOLD):
    """A banner with folded tails, for captions ("PAUSE", "SHOP", "STAGE")."""
    p = Pic(w, h)
    top, bottom, border = BUTTON_STYLES[style]
    tail_w = h * 0.5
    tails = union(p.poly([(2, h * 0.28), (tail_w + 10, h * 0.28), (tail_w + 10, h - 6), (2, h - 6), (tail_w * 0.55, h * 0.62)]),
                  p.poly([(w - 2, h * 0.28), (w - tail_w - 10, h * 0.28), (w - tail_w - 10, h - 6), (w - 2, h - 6),
                          (w - tail_w * 0.55, h * 0.62)]))
    p.shadow(tails, 0, 3, 2)
    p.fill(grow(tails, p.s(2.5)), darken(border, 0.2))
    p.fill(tails, darken(bottom, 0.2))
    band = p.rrect(tail_w * 0.6, 4, w - tail_w * 0.6, h - 14, 10)
    blob(p, band, top, bottom, border, bw=3, shadow_dy=3, shadow_blur=2)
    s = size or (h - 18) * 0.62
    s = fit_size(text, font_path, s, w - tail_w * 1.6 - 16)
    outlined_text(p, text, font_path, s, w / 2, (4 + h - 14) / 2, outline=border, ow=max(2, s * 0.09))
    return p


def plate(w, h, fill_top=(58, 132, 214, 235), fill_bottom=(34, 92, 176, 235), border=(255, 255, 255, 255)):
    """A HUD plate: a deep-blue pill with a white rim, for numbers in white."""
    p = Pic(w, h)
    body = p.rrect(3, 3, w - 3, h - 3, (h - 6) / 2)
    p.shadow(body, 0, 2, 2, (0, 20, 60, 90))
    p.fill(grow(body, p.s(2.5)), border)
    p.fill_grad(body, fill_top, fill_bottom, 3, h - 3)
    add_gloss(p, body, strength=60)
    return p


def coin(d):
    p = Pic(d, d)
    c = d / 2
    outer = p.circle(c, c, d / 2 - 3)
    p.shadow(outer, 0, 1.5, 1.5, (60, 30, 0, 90))
    p.fill(grow(outer, p.s(1.5)), (150, 90, 0, 255))
    p.fill_grad(outer, (255, 236, 120, 255), (240, 160, 10, 255), 3, d - 3)
    inner = p.circle(c, c, d / 2 - 8)
    p.fill(subtract(grow(inner, p.s(1.2)), inner), (190, 120, 0, 255))
    st = icons.star(p, c, c + 0.5, d * 0.42)
    p.fill(grow(st, p.s(1)), (190, 120, 0, 255))
    p.fill(st, (255, 248, 190, 255))
    add_gloss(p, outer, strength=80)
    return p


def gem(d, colour=(255, 84, 170, 255)):
    p = Pic(d, d)
    s = d / 44.0
    pts = [(12 * s, 8 * s), (32 * s, 8 * s), (41 * s, 18 * s), (22 * s, 40 * s), (3 * s, 18 * s)]
    m = p.poly(pts)
    p.shadow(m, 0, 1.5, 1.5, (60, 0, 40, 90))
    p.fill(grow(m, p.s(1.6)), darken(colour, 0.5))
    p.fill_grad(m, lighten(colour, 0.35), darken(colour, 0.1), 8 * s, 40 * s)
    p.fill(p.poly([(12 * s, 8 * s), (32 * s, 8 * s), (27 * s, 18 * s), (17 * s, 18 * s)]), (255, 255, 255, 130))
    p.fill(p.poly([(3 * s, 18 * s), (17 * s, 18 * s), (22 * s, 40 * s)]), (90, 0, 50, 50))
    p.fill(p.poly([(27 * s, 18 * s), (41 * s, 18 * s), (22 * s, 40 * s)]), (255, 255, 255, 60))
    p.fill(p.circle(14 * s, 13 * s, 1.8 * s), (255, 255, 255, 230))
    return p


def gold_star(p, cx, cy, size, glow=False):
    st = icons.star(p, cx, cy, size, 0.48)
    from tiles import soften
    st = soften(p, st, size * 0.04)
    if glow:
        p.fill(grow(st, p.s(size * 0.08)).filter(ImageFilter.GaussianBlur(p.s(size * 0.06))), (255, 240, 160, 200))
    p.shadow(st, 0, size * 0.04, size * 0.04, (90, 50, 0, 110))
    p.fill(grow(st, p.s(max(1.5, size * 0.05))), (176, 104, 0, 255))
    p.fill_grad(st, (255, 240, 120, 255), (255, 170, 0, 255), cy - size / 2, cy + size / 2)
    add_gloss(p, st, strength=90)
    return st


def star_row(n, size=36):
    w = int(size * n + 2 * (n - 1) + 2)
    p = Pic(w, size)
    for i in range(n):
        gold_star(p, 1 + size / 2 + i * (size + 2), size / 2, size - 2)
    return p


def star_badge(n, size=32, step=22, pad=6):
    """n stars overlapping on one dark rounded badge: the time bar's markers sit only a fifth of the
    bar apart, and a compact group on its own ground reads as one mark, not as part of a row."""
    h = size + 8
    w = int(2 * pad + size + (n - 1) * step)
    p = Pic(w, h)
    body = p.rrect(1.5, 1.5, w - 1.5, h - 1.5, (h - 3) / 2)
    p.shadow(body, 0, 1.5, 1.5, (0, 20, 60, 110))
    p.fill(body, (255, 255, 255, 255))
    p.fill_grad(shrink(body, p.s(2)), (44, 70, 140, 235), (24, 42, 100, 235), 0, h)
    middle = (n - 1) / 2.0
    # drawn from the outside in, so the middle star lies on top
    for i in sorted(range(n), key=lambda i: -abs(i - middle)):
        lift = 2 if n == 3 and i == 1 else 0
        gold_star(p, pad + size / 2 + i * step, h / 2 - lift + 0.5, size - 2 + 2 * lift)
    return p


def caption(w, h, text, size, fill=WHITE, outline=NAVY, ow=2.5, font_path=FONT_BOLD, grad=None):
    p = Pic(w, h)
    s = fit_size(text, font_path, size, w - 2 * ow - 6)
    outlined_text(p, text, font_path, s, w / 2, h / 2, fill=fill, outline=outline, ow=ow, grad=grad)
    return p


def title_text(w, h, text, grad, outline, size=None, font_path=FONT_BOLD):
    """A big headline ("YOU WIN!") with a gradient fill, a thick outline and a white inner rim."""
    p = Pic(w, h)
    s = size or h * 0.62
    s = fit_size(text, font_path, s, w - 30)
    body = p.text_mask(text, font_path, s, w / 2, h / 2 + s * 0.05)
    rim = grow(body, p.s(3))
    outer = grow(body, p.s(8))
    p.shadow(outer, 0, 5, 3, (10, 30, 70, 120))
    p.fill(outer, outline)
    p.fill(rim, WHITE)
    bb = body.getbbox()
    p.fill_grad(body, grad[0], grad[1], bb[1] / p.ss, bb[3] / p.ss)
    add_gloss(p, body, strength=70)
    return p


def text_width_fits(text, size, w, font_path=FONT_BOLD):
    return text_width(text, font_path, size) <= w


def cloud_shape(p, x, y, w, h):
    """A fluffy cloud mask inside the box (x, y, w, h)."""
    parts = [p.rrect(x, y + h * 0.45, x + w, y + h, h * 0.27)]
    for fx, fy, fr in ((0.25, 0.55, 0.28), (0.45, 0.35, 0.38), (0.68, 0.48, 0.3), (0.82, 0.66, 0.22)):
        parts.append(p.circle(x + w * fx, y + h * fy, h * fr))
    return union(*parts)


__all__ = ["pill", "round_button", "cloud_panel", "ribbon", "plate", "coin", "gem", "gold_star", "star_row",
           "caption", "title_text", "cloud_shape", "FONT_COND_BOLD", "intersect", "math"]
