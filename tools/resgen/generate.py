#!/usr/bin/env python3
"""Regenerates every application resource under resources/ from scratch, deterministically.

    python3 tools/resgen/generate.py            everything
    python3 tools/resgen/generate.py --no-sound everything but the sounds (the slow part)
    python3 tools/resgen/generate.py --sheet    also writes contact sheets to out/ for looking at
"""

import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

try:
    import PIL  # noqa: F401  (only to fail early with a clear message)
except ImportError:
    sys.exit("generate.py needs Pillow: install the Debian package python3-pil and run it with the system python3")

import atlas  # noqa: E402
import bmfonts  # noqa: E402
import levels  # noqa: E402
import manifest  # noqa: E402
import particles  # noqa: E402
import promos  # noqa: E402
import scenes  # noqa: E402
import sounds  # noqa: E402
import tiles  # noqa: E402
import ui  # noqa: E402
from common import FONT_DIR, HD, RES, SOUND, ensure_dir, save_jpg, save_png  # noqa: E402

TTF = {
    # name the game asks for -> DejaVu file copied under it
    "fonts/arial.ttf": "DejaVuSans.ttf",
    "UVNBanhMi.TTF": "DejaVuSansCondensed-Bold.ttf",
    "SKRANJI-BOLD.TTF": "DejaVuSans-Bold.ttf",
}


def write_bytes(rel, data):
    path = os.path.join(HD, rel)
    ensure_dir(path)
    with open(path, "wb") as f:
        f.write(data)


def write_picture(rel, image):
    path = os.path.join(HD, rel)
    if rel.endswith(".jpg"):
        save_jpg(image, path, 85)
    else:
        save_png(image, path)


def write_atlas(plist_name, texture_name, frames):
    tex, rects = atlas.pack(frames)
    save_png(tex, os.path.join(HD, texture_name))
    write_bytes(plist_name, atlas.plist_text(texture_name, tex.size, rects).encode("utf-8"))
    return tex


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--no-sound", action="store_true", help="leave the sounds as they are")
    ap.add_argument("--sheet", action="store_true", help="write contact sheets to out/")
    args = ap.parse_args()

    print("tiles ...")
    tile_frames = tiles.build()
    print("interface pictures ...")
    frames, promo_frames, files = ui.build(tile_frames)
    frames.update(tile_frames)
    print("full-screen pictures ...")
    files.update(scenes.build(tile_frames, frames, frames["menu-nubo-saga-icon.png"]))

    for rel in sorted(files):
        write_picture(rel, files[rel])

    print("atlases ...")
    write_atlas("nubo_connect.plist", "nubo_connect.png", frames)
    write_atlas("quangcao.plist", "quangcao.png", promo_frames)
    loading = {"splash_screen.png": files["splash_screen.png"]}
    write_atlas("loadingscene.plist", "loadingscene.png", loading)

    print("particle ...")
    write_bytes("kill-effect.plist", particles.plist_text(particles.png_bytes(files["kill-particle.png"])).encode("ascii"))

    print("fonts ...")
    fonts, _ = bmfonts.build()
    for rel, data in sorted(fonts.items()):
        if rel.endswith(".png"):
            save_png(data, os.path.join(HD, rel))
        else:
            write_bytes(rel, data)
    for rel, src in TTF.items():
        dst = os.path.join(HD, rel)
        ensure_dir(dst)
        shutil.copyfile(os.path.join(FONT_DIR, src), dst)

    print("levels ...")
    for rel, data in sorted(levels.build().items()):
        write_bytes(rel, data)

    if not args.no_sound:
        print("sounds ...")
        for name, (peak, secs) in sounds.build(SOUND).items():
            print("  %-22s %5.2f s  peak %6.2f dBFS" % (name, secs, peak))

    print("gateway promotion pictures ...")
    promos.write_all()

    missing = manifest.missing()
    if missing:
        sys.exit("missing resources: %s" % ", ".join(missing))

    if args.sheet:
        import sheets
        for path in sheets.write_all() + sheets.write_mockups():
            print("sheet", os.path.relpath(path, os.path.dirname(RES)))
    print("done")


if __name__ == "__main__":
    main()
