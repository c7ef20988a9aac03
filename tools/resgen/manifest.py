"""Every resource name the game reads, and how it reads it (sprite frame, picture file, font, sound...).

Pure data plus existence checks; it needs nothing beyond the standard library so check.py can use it.
"""

import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
HD = os.path.join(REPO, "resources", "iphone-hd")
SOUND = os.path.join(REPO, "resources", "Sound")

ATLASES = {
    "loadingscene.plist": "loadingscene.png",
    "nubo_connect.plist": "nubo_connect.png",
    "quangcao.plist": "quangcao.png",
}

# Sprite frames, by the atlas that holds them.
FRAMES = {
    "nubo_connect.plist": (
        ["item%d.png" % k for k in range(1, 31)] + [
            "glimmet-bg-icon-1.png", "glimmet1-selected.png",
            "play-timer-bg1.png", "play-timer-time.png", "thanh level.png", "level.png", "level_vi.png",
            "thanh money.png", "gold.png", "gem.png", "play-help-boom.png", "play-help-time.png", "play-help-reload-nubo.png",
            "button pause.png", "pop-pause-bg.png", "pause.png", "buy-time.png", "buy-time_vi.png", "pop-pause-play.png",
            "continue.png",
            "continue_vi.png", "pop-pause-menu.png", "pop-pause-menu_vi.png", "pop-pause-replay.png",
            "win_text.png", "win_text_vi.png", "lose_text.png", "lose_text_vi.png", "victory_top.png",
            "button fb.png", "button menu.png", "next.png", "next_vi.png", "menu-nubo-saga-icon.png",
            "menu-play.png", "menu-play_vi.png", "menu-leaderboard.png", "menu-moregame.png", "menu-nubo.png",
            "mode-normal.png", "mode-normal_vi.png", "mode-endless.png", "mode-endless_vi.png",
            "dailog daily gift.png", "you.png", "dailog shop.png", "high-score-type-bg.png",
            "high-score-normal.png", "high-score-endless.png", "high-score-normal-selected.png",
            "high-score-endless-selected.png", "high-score-daily.png", "high-score-daily-selected.png",
            "pop-close-btn.png", "pop-login-btn.png",
            "watch-run.png", "card-ribbon.png", "card-button.png", "card-button-quiet.png", "card-field.png",
            "card-field-focused.png", "card-trough.png",
            # the options popup and the gear buttons that open it
            "opt-bg.png", "opt-title.png", "opt-title_vi.png", "menu-options.png", "pop-pause-options.png",
            "opt-minus.png", "opt-plus.png", "opt-step-on.png", "opt-step-off.png", "opt-switch-on.png",
            "opt-switch-off.png", "opt-music.png", "opt-effects.png", "opt-motion.png", "opt-fullscreen.png",
        ]),
    "quangcao.plist": [
        "video_icon.png", "video_icon_vi.png", "trau.png", "trau_vi.png", "checkoutthisgame_qc.png",
        "douwantowit_qc.png", "onemore_qc.png", "playnow_qc.png", "quit_qc.png", "rate_qc.png", "close_qc.png",
    ],
    "loadingscene.plist": ["splash_screen.png"],
}

# Pictures read as files (the texture cache, sprites made from a file name, nine-slice backgrounds).
FILES = (
    ["menu-background.png", "background1.png", "background2.png", "background3.png", "splash_screen.png",
     "cong.png", "menu-shop.png", "twitter.png", "shop.png", "high-score-bg.png", "kill-particle.png",
     "pop-pause-play.png", "watch-run.png", "video_icon.png", "video_icon_vi.png", "quit_qc.png", "rate_qc.png", "close_qc.png"]
    + ["map/%d.jpg" % k for k in range(1, 11)]
    + ["map/loading%d.png" % k for k in range(1, 11)]
    + ["map/" + n for n in (
        "circle_combo.png", "star1.png", "star2.png", "star3.png", "bom.png", "time.png", "quay.png", "help.png",
        "how to play.png", "how to play endless.png", "close.png", "map_back.png", "map_mode.png", "map_previous.png",
        "map_next.png", "map_item.png",
        "lock.png", "dialog.png", "stage.png", "star max.png", "khung stage.png", "score.png", "menu.png", "f.png",
        "dailog rate.png", "5 star.png", "khung rate.png", "rate.png", "later.png")]
)

TRUETYPE = ["fonts/arial.ttf", "UVNBanhMi.TTF", "SKRANJI-BOLD.TTF"]

BITMAP_FONTS = ["fonts/text-font.fnt", "fonts/text 1-export.fnt", "fonts/text 2-export.fnt", "fonts/f1-export.fnt",
                "fonts/font stage-export.fnt", "fonts/font star-export.fnt", "fonts/font score-export.fnt"]

PARTICLES = ["kill-effect.plist"]

SOUNDS = ["sound/%s.mp3" % n for n in (
    "go", "ready", "music-background", "music-win", "music-lose", "sound-bomb", "sound-click",
    "sound-click-failure", "sound-click-kill", "sound-reload", "sound-time")]

DATA = ["CSV/MapInfo.csv"] + ["CSV/level%d.json" % k for k in range(1, 161)]


def atlas_frames(plist_name):
    path = os.path.join(HD, plist_name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return plistlib.load(f)


def missing():
    """Names the game reads that are not in resources/ (an empty list when everything is there)."""
    out = []
    for plist_name, frames in FRAMES.items():
        data = atlas_frames(plist_name)
        if data is None:
            out.append(plist_name)
            continue
        if not os.path.exists(os.path.join(HD, ATLASES[plist_name])):
            out.append(ATLASES[plist_name])
        have = set(data.get("frames", {}))
        out += ["%s (frame in %s)" % (n, plist_name) for n in frames if n not in have]
    for rel in FILES + TRUETYPE + BITMAP_FONTS + PARTICLES + DATA:
        if not os.path.exists(os.path.join(HD, rel)):
            out.append(rel)
    for rel in SOUNDS:
        if not os.path.exists(os.path.join(SOUND, rel)):
            out.append(rel)
    return out
