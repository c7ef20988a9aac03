"""Drawing helpers shared by every picture generator: supersampled masks, fills, outlines, text."""

import os
import unicodedata

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
RES = os.path.join(REPO, "resources")
HD = os.path.join(RES, "iphone-hd")
SOUND = os.path.join(RES, "Sound")

SS = 4  # every picture is drawn this many times larger, then scaled down for clean edges

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_BOOK = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_COND_BOLD = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")

# One palette for the whole game: a soft sky with white clouds and candy-coloured buttons.
NAVY = (31, 78, 140, 255)
DEEP = (22, 52, 102, 255)
WHITE = (255, 255, 255, 255)
CLOUD_SHADE = (214, 232, 250, 255)
SKY_TOP = (86, 176, 242, 255)
SKY_BOTTOM = (205, 238, 255, 255)

BUTTON_STYLES = {
    # name: (top colour, bottom colour, border colour)
    "green": ((124, 222, 110, 255), (56, 168, 72, 255), (30, 110, 44, 255)),
    "orange": ((255, 198, 92, 255), (242, 130, 34, 255), (168, 80, 14, 255)),
    "blue": ((110, 196, 255, 255), (40, 128, 222, 255), (22, 80, 160, 255)),
    "pink": ((255, 138, 160, 255), (228, 70, 100, 255), (150, 34, 62, 255)),
    "purple": ((190, 150, 255, 255), (120, 80, 230, 255), (70, 40, 150, 255)),
    "gold": ((255, 226, 110, 255), (250, 170, 20, 255), (160, 100, 0, 255)),
    "teal": ((110, 230, 220, 255), (30, 170, 170, 255), (10, 100, 110, 255)),
    "grey": ((210, 214, 220, 255), (150, 156, 166, 255), (96, 100, 110, 255)),
}


def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def nfc(text):
    return unicodedata.normalize("NFC", text)


def font(path, size):
    return ImageFont.truetype(path, int(round(size)))


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def lighten(c, t):
    return mix(c, (255, 255, 255, c[3]), t)


def darken(c, t):
    return mix(c, (0, 0, 0, c[3]), t)


class Pic:
    """An RGBA picture of w x h final pixels, drawn at SS times that size."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = int(w), int(h), ss
        self.W, self.H = self.w * ss, self.h * ss
        self.img = Image.new("RGBA", (self.W, self.H), (0, 0, 0, 0))

    # --- coordinates -------------------------------------------------------
    def s(self, v):
        return int(round(v * self.ss))

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def new_mask(self):
        return Image.new("L", (self.W, self.H), 0)

    # --- masks -------------------------------------------------------------
    def rrect(self, x0, y0, x1, y1, r):
        m = self.new_mask()
        ImageDraw.Draw(m).rounded_rectangle(
            [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], radius=r * self.ss, fill=255)
        return m

    def ellipse(self, x0, y0, x1, y1):
        m = self.new_mask()
        ImageDraw.Draw(m).ellipse([x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], fill=255)
        return m

    def circle(self, cx, cy, r):
        return self.ellipse(cx - r, cy - r, cx + r, cy + r)

    def poly(self, points):
        m = self.new_mask()
        ImageDraw.Draw(m).polygon(self.pts(points), fill=255)
        return m

    def lines(self, points, width, closed=False):
        m = self.new_mask()
        d = ImageDraw.Draw(m)
        p = self.pts(points)
        if closed:
            p = p + [p[0]]
        w = max(1, int(round(width * self.ss)))
        d.line(p, fill=255, width=w, joint="curve")
        r = w / 2.0
        for x, y in (p if not closed else p[:-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def arc(self, cx, cy, r, start, end, width):
        m = self.new_mask()
        d = ImageDraw.Draw(m)
        w = max(1, int(round(width * self.ss)))
        box = [(cx - r) * self.ss, (cy - r) * self.ss, (cx + r) * self.ss, (cy + r) * self.ss]
        d.arc(box, start, end, fill=255, width=w)
        return m

    def text_mask(self, text, path, size, cx, cy, anchor="mm", stroke=0):
        m = self.new_mask()
        f = font(path, size * self.ss)
        ImageDraw.Draw(m).text((cx * self.ss, cy * self.ss), nfc(text), font=f, fill=255, anchor=anchor,
                               stroke_width=int(round(stroke * self.ss)), stroke_fill=255)
        return m

    # --- painting ----------------------------------------------------------
    def fill(self, mask, colour):
        layer = Image.new("RGBA", (self.W, self.H), colour[:3] + (0,))
        a = mask if colour[3] == 255 else mask.point(lambda v, k=colour[3]: v * k // 255)
        layer.putalpha(a)
        self.img = Image.alpha_composite(self.img, layer)

    def fill_image(self, mask, image):
        layer = image.copy()
        alpha = ImageChops.multiply(layer.getchannel("A"), mask)
        layer.putalpha(alpha)
        self.img = Image.alpha_composite(self.img, layer)

    def gradient(self, top, bottom, y0=0, y1=None):
        """A full-size RGBA image with a vertical gradient from y0 to y1 (final px)."""
        y1 = self.h if y1 is None else y1
        g = Image.linear_gradient("L").resize((self.W, max(1, self.s(y1 - y0))))
        ramp = Image.new("L", (self.W, self.H), 0)
        ramp.paste(g, (0, self.s(y0)))
        if self.s(y1) < self.H:
            ramp.paste(255, (0, self.s(y1), self.W, self.H))
        a = Image.new("RGBA", (self.W, self.H), top)
        b = Image.new("RGBA", (self.W, self.H), bottom)
        return Image.composite(b, a, ramp)

    def fill_grad(self, mask, top, bottom, y0=0, y1=None):
        self.fill_image(mask, self.gradient(top, bottom, y0, y1))

    def shadow(self, mask, dx=0, dy=4, blur=4, colour=(10, 40, 90, 90)):
        m = ImageChops.offset(mask, self.s(dx), self.s(dy))
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        self.fill(m, colour)

    def paste(self, other, cx, cy, scale=1.0):
        """Composites another Pic (or a final-size RGBA image) centred at (cx, cy)."""
        if isinstance(other, Pic):
            im = other.img
            if scale != 1.0:
                im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        else:
            im = other.resize((max(1, int(other.width * self.ss * scale)),
                               max(1, int(other.height * self.ss * scale))), Image.LANCZOS)
        layer = Image.new("RGBA", (self.W, self.H), (0, 0, 0, 0))
        layer.paste(im, (int(round(cx * self.ss - im.width / 2)), int(round(cy * self.ss - im.height / 2))))
        self.img = Image.alpha_composite(self.img, layer)

    def final(self):
        if self.ss == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.LANCZOS)


# --- mask algebra ------------------------------------------------------------
def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def subtract(a, b):
    return ImageChops.subtract(a, b)


def intersect(a, b):
    return ImageChops.multiply(a, b)


def grow(mask, r_px):
    """Dilates a mask by about r_px (already in supersampled pixels), with round corners."""
    if r_px <= 0:
        return mask
    sigma = r_px / 2.05
    b = mask.filter(ImageFilter.GaussianBlur(sigma))
    return b.point(lambda v: 255 if v >= 6 else 0)


def shrink(mask, r_px):
    inv = ImageChops.invert(mask)
    return ImageChops.invert(grow(inv, r_px))


def blob(p, mask, top, bottom, border=None, bw=3.0, shadow=True, gloss=True, y0=None, y1=None,
         shadow_colour=(10, 40, 90, 80), shadow_dy=4, shadow_blur=3):
    """The game's standard 'soft candy' body: shadow, dark border, vertical gradient, top gloss."""
    outer = grow(mask, p.s(bw)) if border is not None else mask
    if shadow:
        p.shadow(outer, 0, shadow_dy, shadow_blur, shadow_colour)
    if border is not None:
        p.fill(outer, border)
    bbox = mask.getbbox() or (0, 0, p.W, p.H)
    ya = bbox[1] / p.ss if y0 is None else y0
    yb = bbox[3] / p.ss if y1 is None else y1
    p.fill_grad(mask, top, bottom, ya, yb)
    if gloss:
        add_gloss(p, mask, bbox)


