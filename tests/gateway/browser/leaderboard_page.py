#!/usr/bin/env python3
"""The public leaderboard page in a real headless Chromium.

Starts nubo-gateway on a fresh SQLite file, pushes scores (one under a name that is markup), then
loads the pages in Chromium through chromedriver and checks: the rows in order, the markup name shown
as text with no element made from it and no dialog, the page's own style applied (so the
Content-Security-Policy lets its style sheet through), the headers. Keeps a screenshot.

usage: leaderboard_page.py GATEWAY_BINARY CONTENT_DIR ARTIFACT_DIR
"""
import json
import os
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

MARKUP_NAME = "<img src=x onerror=alert(1)>"


class Gateway:
    def __init__(self, binary, content, folder):
        self.log = open(os.path.join(folder, "gateway.log"), "wb")
        self.process = subprocess.Popen(
            [binary, "--db", "sqlite:" + os.path.join(folder, "gateway.sqlite"), "--content", content,
             "--listen", "127.0.0.1:0", "--rate-limit", "0", "--threads", "2"],
            stdout=subprocess.PIPE, stderr=self.log)
        line = self.process.stdout.readline().decode()
        if not line.startswith("listening on http://127.0.0.1:"):
            raise SystemExit("the gateway did not start: " + line)
        self.base = line.split(" ", 2)[2].strip()

    def get(self, target):
        with urllib.request.urlopen(self.base + target, timeout=30) as reply:
            return reply.status, dict(reply.headers), reply.read().decode()

    def api(self, **params):
        return json.loads(self.get("/api/gateway.php?" + urllib.parse.urlencode(params))[2])

    def player(self, name, normal, endless):
        """A named account with a best in each list."""
        made = self.api(api="SUser.synch", user_random="", username=name, password="pw-" + str(normal),
                        gameID="NuboNewNormal")
        assert made.get("status") == 1, (name, made)
        for game, score in (("NuboNewNormal", normal), ("NuboNewEndless", endless)):
            pushed = self.api(api="SHighScore.set", gameID=game, username=name, time="1366338649",
                              score=str(score), user_token=made["user_token"])
            assert pushed.get("status") == 1, (name, pushed)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--window-size=1000,900", "--hide-scrollbars",
                 "--no-first-run", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox does not run as root
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def rows(driver, section):
    table = driver.find_elements(By.CSS_SELECTOR, "section")[section]
    return [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
            for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]


def check(condition, what):
    if not condition:
        raise SystemExit("FAILED: " + what)
    print("ok:", what)


def main():
    binary, content, artifacts = sys.argv[1:4]
    os.makedirs(artifacts, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        gateway = Gateway(binary, content, folder)
        driver = None
        try:
            players = [("Ada", 900, 40), (MARKUP_NAME, 750, 60), ("Bo & \"Cy\"", 600, 50), ("Dee", 300, 70)]
            for name, normal, endless in players:
                gateway.player(name, normal, endless)

            status, headers, body = gateway.get("/leaderboard/normal")
            check(status == 200 and headers["Content-Type"].startswith("text/html"), "the page is HTML")
            check("script-src" not in headers["Content-Security-Policy"] and
                  "default-src 'none'" in headers["Content-Security-Policy"], "the policy allows no script")
            check("max-age" in headers["Cache-Control"], "the page may be cached a little")
            check(MARKUP_NAME not in body and "&lt;img src=x onerror=alert(1)&gt;" in body, "the name is escaped")

            driver = browser()
            driver.get(gateway.base + "/leaderboard/normal")
            shown = rows(driver, 0)
            check(shown == [["1", "Ada", "900"], ["2", MARKUP_NAME, "750"], ["3", "Bo & \"Cy\"", "600"],
                            ["4", "Dee", "300"]], "the normal list in order, names as text: %r" % shown)
            check(driver.find_elements(By.TAG_NAME, "img") == [], "no element was made from a name")
            try:
                driver.switch_to.alert
                check(False, "no dialog opened")
            except NoAlertPresentException:
                check(True, "no dialog opened")
            cell = driver.find_elements(By.CSS_SELECTOR, "td.name")[0]
            check(cell.value_of_css_property("background-color") == "rgba(74, 116, 179, 1)",
                  "the page's style sheet applies (the policy let it through)")

            driver.get(gateway.base + "/")
            check([r[1] for r in rows(driver, 1)] == ["Dee", MARKUP_NAME, "Bo & \"Cy\"", "Ada"],
                  "the endless list beside it, in its own order")
            shot = os.path.join(artifacts, "leaderboard.png")
            driver.save_screenshot(shot)
            with open(shot, "rb") as f:
                check(f.read(8) == b"\x89PNG\r\n\x1a\n", "screenshot kept in " + shot)
        finally:
            if driver:
                driver.quit()
            gateway.stop()


if __name__ == "__main__":
    main()
