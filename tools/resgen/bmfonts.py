"""Bitmap fonts (BMFont text format) rendered from DejaVu with outlines and gradients.

A label of one line is lineHeight tall and each glyph sits yoffset below the line's top. Several of the
game's labels are placed above the centre of the plate they belong to (the score on its plate at plate
height + 9, the map number at button height / 2 + 10, ...), so each font carries a `drop`: how far the
middle of its digits lies below the middle of the line. A label centred at a point therefore shows its
digits `drop` pixels lower. See README.md for every font's numbers.
"""

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from common import FONT_BOLD, FONT_COND_BOLD, SS, font, grow

CHARS = [chr(c) for c in range(32, 127)]

FONTS = [
    # file stem (under fonts/), face, ttf, size, fill top, fill bottom, outline, outline px, drop, page width
    dict(stem="text-font", face="Nubo Ready", ttf=FONT_BOLD, size=100, top=(255, 255, 255), bottom=(255, 214, 70),
         outline=(31, 78, 140), ow=7, drop=0, page=1024),
    dict(stem="text 1-export", face="Nubo Result", ttf=FONT_BOLD, size=56, top=(255, 244, 150), bottom=(255, 160, 0),
         outline=(120, 60, 0), ow=4, drop=25, page=1024),
    dict(stem="text 2-export", face="Nubo HUD", ttf=FONT_BOLD, size=30, top=(255, 255, 255), bottom=(214, 232, 255),
         outline=(16, 44, 96), ow=3, drop=33, page=512),
    dict(stem="f1-export", face="Nubo Map", ttf=FONT_BOLD, size=52, top=(255, 255, 255), bottom=(200, 226, 255),
         outline=(30, 80, 160), ow=4, drop=18, page=1024),
    dict(stem="font stage-export", face="Nubo Stage", ttf=FONT_BOLD, size=44, top=(255, 226, 110), bottom=(255, 128, 20),
         outline=(120, 50, 0), ow=4, drop=35, page=1024),
    dict(stem="font star-export", face="Nubo Stars", ttf=FONT_BOLD, size=40, top=(255, 246, 150), bottom=(255, 170, 10),
         outline=(110, 60, 0), ow=3, drop=0, page=512),
    dict(stem="font score-export", face="Nubo Score", ttf=FONT_COND_BOLD, size=34, top=(255, 240, 130),
         bottom=(250, 160, 10), outline=(90, 50, 0), ow=3, drop=40, page=512),
]


