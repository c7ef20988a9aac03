#!/usr/bin/env python3
"""The browser build in a real headless Chromium, served by nubo-gateway --web on 127.0.0.1.

  web-test.py --gateway BIN --site DIR --game BIN [--keep DIR]

  --gateway  nubo-gateway (desktop build)
  --site     the browser build's site folder (build/web/site)
  --game     the desktop nubo-connect, for the reference pictures of its headless demo
  --keep     leave the screenshots and logs in DIR

Checks, in one browser profile:
  1. the page loads and ?autoplay=1 (the same bot as the headless demo) wins level 1; its win screen
     matches the headless desktop demo's closely;
     every save of that run is told as done only after IndexedDB committed it (the page's save trace,
     each store held back a little);
  2. a reload at once keeps the record: the bot's world map of the second run shows level 2 open, as
     the desktop demo's second run does;
  2b. a reload in the middle of a save (its store held back) loses nothing: the next run reads the
     record without falling back or complaining, and level 2 is still open;
  3. the high score board opened with real mouse clicks on the canvas reads its list from nubo-gateway
     (the page's own origin) and looks like the desktop's board;
  4. a second tab of the same page refuses to play and says so;
  5. the browser console has no error throughout;
  6. in a small window (a fresh profile) the page asks the gateway for the "sd/" promotion pictures,
     not the "hd/" ones, and the bot still wins level 1 there.
Exits 0 when all hold.
"""
import argparse
import base64
import io
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

FRAME = (1136, 640)
# Below the height that shows the full-size pictures.
SMALL_FRAME = (568, 320)
# The world map's second level button (pixels from the top left), open or locked.
LEVEL2_BUTTON = (270, 55, 410, 175)
# The home screen's high score button and the board's normal tab, in design points (bottom left).
BOARD_BUTTON = (668, 170)
# The board's first row's score and the row below it, empty (pixels from the top left).
FIRST_SCORE = (690, 280, 800, 306)
SECOND_SCORE = (690, 306, 800, 330)
WIN_TOLERANCE = 6.0    # mean difference per channel (0-255): fonts and timing may differ a little
BOARD_TOLERANCE = 12.0  # the board also shows a random account name of its own


def fail(message):
    print("web-test: FAILED: " + message)
    sys.exit(1)


def mean_diff(a, b, box=None):
    a = a.convert("RGB")
    b = b.convert("RGB")
    if box:
        a, b = a.crop(box), b.crop(box)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def white_pixels(image, box):
    return sum(1 for p in image.convert("RGB").crop(box).getdata() if min(p) > 200)


class Gateway:
    def __init__(self, binary, site, work, verifier=None):
        self.log_path = os.path.join(work, "gateway.log")
        self.log = open(self.log_path, "w")
        args = [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(work, "gateway.sqlite")]
        if site:
            args += ["--web", site]
        if verifier:
            args += ["--verifier", verifier]  # the game that checks the runs' replays
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        m = re.match(r"listening on (http://\S+)", line)
        if not m:
            fail("the gateway did not start: " + line)
        self.url = m.group(1)

    def logged(self, what):
        with open(self.log_path) as f:
            return sum(1 for line in f if (" GET %s " % what) in line and " 200 " in line)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.log.close()


