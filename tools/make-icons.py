#!/usr/bin/env python3
"""Draws the game's menu icon (two matching tiles joined by a bent path on a sky-blue plate) at the
hicolor theme's sizes into dist/icons/SIZE/nubo-connect.png, and the window's own icon (64 px) into
resources/iphone-hd/window-icon.png. Run it again after changing the design."""
import os
import sys

from PIL import Image, ImageDraw

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
MASTER = 1024


def master():
    s = MASTER
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((32, 32, s - 32, s - 32), radius=200, fill=(74, 158, 230, 255), outline=(30, 90, 170, 255), width=28)
    tile = 300
    corners = ((150, 170), (s - 150 - tile, s - 170 - tile))
    # The path a match draws: out of the first tile, along, down, into the second.
    a = (corners[0][0] + tile // 2, corners[0][1] + tile)
    b = (corners[1][0], corners[1][1] + tile // 2)
    path = [a, (a[0], b[1]), b]
    d.line(path, fill=(255, 230, 80, 255), width=54, joint="curve")
    for x, y in corners:
        d.rounded_rectangle((x + 14, y + 22, x + tile + 14, y + tile + 22), radius=50, fill=(20, 60, 120, 120))
        d.rounded_rectangle((x, y, x + tile, y + tile), radius=50, fill=(255, 255, 255, 255), outline=(190, 210, 235, 255), width=10)
        cx, cy = x + tile // 2, y + tile // 2
        r = 90
        # A pink five-petal flower on each tile: the pair.
        for dx, dy in ((0, -1), (0.95, -0.31), (0.59, 0.81), (-0.59, 0.81), (-0.95, -0.31)):
            px, py = cx + dx * r * 0.75, cy + dy * r * 0.75
            d.ellipse((px - 55, py - 55, px + 55, py + 55), fill=(240, 110, 170, 255))
        d.ellipse((cx - 40, cy - 40, cx + 40, cy + 40), fill=(255, 210, 60, 255))
    return img


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons")
    big = master()
    for size in SIZES:
        folder = os.path.join(root, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        big.resize((size, size), Image.LANCZOS).save(os.path.join(folder, "nubo-connect.png"), optimize=True)
    window = os.path.join(root, "..", "..", "resources", "iphone-hd", "window-icon.png")
    big.resize((64, 64), Image.LANCZOS).save(window, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
