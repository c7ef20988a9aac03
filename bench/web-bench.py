#!/usr/bin/env python3
"""Figures of the browser build in headless Chromium on this machine, beside the desktop headless build.

  web-bench.py --gateway BIN --site DIR --game BIN [--runs N]

Prints, for a cold browser cache (a new profile each run) and then a warm one:
  transferred   bytes over the wire for the page, its script, the wasm and the packed resources
  first frame   navigation start to the end of the first frame drawn
  home          navigation start to the bot's arrival at the home screen
  level frame   the median and 95th percentile of a frame's own time while the bot plays level 1
and the desktop headless build's frame time in level 1 (the same software renderer, no browser).
Goals: home under 3 s cold, under 10 MB compressed, a level's frame under 4 ms.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import importlib.util  # noqa: E402

spec = importlib.util.spec_from_file_location("webtest", os.path.join(sys.path[0], "web-test.py"))
webtest = importlib.util.module_from_spec(spec)
spec.loader.exec_module(webtest)


def console_time(console, pattern, timeout):
    """The page time (ms since navigation start) of the first console line holding pattern."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for e in console.driver.get_log("browser"):
            console.entries.append(e)
        for e in console.entries:
            if pattern in e["message"]:
                return e["timestamp"]
        time.sleep(0.2)
    raise SystemExit("web-bench: no \"%s\" within %d s" % (pattern, timeout))


class Entries:
    def __init__(self, driver):
        self.driver = driver
        self.entries = []


def one_run(driver, url):
    driver.get(url + "/?autoplay=1&verbose=1")
    console = Entries(driver)
    origin = driver.execute_script("return performance.timeOrigin")
    home = console_time(console, "autoplay: home", 120) - origin
    level_start = console_time(console, "autoplay: level", 120) - origin
    won = console_time(console, "autoplay: won", 240) - origin
    t = driver.execute_script(
        "return {first: nuboTimings.firstFrame, frames: nuboTimings.frames,"
        " bytes: performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))"
        ".reduce(function (s, e) { return s + (e.transferSize || 0); }, 0)}")
    level = sorted(cost for at, cost in t["frames"] if level_start <= at <= won)
    return {
        "bytes": t["bytes"],
        "first": t["first"],
        "home": home,
        "median": statistics.median(level) if level else float("nan"),
        "p95": level[int(len(level) * 0.95)] if level else float("nan"),
        "frames": len(level),
    }


def desktop_frame_ms(game):
    """The desktop headless build's frame in level 1: the time of 1200 frames less that of 1."""
    def run(frames):
        data = tempfile.mkdtemp()
        start = time.perf_counter()
        subprocess.run([game, "--headless", "--level", "1", "--frames", str(frames), "--data-dir", data],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        shutil.rmtree(data, ignore_errors=True)
        return elapsed
    short = min(run(1) for _ in range(3))
    long = min(run(1201) for _ in range(3))
    return (long - short) / 1200 * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gateway", required=True)
    ap.add_argument("--site", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="nubo-web-bench-")
    gw = webtest.Gateway(a.gateway, a.site, work, a.game)
    try:
        rows = []
        for i in range(a.runs):
            profile = os.path.join(work, "profile-%d" % i)
            driver = webtest.chromium(profile)
            try:
                cold = one_run(driver, gw.url)
                warm = one_run(driver, gw.url)
            finally:
                driver.quit()
            rows.append((cold, warm))
        print("browser (headless Chromium, %d runs; median of runs)" % a.runs)
        for label, index in (("cold cache", 0), ("warm cache", 1)):
            runs = [r[index] for r in rows]
            med = lambda k: statistics.median(r[k] for r in runs)  # noqa: E731
            print("  %-10s transferred %6.2f MB  first frame %6.0f ms  home %6.0f ms  level frame median %5.2f ms"
                  " p95 %5.2f ms (%d frames)" % (label, med("bytes") / 1e6, med("first"), med("home"), med("median"),
                                                 med("p95"), int(med("frames"))))
        print("desktop headless: level frame %.2f ms" % desktop_frame_ms(a.game))
    finally:
        gw.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
