"""The options popup's pictures: its panel and title, the gear buttons that open it (home screen and
pause popup), the volume steps with their - and + buttons, the two switches and the rows' icons.

Sizes follow the game's placements (shell/ui/OptionsPopup.cpp): the panel is 720 x 480 with the title
at bh - 58 and the corner close button at (bw - 55, bh - 55); four rows at 330, 250, 170 and 90 from
the bottom, each with its icon at x 70; a volume row's - at x 405, ten steps from x 445 every 19 and
its + at x 655; a switch is centred at x 600.
"""

import math

import icons
import widgets as wg
from common import BUTTON_STYLES, NAVY, WHITE, Pic, blob, darken, grow, subtract, union

PANEL_W, PANEL_H = 720, 480
STEP_W, STEP_H = 14, 40
SWITCH_W, SWITCH_H = 124, 58
ICON_D = 60


def gear(p, cx, cy, s):
    """A cog wheel with eight teeth and a hole."""
    h = s / 2
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        c, si = math.cos(a), math.sin(a)
        # a tooth: a short thick bar from the rim outwards
        x0, y0 = cx + c * h * 0.55, cy + si * h * 0.55
        x1, y1 = cx + c * h * 0.98, cy + si * h * 0.98
        teeth.append(p.lines([(x0, y0), (x1, y1)], s * 0.2))
    wheel = union(p.circle(cx, cy, h * 0.72), *teeth)
    return subtract(wheel, p.circle(cx, cy, h * 0.3))


def minus(p, cx, cy, s):
    h = s / 2
    t = s * 0.26
    return p.rrect(cx - h, cy - t / 2, cx + h, cy + t / 2, t / 2.5)


def note(p, cx, cy, s):
    """Two beamed quavers."""
    h = s / 2
    heads = union(p.ellipse(cx - h * 0.95, cy + h * 0.45, cx - h * 0.25, cy + h * 0.95),
                  p.ellipse(cx + h * 0.2, cy + h * 0.3, cx + h * 0.9, cy + h * 0.8))
    stems = union(p.rrect(cx - h * 0.4, cy - h * 0.75, cx - h * 0.25, cy + h * 0.7, 1),
                  p.rrect(cx + h * 0.75, cy - h * 0.9, cx + h * 0.9, cy + h * 0.55, 1))
    beam = p.poly([(cx - h * 0.4, cy - h * 0.75), (cx + h * 0.9, cy - h * 0.9), (cx + h * 0.9, cy - h * 0.55),
                   (cx - h * 0.4, cy - h * 0.4)])
    return union(heads, stems, beam)


def speaker(p, cx, cy, s):
    """A loudspeaker with two sound waves."""
    h = s / 2
    body = p.rrect(cx - h, cy - h * 0.3, cx - h * 0.5, cy + h * 0.3, 1)
    cone = p.poly([(cx - h * 0.55, cy - h * 0.3), (cx + h * 0.05, cy - h * 0.8), (cx + h * 0.05, cy + h * 0.8),
                   (cx - h * 0.55, cy + h * 0.3)])
    waves = union(p.arc(cx + h * 0.05, cy, h * 0.45, -50, 50, s * 0.1), p.arc(cx + h * 0.05, cy, h * 0.85, -50, 50, s * 0.1))
    return union(body, cone, waves)


def motion(p, cx, cy, s):
    """A tile with speed lines behind it: what reduced motion stills."""
    h = s / 2
    tile = p.rrect(cx - h * 0.1, cy - h * 0.6, cx + h, cy + h * 0.6, s * 0.12)
    lines = union(*[p.lines([(cx - h, cy + dy * h), (cx - h * 0.3, cy + dy * h)], s * 0.1) for dy in (-0.4, 0, 0.4)])
    return union(tile, lines)


