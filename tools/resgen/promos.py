#!/usr/bin/env python3
"""The sample promotion pictures of the gateway's content folder: gateway/content/hd/ and sd/.

    python3 tools/resgen/promos.py      (generate.py runs it too)

Each promotion is one card (a gradient panel, a title and a tagline); hd/ holds it at 400 x 240,
sd/ at half that size. Fixed texts and colours, so the bytes repeat with the same Pillow version.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import BUTTON_STYLES, FONT_BOLD, FONT_COND_BOLD, NAVY, REPO, WHITE, Pic, outlined_text, save_png  # noqa: E402

CONTENT = os.path.join(REPO, "gateway", "content")

# file name -> (title, tagline, button style of the panel)
PROMOTIONS = {
    "promo_cloud_hop.png": ("Cloud Hop", "Jump from cloud to cloud", "teal"),
    "promo_gem_garden.png": ("Gem Garden", "Grow a garden of gems", "purple"),
}


def card(w, h, title, tagline, style):
    top, bottom, border = BUTTON_STYLES[style]
    p = Pic(w, h)
    k = w / 400.0
    outer = p.rrect(0, 0, w, h, 28 * k)
    p.fill(outer, border)
    inner = p.rrect(6 * k, 6 * k, w - 6 * k, h - 6 * k, 23 * k)
    p.fill_grad(inner, top, bottom)
    outlined_text(p, title, FONT_BOLD, int(54 * k), w / 2, h * 0.42, fill=WHITE, outline=NAVY, ow=4 * k)
    outlined_text(p, tagline, FONT_COND_BOLD, int(24 * k), w / 2, h * 0.72, fill=WHITE, outline=NAVY, ow=2.5 * k)
    return p.final()


def build():
    """{relative path under gateway/content: picture}"""
    out = {}
    for name, (title, tagline, style) in PROMOTIONS.items():
        out["hd/" + name] = card(400, 240, title, tagline, style)
        out["sd/" + name] = card(200, 120, title, tagline, style)
    return out


def write_all():
    for rel, image in sorted(build().items()):
        save_png(image, os.path.join(CONTENT, rel))
    return sorted(PROMOTIONS)


if __name__ == "__main__":
    for name in write_all():
        print("gateway/content/{hd,sd}/" + name)
