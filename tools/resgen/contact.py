"""Contact sheets of generated pictures (for looking at them; written to out/, never committed)."""

import os

from PIL import Image, ImageDraw

from common import FONT_BOOK, REPO, font


def sheet(items, path, width=1600, bg=(150, 190, 225, 255), max_h=260, scale_big=0.5):
    """items: list of (label, image). Large pictures are shown scaled down by scale_big."""
    f = font(FONT_BOOK, 12)
    cells = []
    for label, im in items:
        if im.width > 400 or im.height > max_h:
            k = min(scale_big, 400.0 / im.width, max_h / im.height) if im.width > 400 or im.height > max_h else 1
            im = im.resize((max(1, int(im.width * k)), max(1, int(im.height * k))), Image.LANCZOS)
        cells.append((label, im))
    x = y = 10
    row_h = 0
    placed = []
    for label, im in cells:
        w, h = im.width, im.height + 16
        if x + w > width - 10:
            x = 10
            y += row_h + 10
            row_h = 0
        placed.append((label, im, x, y))
        x += max(w, 90) + 12
        row_h = max(row_h, h)
    total_h = y + row_h + 10
    out = Image.new("RGBA", (width, total_h), bg)
    d = ImageDraw.Draw(out)
    for label, im, x, y in placed:
        # a checker under each picture shows its transparent parts
        d.rectangle([x - 1, y - 1, x + im.width, y + im.height], outline=(90, 120, 160, 255))
        out.alpha_composite(im.convert("RGBA"), (x, y))
        d.text((x, y + im.height + 2), label[:28], font=f, fill=(10, 20, 40, 255))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    out.save(path)
    return path


def out_path(name):
    return os.path.join(REPO, "out", name)
