#!/usr/bin/env python3
"""Checks the committed resources: layouts, map table, atlases, bitmap fonts, particle file, sounds, names.

Uses only the standard library, so it runs anywhere python3 does:  python3 tools/resgen/check.py
"""

import base64
import gzip
import json
import os
import plistlib
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest  # noqa: E402

HD, SOUND = manifest.HD, manifest.SOUND
REQUIRED_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-x!.:/ "


class Checker:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def expect(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed.append(what)
        return ok


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def world_of(level):
    return level // 8 + (1 if level % 8 else 0)


def board_size(level):
    w = world_of(level)
    rows = 5 + (w - 1) // 4
    cols = 2 * (((w - 1) % 4) + 4)
    if rows > 8:
        cols = 8
    return rows, min(cols, 14)


def check_layouts(c):
    for level in range(1, 161):
        rel = "CSV/level%d.json" % level
        path = os.path.join(HD, rel)
        if not c.expect(os.path.exists(path), "%s exists" % rel):
            continue
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
        tiles = data.get("tiles")
        rows, cols = board_size(level)
        c.expect(isinstance(tiles, list) and len(tiles) == rows, "%s has %d rows" % (rel, rows))
        if not isinstance(tiles, list):
            continue
        c.expect(all(isinstance(r, list) and len(r) == cols for r in tiles), "%s rows have %d values" % (rel, cols))
        values = [v for r in tiles for v in r]
        c.expect(all(isinstance(v, int) and v in (0, 1, 2) for v in values), "%s values are 0, 1 or 2" % rel)
        n = sum(1 for v in values if v)
        c.expect(n >= 2 and n % 2 == 0, "%s holds an even number of tiles (%d)" % (rel, n))


def check_map_info(c):
    path = os.path.join(HD, "CSV/MapInfo.csv")
    if not c.expect(os.path.exists(path), "CSV/MapInfo.csv exists"):
        return
    raw = open(path, "rb").read()
    c.expect(raw.endswith(b"\r\n"), "MapInfo.csv ends with CR LF")
    lines = raw.split(b"\r\n")[:-1]
    c.expect(all(b"\n" not in ln and b"\r" not in ln for ln in lines), "MapInfo.csv has only CR LF line ends")
    c.expect(lines[0] == b"MapId,MapType,MapRequire", "MapInfo.csv header")
    c.expect(len(lines) == 161, "MapInfo.csv has 160 maps")
    for k, ln in enumerate(lines[1:], start=1):
        f = ln.decode("ascii").split(",")
        t = k % 8 or 8
        c.expect(len(f) == 3 and f[0] == str(k) and f[1] == str(t) and f[2].lstrip("-").isdigit(),
                 "MapInfo.csv row %d" % k)


def check_atlases(c):
    for plist_name, texture in manifest.ATLASES.items():
        data = manifest.atlas_frames(plist_name)
        if not c.expect(data is not None, "%s exists" % plist_name):
            continue
        meta = data.get("metadata", {})
        c.expect(meta.get("format") == 2, "%s is format 2" % plist_name)
        c.expect(meta.get("textureFileName") == texture and meta.get("realTextureFileName") == texture,
                 "%s names %s" % (plist_name, texture))
        tpath = os.path.join(HD, texture)
        if not c.expect(os.path.exists(tpath), "%s exists" % texture):
            continue
        tw, th = png_size(tpath)
        c.expect(meta.get("size") == "{%d,%d}" % (tw, th), "%s size matches its texture" % plist_name)
        c.expect(tw <= 4096 and th <= 4096, "%s at most 4096 x 4096" % texture)
        rects = []
        for name, fr in data.get("frames", {}).items():
            x, y, w, h = parse_rect(fr.get("frame", ""))
            inside = x >= 0 and y >= 0 and w > 0 and h > 0 and x + w <= tw and y + h <= th
            c.expect(inside, "%s: frame %s inside its texture" % (plist_name, name))
            c.expect(fr.get("rotated") is False and fr.get("offset") == "{0,0}"
                     and fr.get("sourceSize") == "{%d,%d}" % (w, h)
                     and fr.get("sourceColorRect") == "{{0,0},{%d,%d}}" % (w, h),
                     "%s: frame %s fields" % (plist_name, name))
            rects.append((name, x, y, w, h))
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                apart = (a[1] + a[3] + 2 <= b[1] or b[1] + b[3] + 2 <= a[1] or a[2] + a[4] + 2 <= b[2]
                         or b[2] + b[4] + 2 <= a[2])
                if not apart:
                    c.expect(False, "%s: frames %s and %s keep a 2 px gap" % (plist_name, a[0], b[0]))


def parse_rect(text):
    nums = text.replace("{", " ").replace("}", " ").replace(",", " ").split()
    if len(nums) != 4:
        return (-1, -1, 0, 0)
    return tuple(int(float(v)) for v in nums)


def parse_fnt(path):
    out = {"chars": {}}
    with open(path, "r", encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            tag = parts[0]
            kv = {}
            rest = line[len(tag):].strip()
            while rest:
                key, _, rest = rest.partition("=")
                key = key.strip()
                if rest.startswith('"'):
                    val, _, rest = rest[1:].partition('"')
                else:
                    val, _, rest = rest.partition(" ")
                kv[key] = val
                rest = rest.strip()
            if tag == "char":
                out["chars"][int(kv["id"])] = {k: int(v) for k, v in kv.items()}
            elif tag == "chars":
                out["count"] = int(kv.get("count", -1))
            else:
                out[tag] = kv
    return out


def check_fonts(c):
    for rel in manifest.BITMAP_FONTS:
        path = os.path.join(HD, rel)
        if not c.expect(os.path.exists(path), "%s exists" % rel):
            continue
        fnt = parse_fnt(path)
        page = fnt.get("page", {}).get("file", "")
        ppath = os.path.join(os.path.dirname(path), page)
        if not c.expect(bool(page) and os.path.exists(ppath), "%s: page %r exists" % (rel, page)):
            continue
        pw, ph = png_size(ppath)
        common = fnt.get("common", {})
        c.expect(int(common.get("scaleW", -1)) == pw and int(common.get("scaleH", -1)) == ph,
                 "%s: scaleW/scaleH match the page" % rel)
        c.expect(int(common.get("pages", 0)) == 1 and int(common.get("lineHeight", 0)) > 0, "%s: common line" % rel)
        chars = fnt["chars"]
        c.expect(fnt.get("count") == len(chars), "%s: chars count matches" % rel)
        for ch in REQUIRED_CHARS:
            c.expect(ord(ch) in chars, "%s covers %r" % (rel, ch))
        for cid, g in chars.items():
            c.expect(g["x"] >= 0 and g["y"] >= 0 and g["x"] + g["width"] <= pw and g["y"] + g["height"] <= ph,
                     "%s: char %d inside the page" % (rel, cid))


def check_particle(c):
    path = os.path.join(HD, "kill-effect.plist")
    if not c.expect(os.path.exists(path), "kill-effect.plist exists"):
        return
    with open(path, "rb") as f:
        d = plistlib.load(f)
    keys = ("maxParticles duration emitterType angle angleVariance speed speedVariance gravityx gravityy "
            "radialAcceleration radialAccelVariance tangentialAcceleration tangentialAccelVariance particleLifespan "
            "particleLifespanVariance startParticleSize startParticleSizeVariance finishParticleSize "
            "finishParticleSizeVariance rotationStart rotationStartVariance rotationEnd rotationEndVariance "
            "sourcePositionVariancex sourcePositionVariancey blendFuncSource blendFuncDestination "
            "textureFileName textureImageData").split()
    for part in ("start", "finish"):
        for ch in ("Red", "Green", "Blue", "Alpha"):
            keys += ["%sColor%s" % (part, ch), "%sColorVariance%s" % (part, ch)]
    for k in keys:
        c.expect(k in d, "kill-effect.plist has %s" % k)
    c.expect(0.1 <= d.get("duration", 0) <= 0.2, "kill-effect duration 0.1 .. 0.2")
    c.expect(d.get("emitterType") == 0, "kill-effect is a gravity emitter")
    c.expect(d.get("duration", 0) + d.get("particleLifespan", 0) + d.get("particleLifespanVariance", 0) < 1.0,
             "kill-effect is over within 1 s")
    c.expect(d.get("blendFuncSource") == 770 and d.get("blendFuncDestination") == 1, "kill-effect blending")
    c.expect(os.path.exists(os.path.join(HD, d.get("textureFileName", "?"))), "kill-effect texture file exists")
    try:
        png = gzip.decompress(base64.b64decode(d.get("textureImageData", "")))
        ok = png[:8] == b"\x89PNG\r\n\x1a\n"
    except (OSError, ValueError):
        ok = False
    c.expect(ok, "kill-effect textureImageData is a gzipped PNG")


def mp3_rate(path):
    """Sample rate of the first MPEG audio frame (after any ID3 tag), or None."""
    data = open(path, "rb").read(64 * 1024)
    i = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        i = 10 + size
    while i + 4 <= len(data):
        if data[i] == 0xFF and (data[i + 1] & 0xE0) == 0xE0:
            version = (data[i + 1] >> 3) & 3
            idx = (data[i + 2] >> 2) & 3
            rates = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
            if version in rates and idx < 3:
                return rates[version][idx]
        i += 1
    return None


def check_sounds(c):
    for rel in manifest.SOUNDS:
        path = os.path.join(SOUND, rel)
        if not c.expect(os.path.exists(path) and os.path.getsize(path) > 1000, "%s exists" % rel):
            continue
        c.expect(mp3_rate(path) == 44100, "%s is 44.1 kHz MPEG audio" % rel)


def check_names(c):
    missing = manifest.missing()
    for name in missing:
        c.expect(False, "resource %s is present" % name)
    c.expect(True, "every named resource is present")


def check_size(c):
    total = 0
    for root, _, files in os.walk(os.path.dirname(HD)):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    c.expect(total < 15 * 1024 * 1024, "resources/ under 15 MB (%.1f MB)" % (total / 1048576.0))


def main():
    c = Checker()
    for fn in (check_layouts, check_map_info, check_atlases, check_fonts, check_particle, check_sounds, check_names,
               check_size):
        fn(c)
    for what in c.failed:
        print("FAILED: " + what)
    print("%d passed, %d failed" % (c.passed, len(c.failed)))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
