"""Writes contact sheets of every generated picture to out/ (filled in by mock-ups of the screens)."""

import os
import plistlib

from PIL import Image

import manifest
from contact import out_path, sheet

HD = manifest.HD


def atlas_images(plist_name):
    with open(os.path.join(HD, plist_name), "rb") as f:
        data = plistlib.load(f)
    tex = Image.open(os.path.join(HD, data["metadata"]["textureFileName"])).convert("RGBA")
    out = {}
    for name, fr in data["frames"].items():
        nums = [int(v) for v in fr["frame"].replace("{", " ").replace("}", " ").replace(",", " ").split()]
        x, y, w, h = nums
        out[name] = tex.crop((x, y, x + w, y + h))
    return out


def write_all():
    paths = []
    frames = {}
    for plist_name in manifest.ATLASES:
        frames.update(atlas_images(plist_name))
    paths.append(sheet(sorted(frames.items()), out_path("sheet-frames.png")))
    files = [(rel, Image.open(os.path.join(HD, rel)).convert("RGBA")) for rel in sorted(manifest.FILES)]
    paths.append(sheet(files, out_path("sheet-files.png")))
    fonts = []
    for rel in manifest.BITMAP_FONTS:
        page = rel[:-4] + ".png"
        fonts.append((rel, Image.open(os.path.join(HD, page)).convert("RGBA")))
    paths.append(sheet(fonts, out_path("sheet-fonts.png"), max_h=512, scale_big=0.6))
    return paths


def write_mockups():
    import mockups
    frames = {}
    for plist_name in manifest.ATLASES:
        frames.update(atlas_images(plist_name))
    paths = []
    for name, img in mockups.all_screens(frames):
        path = out_path("screen-%s.png" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img.convert("RGB").save(path)
        paths.append(path)
    return paths
