"""The particle file "kill-effect.plist": a short sparkle burst where a tile vanishes."""

import base64
import gzip
import io

SETTINGS = [
    # (key, value, type) in the order the file lists them
    ("maxParticles", 28, "integer"),
    ("duration", 0.12, "real"),
    ("emitterType", 0, "integer"),
    ("angle", 90.0, "real"),
    ("angleVariance", 180.0, "real"),
    ("speed", 130.0, "real"),
    ("speedVariance", 50.0, "real"),
    ("gravityx", 0.0, "real"),
    ("gravityy", -160.0, "real"),
    ("radialAcceleration", -90.0, "real"),
    ("radialAccelVariance", 20.0, "real"),
    ("tangentialAcceleration", 0.0, "real"),
    ("tangentialAccelVariance", 40.0, "real"),
    ("particleLifespan", 0.42, "real"),
    ("particleLifespanVariance", 0.14, "real"),
    ("startParticleSize", 24.0, "real"),
    ("startParticleSizeVariance", 8.0, "real"),
    ("finishParticleSize", 4.0, "real"),
    ("finishParticleSizeVariance", 2.0, "real"),
    ("startColorRed", 1.0, "real"),
    ("startColorGreen", 0.92, "real"),
    ("startColorBlue", 0.55, "real"),
    ("startColorAlpha", 1.0, "real"),
    ("startColorVarianceRed", 0.0, "real"),
    ("startColorVarianceGreen", 0.08, "real"),
    ("startColorVarianceBlue", 0.35, "real"),
    ("startColorVarianceAlpha", 0.0, "real"),
    ("finishColorRed", 1.0, "real"),
    ("finishColorGreen", 1.0, "real"),
    ("finishColorBlue", 1.0, "real"),
    ("finishColorAlpha", 0.0, "real"),
    ("finishColorVarianceRed", 0.0, "real"),
    ("finishColorVarianceGreen", 0.0, "real"),
    ("finishColorVarianceBlue", 0.0, "real"),
    ("finishColorVarianceAlpha", 0.0, "real"),
    ("rotationStart", 0.0, "real"),
    ("rotationStartVariance", 180.0, "real"),
    ("rotationEnd", 180.0, "real"),
    ("rotationEndVariance", 180.0, "real"),
    ("sourcePositionVariancex", 12.0, "real"),
    ("sourcePositionVariancey", 12.0, "real"),
    ("blendFuncSource", 770, "integer"),
    ("blendFuncDestination", 1, "integer"),
]

TEXTURE_NAME = "kill-particle.png"


def png_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def plist_text(texture_png):
    data = base64.b64encode(gzip.compress(texture_png, compresslevel=9, mtime=0)).decode("ascii")
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>']
    for key, value, kind in SETTINGS:
        text = ("%d" % value) if kind == "integer" else ("%g" % value)
        out.append('    <key>%s</key>' % key)
        out.append('    <%s>%s</%s>' % (kind, text, kind))
    out += ['    <key>textureFileName</key>', '    <string>%s</string>' % TEXTURE_NAME,
            '    <key>textureImageData</key>', '    <string>%s</string>' % data,
            '</dict>', '</plist>', '']
    return "\n".join(out)


def total_life():
    """Longest time from the first emission to the last particle's end, in seconds."""
    d = dict((k, v) for k, v, _ in SETTINGS)
    return d["duration"] + d["particleLifespan"] + d["particleLifespanVariance"]