def fullscreen(p, cx, cy, s):
    """Four corners pointing outwards."""
    h = s / 2
    t = s * 0.14
    parts = []
    for dx in (-1, 1):
        for dy in (-1, 1):
            x, y = cx + dx * h, cy + dy * h
            parts.append(p.lines([(x, y - dy * h * 0.6), (x, y), (x - dx * h * 0.6, y)], t))
    return union(*parts, p.rrect(cx - h * 0.35, cy - h * 0.25, cx + h * 0.35, cy + h * 0.25, 2))


def panel():
    # the pause popup's deep sky blue inside, so that the white captions read on it
    return wg.cloud_panel(PANEL_W, PANEL_H, inner_grad=((84, 156, 232, 255), (44, 104, 196, 255)))


def step(on):
    p = Pic(STEP_W, STEP_H)
    body = p.rrect(1, 1, STEP_W - 1, STEP_H - 1, 5)
    if on:
        top, bottom, border = BUTTON_STYLES["gold"]
        blob(p, body, top, bottom, border, bw=2, shadow=False, gloss=True)
    else:
        # an empty step: a dark slot, clearly not lit in greyscale too
        p.fill(body, darken(NAVY, 0.1)[:3] + (200,))
        p.fill(subtract(body, p.rrect(3, 3, STEP_W - 3, STEP_H - 3, 4)), (150, 196, 240, 200))
    return p


def switch(on):
    p = Pic(SWITCH_W, SWITCH_H)
    top, bottom, border = BUTTON_STYLES["green" if on else "grey"]
    r = (SWITCH_H - 12) / 2
    track = p.rrect(4, 3, SWITCH_W - 4, SWITCH_H - 9, r)
    blob(p, track, top, bottom, border, bw=3, shadow_dy=4, shadow_blur=2.5)
    cy = (3 + SWITCH_H - 9) / 2
    kx = SWITCH_W - 4 - r if on else 4 + r
    knob = p.circle(kx, cy, r - 5)
    p.shadow(knob, 0, 2, 2)
    blob(p, knob, (255, 255, 255, 255), (220, 228, 238, 255), darken(border, 0.1), bw=2, shadow=False, gloss=False)
    if on:
        # a check mark on the track's free side: "on" is told by shape, not by colour alone
        x = 4 + r + 4
        mark = p.lines([(x - 10, cy), (x - 3, cy + 8), (x + 11, cy - 9)], 5)
        p.fill(grow(mark, p.s(2)), border)
        p.fill(mark, WHITE)
    else:
        ring = subtract(p.circle(SWITCH_W - 4 - r - 2, cy, 10), p.circle(SWITCH_W - 4 - r - 2, cy, 5))
        p.fill(ring, (90, 94, 104, 255))
    return p


def row_icon(glyph, style):
    return wg.round_button(ICON_D, style, glyph, 0.5)


def build():
    """The frames {name: picture} for the game's atlas."""
    F = {}
    F["opt-bg.png"] = panel()
    F["opt-title.png"] = wg.ribbon(300, 64, "OPTIONS", "teal")
    F["opt-title_vi.png"] = wg.ribbon(300, 64, "TÙY CHỌN", "teal")
    F["menu-options.png"] = wg.round_button(88, "teal", gear, 0.52)
    F["pop-pause-options.png"] = wg.round_button(64, "teal", gear, 0.52)
    F["opt-minus.png"] = wg.round_button(60, "orange", minus, 0.46)
    F["opt-plus.png"] = wg.round_button(60, "green", icons.plus, 0.46)
    F["opt-step-on.png"] = step(True)
    F["opt-step-off.png"] = step(False)
    F["opt-switch-on.png"] = switch(True)
    F["opt-switch-off.png"] = switch(False)
    F["opt-music.png"] = row_icon(note, "purple")
    F["opt-effects.png"] = row_icon(speaker, "blue")
    F["opt-motion.png"] = row_icon(motion, "orange")
    F["opt-fullscreen.png"] = row_icon(fullscreen, "pink")
    return {name: pic.final() for name, pic in F.items()}
