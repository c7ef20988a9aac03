"""Simple glyph masks (close, play, home, share...) drawn inside a Pic around a centre, s = glyph size."""

import math

from PIL import Image

from common import FONT_BOLD, grow, subtract, union


def close(p, cx, cy, s):
    h = s / 2 * 0.78
    w = s * 0.22
    return union(p.lines([(cx - h, cy - h), (cx + h, cy + h)], w), p.lines([(cx - h, cy + h), (cx + h, cy - h)], w))


def play(p, cx, cy, s):
    h = s / 2
    return p.poly([(cx - h * 0.7, cy - h), (cx + h * 0.95, cy), (cx - h * 0.7, cy + h)])


def pause(p, cx, cy, s):
    h = s / 2
    return union(p.rrect(cx - h * 0.75, cy - h, cx - h * 0.2, cy + h, s * 0.08),
                 p.rrect(cx + h * 0.2, cy - h, cx + h * 0.75, cy + h, s * 0.08))


def menu(p, cx, cy, s):
    h = s / 2
    t = s * 0.17
    return union(*[p.rrect(cx - h, y - t / 2, cx + h, y + t / 2, t / 2) for y in (cy - h * 0.62, cy, cy + h * 0.62)])


def home(p, cx, cy, s):
    h = s / 2
    roof = p.poly([(cx - h, cy - h * 0.05), (cx, cy - h), (cx + h, cy - h * 0.05)])
    body = p.rrect(cx - h * 0.68, cy - h * 0.2, cx + h * 0.68, cy + h, s * 0.06)
    door = p.rrect(cx - h * 0.2, cy + h * 0.3, cx + h * 0.2, cy + h + 2, s * 0.05)
    return subtract(union(roof, body), door)


def chevron(p, cx, cy, s, direction):
    h = s / 2
    d = 1 if direction > 0 else -1
    return p.lines([(cx - d * h * 0.35, cy - h * 0.8), (cx + d * h * 0.4, cy), (cx - d * h * 0.35, cy + h * 0.8)],
                   s * 0.26)


def back(p, cx, cy, s):
    """A bold arrow pointing left."""
    h = s / 2
    shaft = p.rrect(cx - h * 0.3, cy - h * 0.24, cx + h * 0.95, cy + h * 0.24, h * 0.12)
    head = p.poly([(cx - h, cy), (cx - h * 0.12, cy - h * 0.85), (cx - h * 0.12, cy + h * 0.85)])
    return union(shaft, head)


def plus(p, cx, cy, s):
    h = s / 2
    t = s * 0.26
    return union(p.rrect(cx - h, cy - t / 2, cx + h, cy + t / 2, t / 2.5), p.rrect(cx - t / 2, cy - h, cx + t / 2, cy + h, t / 2.5))


def share(p, cx, cy, s):
    h = s / 2
    a, b, c = (cx - h * 0.62, cy), (cx + h * 0.6, cy - h * 0.65), (cx + h * 0.6, cy + h * 0.65)
    r = s * 0.2
    return union(p.lines([a, b], s * 0.11), p.lines([a, c], s * 0.11), p.circle(*a, r), p.circle(*b, r), p.circle(*c, r))


def replay(p, cx, cy, s):
    h = s / 2
    arc = p.arc(cx, cy, h * 0.78, -60, 230, s * 0.2)
    a = math.radians(-60)
    ex, ey = cx + h * 0.78 * math.cos(a), cy + h * 0.78 * math.sin(a)
    head = p.poly([(ex - h * 0.5, ey - h * 0.15), (ex + h * 0.35, ey - h * 0.45), (ex + h * 0.2, ey + h * 0.5)])
    return union(arc, head)


def question(p, cx, cy, s):
    return p.text_mask("?", FONT_BOLD, s * 1.15, cx, cy + s * 0.03)


def trophy(p, cx, cy, s):
    h = s / 2
    cup = union(p.poly([(cx - h * 0.7, cy - h), (cx + h * 0.7, cy - h), (cx + h * 0.55, cy - h * 0.1),
                        (cx - h * 0.55, cy - h * 0.1)]),
                p.ellipse(cx - h * 0.62, cy - h * 0.55, cx + h * 0.62, cy + h * 0.15))
    handles = union(p.arc(cx - h * 0.7, cy - h * 0.55, h * 0.32, 80, 290, s * 0.09),
                    p.arc(cx + h * 0.7, cy - h * 0.55, h * 0.32, 250, 460, s * 0.09))
    stem = p.rrect(cx - h * 0.12, cy + h * 0.05, cx + h * 0.12, cy + h * 0.6, 1)
    base = p.rrect(cx - h * 0.5, cy + h * 0.58, cx + h * 0.5, cy + h, s * 0.05)
    return union(cup, handles, stem, base)


def bag(p, cx, cy, s):
    h = s / 2
    body = p.rrect(cx - h * 0.8, cy - h * 0.35, cx + h * 0.8, cy + h, s * 0.12)
    handle = p.arc(cx, cy - h * 0.35, h * 0.42, 180, 360, s * 0.11)
    return union(body, handle)


def chat(p, cx, cy, s):
    h = s / 2
    bubble = p.ellipse(cx - h, cy - h * 0.8, cx + h, cy + h * 0.55)
    tail = p.poly([(cx - h * 0.5, cy + h * 0.3), (cx - h * 0.7, cy + h), (cx - h * 0.05, cy + h * 0.45)])
    dots = union(*[p.circle(cx + dx * h * 0.45, cy - h * 0.12, s * 0.075) for dx in (-1, 0, 1)])
    return subtract(union(bubble, tail), dots)


def grid(p, cx, cy, s):
    h = s / 2
    g = s * 0.08
    q = h - g / 2
    return union(*[p.rrect(x, y, x + q, y + q, s * 0.07) for x in (cx - h, cx + g / 2) for y in (cy - h, cy + g / 2)])


def star(p, cx, cy, s, inner=0.45):
    pts = []
    for i in range(10):
        r = s / 2 if i % 2 == 0 else s / 2 * inner
        a = math.radians(-90 + i * 36)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return p.poly(pts)


def lock(p, cx, cy, s):
    h = s / 2
    body = p.rrect(cx - h * 0.75, cy - h * 0.15, cx + h * 0.75, cy + h, s * 0.12)
    shackle = p.arc(cx, cy - h * 0.15, h * 0.5, 180, 360, s * 0.15)
    legs = union(p.rrect(cx - h * 0.58, cy - h * 0.2, cx - h * 0.35, cy, 1),
                 p.rrect(cx + h * 0.35, cy - h * 0.2, cx + h * 0.58, cy, 1))
    return union(body, shackle, legs)


def modes(p, cx, cy, s):
    """Two cards leaning apart, like the two mode cards of the mode select screen."""
    h = s / 2
    w = s * 0.4
    cards = []
    for dx, angle in ((-h * 0.42, 14), (h * 0.42, -14)):
        x = cx + dx
        card = p.rrect(x - w / 2, cy - h * 0.85, x + w / 2, cy + h * 0.85, s * 0.08)
        cards.append(rotate_mask(p, card, angle, x, cy + h))
    back, front = cards
    # a gap where the front card lies on the back one, so they read as two cards and not one blob
    return union(subtract(back, grow(front, p.s(s * 0.07))), front)


def rotate_mask(p, mask, angle, cx, cy):
    return mask.rotate(angle, resample=Image.BICUBIC, center=(cx * p.ss, cy * p.ss))