def reference_shots(game, work, gateway_binary):
    """The desktop headless demo twice in one data folder, then its high score board, against a
    gateway of its own."""
    data = os.path.join(work, "desktop-data")
    gw = Gateway(gateway_binary, None, os.path.join(work, "desktop-gateway"), os.path.abspath(game))
    try:
        common = [game, "--headless", "--data-dir", data, "--gateway", gw.url]
        for run in ("1", "2"):
            subprocess.run(common + ["--autoplay", "--screenshots", os.path.join(work, "desktop", run)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        script = os.path.join(work, "board.txt")
        with open(script, "w") as f:
            for frame in range(600, 3001, 300):
                f.write("%d tap %d %d\n" % (frame, BOARD_BUTTON[0], BOARD_BUTTON[1]))
            f.write("3200 shot board\n")
        subprocess.run(common + ["--script", script, "--screenshots", os.path.join(work, "desktop", "board")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    finally:
        gw.stop()
    shots = {}
    for key, path in (("win", "1/5-win.png"), ("map1", "1/3-world-map.png"), ("map2", "2/3-world-map.png"),
                      ("board", "board/board.png")):
        shots[key] = Image.open(os.path.join(work, "desktop", path))
    return shots


def chromium(profile, frame=FRAME):
    options = webdriver.ChromeOptions()
    for binary in ("/usr/bin/chromium", "/usr/bin/chromium-browser"):
        if os.path.exists(binary):
            options.binary_location = binary
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    options.add_argument("--user-data-dir=" + profile)
    options.add_argument("--window-size=%d,%d" % frame)
    # WebGL on the CPU: a headless machine has no GPU.
    options.add_argument("--use-angle=swiftshader")
    options.add_argument("--enable-unsafe-swiftshader")
    options.add_argument("--no-first-run")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": frame[0], "height": frame[1], "deviceScaleFactor": 1, "mobile": False})
    return driver


class Console:
    """Every console line of the browser, kept, with the errors apart."""

    def __init__(self, driver, path):
        self.driver = driver
        self.lines = []
        self.errors = []
        self.out = open(path, "w")

    def poll(self):
        for e in self.driver.get_log("browser"):
            text = "%s %s" % (e["level"], e["message"])
            self.lines.append(e["message"])
            self.out.write(text + "\n")
            if e["level"] == "SEVERE":
                self.errors.append(e["message"])
        self.out.flush()

    def wait_for(self, pattern, seconds, stop=None):
        deadline = time.time() + seconds
        start = len(self.lines)
        while time.time() < deadline:
            self.poll()
            for line in self.lines[start:]:
                if pattern in line:
                    return line
                if stop and stop in line:
                    fail("the page said: " + line)
            if self.errors:
                fail("console error: " + self.errors[0])
            time.sleep(0.25)
        fail("no \"%s\" within %d s" % (pattern, seconds))


def shot(driver, name):
    data = driver.execute_script("return Module.readShot(arguments[0])", name)
    if not data:
        fail("the bot took no screenshot " + name)
    return Image.open(io.BytesIO(base64.b64decode(data)))


def autoplay(driver, console, url, keep, run, query=""):
    driver.get(url + "/?autoplay=1" + query)
    console.wait_for("autoplay: level 1 won", 240, stop="without winning")
    pictures = {"win": shot(driver, "5-win"), "map": shot(driver, "3-world-map")}
    for key, picture in pictures.items():
        picture.save(os.path.join(keep, "browser-%s-%s.png" % (run, key)))
    return pictures


def check_saves_wait(trace, held_ms):
    """Every save went on only after a store that began after it was asked had committed."""
    told = 0
    for i, (what, at, _) in enumerate(trace):
        if what != "told":
            continue
        told += 1
        asked = max((j for j in range(i) if trace[j][0] == "asked"), default=None)
        if asked is None:
            fail("a save went on without asking for a store: %s" % trace[:i + 1])
        events = [e[0] for e in trace[asked:i]]
        if "storing" not in events or "committed" not in events[events.index("storing"):]:
            fail("a save went on before its store committed: %s" % trace[asked:i + 1])
        if at - trace[asked][1] < held_ms:
            fail("a save went on %.0f ms after asking, before its held store could commit" % (at - trace[asked][1]))
    if told == 0:
        fail("the save trace shows no save: %s" % trace)
    return told


def reload_mid_save(driver, console, url):
    """Loads the page with every store held back for long and waits until the bot is in its level and
    a save waits for its store; the caller's next page load is then the reload."""
    console.poll()
    seen = len(console.lines)
    driver.get(url + "/?autoplay=1&verbose=1&savetrace=1&storedelay=20000")
    console.wait_for("autoplay: level", 240, stop="without winning")
    deadline = time.time() + 120
    while True:
        trace = driver.execute_script("return window.nuboSaveTrace || []")
        if trace and trace[-1][0] in ("asked", "storing"):
            break
        if time.time() > deadline:
            fail("no save during the level: %s" % trace)
        console.poll()
        time.sleep(0.2)
    console.poll()
    if any("level 1 won" in line for line in console.lines[seen:]):
        fail("the bot's win was told before its save was stored")
    # The next page load is the reload.


def click_design(driver, canvas, x, y):
    """A real mouse click at design point (x, y), counted from the bottom left of the 1136 x 640 view."""
    ActionChains(driver).move_to_element_with_offset(canvas, x - FRAME[0] / 2, (FRAME[1] - y) - FRAME[1] / 2).click().perform()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gateway", required=True)
    ap.add_argument("--site", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--keep")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="nubo-web-test-")
    keep = a.keep or work
    os.makedirs(keep, exist_ok=True)
    os.makedirs(os.path.join(work, "desktop-gateway"))
    ref = reference_shots(a.game, work, a.gateway)
    gw = Gateway(a.gateway, a.site, work, os.path.abspath(a.game))
    driver = chromium(os.path.join(work, "profile"))
    console = Console(driver, os.path.join(keep, "console.log"))
    try:
        # 1. The bot wins level 1; the win screen is the desktop's.
        first = autoplay(driver, console, gw.url, keep, "1", "&savetrace=1&storedelay=150")
        saves = check_saves_wait(driver.execute_script("return window.nuboSaveTrace"), 150)
        print("web-test: %d saves went on only after IndexedDB committed them" % saves)
        d = mean_diff(first["win"], ref["win"])
        print("web-test: win screen differs from the desktop's by %.2f" % d)
        if d > WIN_TOLERANCE:
            fail("the win screen differs from the desktop demo's by %.2f (at most %.1f)" % (d, WIN_TOLERANCE))

        # 2. Reloaded at once, the record is still there: level 2 is open on the world map.
        second = autoplay(driver, console, gw.url, keep, "2")
        to_open = mean_diff(second["map"], ref["map2"], LEVEL2_BUTTON)
        to_locked = mean_diff(second["map"], ref["map1"], LEVEL2_BUTTON)
        print("web-test: level 2 button: %.2f from open, %.2f from locked" % (to_open, to_locked))
        if not (to_open < WIN_TOLERANCE and to_open < to_locked):
            fail("after the reload level 2 is not open on the world map")

        # 2b. A reload while a save waits for its store: the record that was stored before stays whole.
        reload_mid_save(driver, console, gw.url)
        seen = len(console.lines)
        third = autoplay(driver, console, gw.url, keep, "3")
        complaints = [line for line in console.lines[seen:] if "UserData.zqd" in line]
        if complaints:
            fail("after a reload mid-save the record did not read cleanly: " + complaints[0])
        to_open = mean_diff(third["map"], ref["map2"], LEVEL2_BUTTON)
        to_locked = mean_diff(third["map"], ref["map1"], LEVEL2_BUTTON)
        print("web-test: after a reload mid-save, level 2 button: %.2f from open, %.2f from locked" % (to_open, to_locked))
        if not (to_open < WIN_TOLERANCE and to_open < to_locked):
            fail("after a reload mid-save level 2 is not open on the world map")

        # 3. The high score board, opened by clicking the canvas, reads the list from the gateway.
        driver.get(gw.url + "/")
        canvas = driver.find_element(By.ID, "canvas")
        deadline = time.time() + 90
        while gw.logged("SHighScore.get") == 0:
            if time.time() > deadline:
                fail("the board never read a list from the gateway")
            console.poll()
            if console.errors:
                fail("console error: " + console.errors[0])
            click_design(driver, canvas, *BOARD_BUTTON)
            time.sleep(2)
        time.sleep(3)  # the list's rows come in and settle
        board = Image.open(io.BytesIO(canvas.screenshot_as_png))
        board.save(os.path.join(keep, "browser-board.png"))
        if gw.logged("SUser.getrandom") < 1:
            fail("the board made no account on the gateway")
        board = board.resize(FRAME)
        d = mean_diff(board, ref["board"])
        print("web-test: high score board differs from the desktop's by %.2f" % d)
        if d > BOARD_TOLERANCE:
            fail("the board differs from the desktop's by %.2f (at most %.1f)" % (d, BOARD_TOLERANCE))
        # The gateway holds the page's account with its win, and the board lists one row: white digits
        # in the first row's score cell, none in the second's. (The score itself depends on how fast the
        # bot played, so it is not the desktop's.)
        stored = sqlite3.connect(os.path.join(work, "gateway.sqlite")).execute(
            "SELECT COUNT(*), MAX(score) FROM scores WHERE game_id = 'NuboNewNormal'").fetchone()
        if stored[0] != 1 or not stored[1]:
            fail("the gateway does not hold the page's normal score (rows, best: %s)" % (stored,))
        if white_pixels(board, FIRST_SCORE) < 30 or white_pixels(board, SECOND_SCORE) > 0:
            fail("the board does not show the gateway's one score in its first row")
        print("web-test: the gateway holds the score %d, the board's first row shows it" % stored[1])

        # 4. A second tab of the page does not play over the first one's saves.
        driver.switch_to.new_window("tab")
        driver.get(gw.url + "/")
        time.sleep(2)
        if not driver.execute_script("return window.nuboSecondTab === true"):
            fail("a second tab started the game too")
        text = driver.find_element(By.ID, "status").text
        if "another tab" not in text:
            fail("the second tab does not say why it does not play: " + text)

        # 5. No console error anywhere.
        console.poll()
        if console.errors:
            fail("console error: " + console.errors[0])
        driver.quit()
        driver = None

        # 6. A small window: the half-size promotion pictures, and the game plays as well.
        driver = chromium(os.path.join(work, "small-profile"), SMALL_FRAME)
        console = Console(driver, os.path.join(keep, "console-small.log"))
        small = autoplay(driver, console, gw.url, keep, "small")
        if small["win"].size != SMALL_FRAME:
            fail("the small window's win screen is %dx%d, not %dx%d" % (small["win"].size + SMALL_FRAME))
        fetched = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        sd = [u for u in fetched if "/lenvay/Quangcao/sd/" in u]
        hd = [u for u in fetched if "/lenvay/Quangcao/hd/" in u]
        if not sd or hd:
            fail("the small window fetched %d sd/ and %d hd/ promotion pictures (want some sd/, no hd/)" % (len(sd), len(hd)))
        print("web-test: a %dx%d window fetched the sd/ pictures (%d) and won level 1" % (SMALL_FRAME + (len(sd),)))
        console.poll()
        if console.errors:
            fail("console error: " + console.errors[0])
    finally:
        try:
            if driver:
                driver.quit()
        finally:
            gw.stop()
            if not a.keep:
                shutil.rmtree(work, ignore_errors=True)
    print("web-test: the browser build won level 1, kept its record over a reload, showed the gateway's board, "
          "refused a second tab and took the half-size pictures in a small window, without a console error")


if __name__ == "__main__":
    main()
