#!/usr/bin/env python3
"""Reads level-check's CSV and writes the summary (markdown) and the difficulty chart (PNG).

    report.py CSV [--md FILE] [--png FILE] [--reference PACE] [--check]

Per level: which paces win every deal, the slowest pace that still wins every deal, and at the
reference pace the share of the clock used, the fewest stars over the deals and the mean reshuffles.
--check exits 1 when a level is lost at every pace or is a wall (its slowest winning pace more than
WALL seconds below the level before it).
"""

import argparse
import collections
import csv
import sys

WALL = 1.0


def load(path):
    games = collections.defaultdict(list)
    with open(path, newline="") as fh:
        for row in csv.DictReader(fh):
            games[int(row["level"])].append(row)
    return games


def world_of(level):
    return level // 8 + (1 if level % 8 else 0)


def summarise(games, reference):
    levels = []
    for level in sorted(games):
        rows = games[level]
        paces = sorted({float(r["pace"]) for r in rows})
        wins = {p: all(r["won"] == "1" for r in rows if float(r["pace"]) == p) for p in paces}
        winning = [p for p in paces if wins[p]]
        ref = min(paces, key=lambda p: abs(p - reference))
        at_ref = [r for r in rows if float(r["pace"]) == ref]
        used = [float(r["time_used"]) / float(r["time_limit"]) for r in at_ref]
        levels.append({
            "level": level,
            "world": world_of(level),
            "tiles": int(rows[0]["tiles"]),
            "clock": int(rows[0]["time_limit"]),
            "wins": wins,
            "slowest": max(winning) if winning else 0.0,
            "ref": ref,
            "used": max(used),
            "stars": min(int(r["stars"]) for r in at_ref),
            "reshuffles": sum(int(r["reshuffles"]) for r in at_ref) / len(at_ref),
        })
    return levels


def problems(levels):
    found = []
    for i, s in enumerate(levels):
        if s["slowest"] == 0.0:
            found.append("level %d: no pace wins every deal" % s["level"])
        elif i > 0 and levels[i - 1]["level"] == s["level"] - 1 and levels[i - 1]["slowest"] - s["slowest"] > WALL:
            found.append("level %d: a wall (slowest winning pace %.1f s after %.1f s)"
                         % (s["level"], s["slowest"], levels[i - 1]["slowest"]))
    return found


def markdown(levels, png):
    paces = sorted(levels[0]["wins"])
    out = ["# Levels: fairness and difficulty", "",
           "Made by `tools/level-check/run.sh` (do not edit by hand). A bot plays every level on the game's own",
           "play scene, headless, for several fixed deals, removing a pair every P seconds of game time (it waits",
           "while tiles move; a pair it can only take with a face-down tile costs it twice as long), with no items.",
           "A level is won at a pace when every deal is won. *Slowest pace* is the largest P that still wins: the",
           "lower it is, the harder the level.", ""]
    if png:
        out += ["![Slowest winning pace by level](%s)" % png, ""]
    bad = problems(levels)
    out += ["Unfair levels: " + ("none." if not bad else "; ".join(bad)), ""]
    out += ["## By world", "", "| World | Levels | Tiles | Clock (s) | Slowest pace (s), min-mean | Stars at %.1f s (min) |"
            % levels[0]["ref"], "|---|---|---|---|---|---|"]
    worlds = collections.OrderedDict()
    for s in levels:
        worlds.setdefault(s["world"], []).append(s)
    for w, ss in worlds.items():
        out.append("| %d | %d-%d | %d-%d | %d-%d | %.2f-%.2f | %d |" % (
            w, ss[0]["level"], ss[-1]["level"], min(s["tiles"] for s in ss), max(s["tiles"] for s in ss),
            min(s["clock"] for s in ss), max(s["clock"] for s in ss), min(s["slowest"] for s in ss),
            sum(s["slowest"] for s in ss) / len(ss), min(s["stars"] for s in ss)))
    out += ["", "## Every level", "",
            "Won: one mark per pace (%s s), `#` won every deal, `.` lost one. Clock used, stars and reshuffles at "
            "the reference pace of %.1f s." % (", ".join("%g" % p for p in paces), levels[0]["ref"]), "",
            "| Level | Tiles | Clock | Won | Slowest pace | Clock used | Stars | Reshuffles |",
            "|---|---|---|---|---|---|---|---|"]
    for s in levels:
        marks = "".join("#" if s["wins"][p] else "." for p in paces)
        out.append("| %d | %d | %d s | `%s` | %.1f s | %.0f %% | %d | %.1f |" % (
            s["level"], s["tiles"], s["clock"], marks, s["slowest"], 100 * s["used"], s["stars"], s["reshuffles"]))
    return "\n".join(out) + "\n"


def chart(levels, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    xs = [s["level"] for s in levels]
    fig, ax = plt.subplots(figsize=(11, 4.2), dpi=100)
    ax.plot(xs, [s["slowest"] for s in levels], color="#2a6fb0", lw=1.4, marker=".", label="slowest winning pace")
    worlds = collections.OrderedDict()
    for s in levels:
        worlds.setdefault(s["world"], []).append(s)
    for w, ss in worlds.items():
        mean = sum(s["slowest"] for s in ss) / len(ss)
        ax.hlines(mean, ss[0]["level"] - 0.4, ss[-1]["level"] + 0.4, color="#d2691e", lw=2.5,
                  label="world mean" if w == next(iter(worlds)) else None)
        ax.axvline(ss[0]["level"] - 0.5, color="#dddddd", lw=0.6, zorder=0)
    ax.set_xlabel("level")
    ax.set_ylabel("seconds per pair (lower is harder)")
    ax.set_title("Slowest pace that wins every deal")
    ax.set_xlim(min(xs) - 1, max(xs) + 1)
    ax.set_ylim(0, max(s["slowest"] for s in levels) + 1)
    ax.legend(loc="upper right")
    fig.tight_layout()
    fig.savefig(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("csv")
    parser.add_argument("--md")
    parser.add_argument("--png")
    parser.add_argument("--png-link", help="how the markdown names the chart (default: --png)")
    parser.add_argument("--reference", type=float, default=3.0)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    levels = summarise(load(args.csv), args.reference)
    if args.png:
        chart(levels, args.png)
    if args.md:
        with open(args.md, "w") as fh:
            fh.write(markdown(levels, args.png_link or args.png))
    bad = problems(levels)
    for line in bad:
        print(line)
    print("%d levels, %d unfair" % (len(levels), len(bad)))
    return 1 if args.check and bad else 0


if __name__ == "__main__":
    sys.exit(main())
