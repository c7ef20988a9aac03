"""Packs sprite frames into one texture and writes the property list (format 2) the engine reads."""

from xml.sax.saxutils import escape

from PIL import Image

GAP = 2  # transparent pixels between frames, so filtering never bleeds a neighbour in
MAX_SIDE = 4096


def pack(frames, width=2048):
    """frames: {name: RGBA image}. Returns (texture, {name: (x, y, w, h)}) with a shelf packing."""
    order = sorted(frames, key=lambda n: (-frames[n].height, -frames[n].width, n))
    x = y = 0
    shelf_h = 0
    rects = {}
    for name in order:
        im = frames[name]
        w, h = im.size
        if w > width:
            raise ValueError("frame %s wider than the atlas" % name)
        if x + w > width:
            x = 0
            y += shelf_h + GAP
            shelf_h = 0
        rects[name] = (x, y, w, h)
        x += w + GAP
        shelf_h = max(shelf_h, h)
    height = y + shelf_h
    height = (height + 3) // 4 * 4
    used_w = max(r[0] + r[2] for r in rects.values())
    width = (used_w + 3) // 4 * 4
    if width > MAX_SIDE or height > MAX_SIDE:
        raise ValueError("atlas too large: %dx%d" % (width, height))
    tex = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (fx, fy, w, h) in rects.items():
        tex.paste(frames[name], (fx, fy))
    return tex, rects


def plist_text(texture_name, size, rects):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0"><dict>',
           '  <key>frames</key><dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += ['    <key>%s</key><dict>' % escape(name),
                '      <key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '      <key>offset</key><string>{0,0}</string>',
                '      <key>rotated</key><false/>',
                '      <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                '      <key>sourceSize</key><string>{%d,%d}</string>' % (w, h),
                '    </dict>']
    out += ['  </dict>',
            '  <key>metadata</key><dict>',
            '    <key>format</key><integer>2</integer>',
            '    <key>realTextureFileName</key><string>%s</string>' % escape(texture_name),
            '    <key>size</key><string>{%d,%d}</string>' % size,
            '    <key>textureFileName</key><string>%s</string>' % escape(texture_name),
            '  </dict>',
            '</dict></plist>', '']
    return "\n".join(out)
