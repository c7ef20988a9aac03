#!/usr/bin/env python3
"""Makes the site folder of the browser build: every file but index.html under a name holding a hash
of its content (so it may be cached for good), a gzip copy beside each one that compresses, and
index.html naming them.

  web-site.py --build DIR --page DIR --out DIR
    --build  the folder with nubo-connect.js, .wasm and .data
    --page   dist/web (index.html, shell.js, style.css)
"""
import argparse
import gzip
import hashlib
import os
import shutil
import sys


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:16], ext)


def write(out, name, data, names):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    packed = gzip.compress(data, 9, mtime=0)
    # A copy only where it saves something worth a second file.
    if len(packed) < len(data) * 0.9:
        with open(os.path.join(out, name + ".gz"), "wb") as f:
            f.write(packed)
    names.append(name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--icon", required=True, help="the page's icon (PNG)")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    tmp = a.out + ".new"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    written = []
    subst = {}
    for name in ("nubo-connect.wasm", "nubo-connect.data", "nubo-connect.js"):
        with open(os.path.join(a.build, name), "rb") as f:
            data = f.read()
        final = hashed_name(name, data)
        write(tmp, final, data, written)
        subst["@GAME_%s@" % os.path.splitext(name)[1][1:].upper()] = final
    with open(os.path.join(a.page, "shell.js"), encoding="utf-8") as f:
        page = f.read()
    for key, value in subst.items():
        page = page.replace(key, value)
    if "@GAME_" in page:
        sys.exit("web-site.py: shell.js names a file that was not built")
    page_name = hashed_name("page.js", page.encode())
    write(tmp, page_name, page.encode(), written)
    with open(os.path.join(a.page, "style.css"), "rb") as f:
        style = f.read()
    style_name = hashed_name("style.css", style)
    write(tmp, style_name, style, written)
    with open(a.icon, "rb") as f:
        icon = f.read()
    icon_name = hashed_name("icon.png", icon)
    write(tmp, icon_name, icon, written)
    with open(os.path.join(a.page, "index.html"), encoding="utf-8") as f:
        index = f.read().replace("@PAGE@", page_name).replace("@STYLE@", style_name).replace("@ICON@", icon_name)
    write(tmp, "index.html", index.encode(), written)

    shutil.rmtree(a.out, ignore_errors=True)
    os.rename(tmp, a.out)
    total = sum(os.path.getsize(os.path.join(a.out, n)) for n in written)
    print("web-site: %d files, %.1f MB in %s" % (len(written), total / 1e6, a.out))


if __name__ == "__main__":
    main()