def add_gloss(p, mask, bbox=None, strength=90):
    bbox = bbox or mask.getbbox()
    if not bbox:
        return
    x0, y0, x1, y1 = bbox
    w, h = x1 - x0, y1 - y0
    inner = shrink(mask, max(2, int(min(w, h) * 0.06)))
    g = Image.new("L", (p.W, p.H), 0)
    ImageDraw.Draw(g).ellipse([x0 + w * 0.06, y0 - h * 0.55, x1 - w * 0.06, y0 + h * 0.5], fill=strength)
    g = g.filter(ImageFilter.GaussianBlur(max(1, h * 0.04)))
    p.fill(intersect(inner, g), (255, 255, 255, 255))


def outlined_text(p, text, path, size, cx, cy, fill=WHITE, outline=NAVY, ow=3.0, anchor="mm",
                  shadow=True, grad=None):
    """Text with a thick rounded outline and a soft drop shadow."""
    body = p.text_mask(text, path, size, cx, cy, anchor)
    outer = grow(body, p.s(ow)) if ow > 0 else body
    if shadow:
        p.shadow(outer, 0, max(1.5, size * 0.06), 1.5, (10, 30, 70, 110))
    if ow > 0:
        p.fill(outer, outline)
    if grad:
        bbox = body.getbbox()
        p.fill_grad(body, grad[0], grad[1], bbox[1] / p.ss, bbox[3] / p.ss)
    else:
        p.fill(body, fill)
    return body


def text_width(text, path, size):
    return font(path, size).getlength(nfc(text))


def fit_size(text, path, size, max_w):
    """Largest font size not above `size` at which text fits in max_w final pixels."""
    while size > 8 and text_width(text, path, size) > max_w:
        size -= 1
    return size


def save_png(image, path):
    ensure_dir(path)
    image.save(path, "PNG", optimize=True)


def save_jpg(image, path, quality=85):
    ensure_dir(path)
    image.convert("RGB").save(path, "JPEG", quality=quality, optimize=True, progressive=False)


def to_grey(image):
    """A disabled look: desaturated, a little lighter, same alpha."""
    a = image.getchannel("A")
    g = image.convert("L").point(lambda v: int(v * 0.7 + 60))
    out = Image.merge("RGBA", (g, g, g, a))
    return out