def render_glyph(f, ch, cfg, asc, desc):
    """One glyph at SS scale, returned scaled down with its pen origin offset (margin in final px)."""
    margin = (cfg["ow"] + 4) * SS
    adv = f.getlength(ch)
    w = int(adv + 2 * margin)
    w = (w + SS - 1) // SS * SS
    h = asc + desc + 2 * margin
    h = (h + SS - 1) // SS * SS
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).text((margin, margin), ch, font=f, fill=255, anchor="la")
    outer = grow(m, cfg["ow"] * SS)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sh = ImageChops.offset(outer, 0, int(SS * max(1.5, cfg["size"] * 0.04))).filter(ImageFilter.GaussianBlur(SS))
    layer = Image.new("RGBA", (w, h), (10, 25, 60, 0))
    layer.putalpha(sh.point(lambda v: v * 110 // 255))
    img = Image.alpha_composite(img, layer)
    layer = Image.new("RGBA", (w, h), cfg["outline"] + (255,))
    layer.putalpha(outer)
    img = Image.alpha_composite(img, layer)
    # vertical gradient over the em box: lighter at the top, richer at the baseline
    grad = Image.linear_gradient("L").resize((w, asc))
    ramp = Image.new("L", (w, h), 255)
    ramp.paste(0, (0, 0, w, margin))
    ramp.paste(grad, (0, margin))
    a = Image.new("RGBA", (w, h), cfg["top"] + (255,))
    b = Image.new("RGBA", (w, h), cfg["bottom"] + (255,))
    fill = Image.composite(b, a, ramp)
    fill.putalpha(m)
    img = Image.alpha_composite(img, fill)
    # a thin white gloss along the upper part of the letters
    gl = ImageChops.multiply(m, ImageChops.offset(m, 0, int(SS * cfg["size"] * 0.06)))
    band = Image.new("L", (w, h), 0)
    band.paste(90, (0, 0, w, margin + int(asc * 0.55)))
    gl = ImageChops.subtract(m, gl)
    gl = ImageChops.multiply(gl, band)
    layer = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    layer.putalpha(gl)
    img = Image.alpha_composite(img, layer)
    small = img.resize((w // SS, h // SS), Image.LANCZOS)
    return small, margin // SS, adv / SS


def build_font(cfg):
    f = font(cfg["ttf"], cfg["size"] * SS)
    asc, desc = f.getmetrics()
    A, D = asc / SS, desc / SS
    dtop, dbot = f.getbbox("0123456789", anchor="la")[1::2]
    cc = (dtop + dbot) / 2 / SS  # middle of the digits, from the top of the em box
    drop = cfg["drop"]
    B = max(0.0, -(A + D + 2 * drop - 2 * cc))
    T = A + D + B + 2 * drop - 2 * cc
    T = int(round(T))
    line = int(round(T + A + D + B))
    base = int(round(T + A))
    glyphs = []
    for ch in CHARS:
        img, margin, adv = render_glyph(f, ch, cfg, asc, desc)
        bbox = img.getchannel("A").point(lambda v: 255 if v > 2 else 0).getbbox()
        xadv = int(round(adv + cfg["ow"] * 0.9))
        if bbox is None or ch == " ":
            glyphs.append((ch, None, 0, 0, xadv))
            continue
        crop = img.crop(bbox)
        glyphs.append((ch, crop, bbox[0] - margin, T + bbox[1] - margin, xadv))
    page_w = cfg["page"]
    x = y = 0
    row = 0
    places = []
    for ch, im, xo, yo, xa in glyphs:
        if im is None:
            places.append((ch, None, 0, 0, xo, yo, xa))
            continue
        if x + im.width > page_w:
            x = 0
            y += row + 2
            row = 0
        places.append((ch, im, x, y, xo, yo, xa))
        x += im.width + 2
        row = max(row, im.height)
    page_h = 1
    while page_h < y + row:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h), (0, 0, 0, 0))
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2' % (cfg["face"], cfg["size"]),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' % (line, base, page_w, page_h),
             'page id=0 file="%s.png"' % cfg["stem"],
             'chars count=%d' % len(places)]
    for ch, im, px, py, xo, yo, xa in places:
        if im is None:
            lines.append('char id=%d x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15'
                         % (ord(ch), xa))
            continue
        page.paste(im, (px, py))
        lines.append('char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15'
                     % (ord(ch), px, py, im.width, im.height, xo, yo, xa))
    info = dict(lineHeight=line, base=base, drop=drop, digits_middle=T + cc)
    return "\n".join(lines) + "\n", page, info


def build():
    """Returns {relative path: bytes or image} for every bitmap font and its page."""
    out = {}
    infos = {}
    for cfg in FONTS:
        text, page, info = build_font(cfg)
        out["fonts/%s.fnt" % cfg["stem"]] = text.encode("utf-8")
        out["fonts/%s.png" % cfg["stem"]] = page
        infos[cfg["stem"]] = info
    return out, infos


def preview(fnt_text, page, text):
    """Draws `text` the way a label would, for the contact sheet (line box outlined)."""
    chars = {}
    common = {}
    for ln in fnt_text.splitlines():
        parts = ln.split()
        if not parts:
            continue
        kv = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
        if parts[0] == "char":
            chars[int(kv["id"])] = {k: int(v) for k, v in kv.items() if v.lstrip("-").isdigit()}
        elif parts[0] == "common":
            common = {k: int(v) for k, v in kv.items()}
    width = sum(chars[ord(c)]["xadvance"] for c in text) + 20
    img = Image.new("RGBA", (width, common["lineHeight"]), (60, 120, 190, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, width - 1, common["lineHeight"] - 1], outline=(255, 255, 255, 120))
    d.line([0, common["lineHeight"] // 2, width, common["lineHeight"] // 2], fill=(255, 0, 0, 160))
    x = 10
    for c in text:
        g = chars[ord(c)]
        if g["width"]:
            im = page.crop((g["x"], g["y"], g["x"] + g["width"], g["y"] + g["height"]))
            img.alpha_composite(im, (x + g["xoffset"], g["yoffset"]))
        x += g["xadvance"]
    return img

