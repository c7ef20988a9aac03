#!/usr/bin/env python3
"""Checks that the library targets stay in their layers (docs/ARCHITECTURE.md).

    python3 tools/check-layers.py BUILD_DIR

Reads what CMake's file API reports about the configured build in BUILD_DIR (every target's sources,
headers included, its include folders and the targets it depends on) and fails when:
  - a library of the table below depends on a library of its own row or a row above it (so there is
    no cycle and no link upwards), or on a library the table does not know;
  - any target's source or header includes (with quotes) a header owned by a target that is neither
    the target itself nor one it depends on;
  - a library of the table other than engine_media includes SDL, curl or zlib headers;
  - a program that stands on no part of engine_media has SDL, curl or zlib on its link line;
  - one of the game's loadable modules (a CMake MODULE library: engine/modules/) links a library of
    the table, or includes a header of one other than the engine's interfaces it implements
    (engine_core, engine_media); or any other target includes a module's header.
The top CMakeLists.txt writes the file API's query at configure; CMake answers a query from the next
configure on, so when BUILD_DIR holds no answer yet this runs CMake there once more (the build folder
is regenerated as it was). Standard library only.
"""

import json
import os
import re
import subprocess
import sys

# Bottom to top. A library may depend only on libraries of rows below its own.
LAYERS = [
    ["engine_core", "nubo_gateway_names"],
    ["engine_media", "nubo_board_rules", "nubo_store"],
    ["nubo_board", "nubo_host"],
    ["nubo_online"],
    ["nubo_ui"],
    ["nubo_play", "nubo_shell"],
    ["nubo_app"],
]
MEDIA = "engine_media"
# Angle includes of the media stack, and the libraries that give them on a link line.
MEDIA_HEADER = re.compile(r"^\s*#\s*include\s*<(SDL[^>]*|curl/[^>]*|zlib\.h)>")
MEDIA_LIBRARY = re.compile(r"(^|[/\s-])(lib)?(SDL2[^/\s]*|curl[^/\s]*|z)\.(so|a)(\.[0-9.]+)?$|^-l(SDL2\S*|curl|z)$")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

ROW = {name: row for row, names in enumerate(LAYERS) for name in names}
# What a module of the game (loaded at run time, never linked) is built against: the engine's interfaces.
MODULE_INTERFACES = {"engine_core", MEDIA}


def load_codemodel(build_dir):
    api = os.path.join(build_dir, ".cmake", "api", "v1")
    reply = os.path.join(api, "reply")
    if not os.path.isdir(reply):
        if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
            sys.exit(f"check-layers: {build_dir} is not a configured build folder")
        os.makedirs(os.path.join(api, "query"), exist_ok=True)
        open(os.path.join(api, "query", "codemodel-v2"), "a").close()
        cmake = os.environ.get("CMAKE_COMMAND", "cmake")
        subprocess.run([cmake, build_dir], check=True, stdout=subprocess.DEVNULL)
    if not os.path.isdir(reply):
        sys.exit(f"check-layers: no file API reply in {reply}")
    indexes = sorted(f for f in os.listdir(reply) if f.startswith("index-") and f.endswith(".json"))
    if not indexes:
        sys.exit(f"check-layers: no file API index in {reply}")
    with open(os.path.join(reply, indexes[-1])) as f:
        index = json.load(f)
    model_file = None
    for response in index.get("reply", {}).values():
        if isinstance(response, dict) and response.get("kind") == "codemodel":
            model_file = response["jsonFile"]
    if model_file is None:
        sys.exit("check-layers: the file API reply holds no codemodel")
    with open(os.path.join(reply, model_file)) as f:
        model = json.load(f)
    source_dir = model["paths"]["source"]
    config = model["configurations"][0]
    targets = {}
    for entry in config["targets"]:
        with open(os.path.join(reply, entry["jsonFile"])) as f:
            targets[entry["id"]] = json.load(f)
    return source_dir, targets


def absolute(source_dir, path):
    return os.path.normpath(path if os.path.isabs(path) else os.path.join(source_dir, path))


class Build:
    def __init__(self, source_dir, targets):
        self.source_dir = source_dir
        self.by_id = targets
        self.names = {t["id"]: t["name"] for t in targets.values()}
        self.owners = {}  # file -> names of the targets that list it
        self.sources = {}  # target name -> its files
        self.includes = {}  # target name -> its include folders
        self.deps = {}  # target name -> names of the targets it depends on
        for t in targets.values():
            name = t["name"]
            files = [absolute(source_dir, s["path"]) for s in t.get("sources", []) if not s.get("isGenerated")]
            self.sources[name] = files
            for path in files:
                self.owners.setdefault(path, set()).add(name)
            folders = []
            for group in t.get("compileGroups", []):
                for inc in group.get("includes", []):
                    folders.append(absolute(source_dir, inc["path"]))
            self.includes[name] = folders
            self.deps[name] = {self.names[d["id"]] for d in t.get("dependencies", []) if d["id"] in self.names}
        self.types = {t["name"]: t["type"] for t in targets.values()}

    def closure(self, name):
        seen, todo = set(), [name]
        while todo:
            for dep in self.deps.get(todo.pop(), ()):
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen

    def is_module(self, name):
        return self.types.get(name) == "MODULE_LIBRARY"

    def is_library(self, name):
        return self.types.get(name) in ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")

    def resolve(self, including_file, name, target):
        for folder in [os.path.dirname(including_file)] + self.includes[target]:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def link_fragments(self, target_id):
        link = self.by_id[target_id].get("link", {})
        return [frag["fragment"] for frag in link.get("commandFragments", [])]


def relative(build, path):
    return os.path.relpath(path, build.source_dir)


def check_links(build, problems):
    for name in sorted(ROW):
        if name not in build.deps:
            problems.append(f"{name}: the layer table names it but the build has no such target")
            continue
        for dep in sorted(build.deps[name]):
            if not build.is_library(dep):
                continue
            if dep not in ROW:
                problems.append(f"{name} depends on {dep}, which has no row in the layer table")
            elif ROW[dep] >= ROW[name]:
                problems.append(f"{name} (row {ROW[name]}) depends on {dep} (row {ROW[dep]}): links go down only")


def check_modules(build, problems):
    for name in sorted(n for n in build.deps if build.is_module(n)):
        for dep in sorted(build.deps[name]):
            if dep in ROW:
                problems.append(f"{name} is a loadable module but links {dep}: a module links no engine or game code")


def check_includes(build, problems):
    for name, files in sorted(build.sources.items()):
        allowed = {d for d in build.closure(name) if not build.is_module(d)} | {name}
        if build.is_module(name):
            allowed |= MODULE_INTERFACES
        for path in files:
            if not path.startswith(build.source_dir + os.sep) or not os.path.isfile(path):
                continue
            with open(path, errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                if name in ROW and name != MEDIA and MEDIA_HEADER.match(line):
                    problems.append(f"{relative(build, path)}:{number}: {name} includes the media stack: {line.strip()}")
                match = QUOTED_INCLUDE.match(line)
                if not match:
                    continue
                header = build.resolve(path, match.group(1), name)
                owners = build.owners.get(header) if header else None
                if owners and not owners & allowed:
                    problems.append(f"{relative(build, path)}:{number}: {name} includes {match.group(1)} of "
                                    f"{', '.join(sorted(owners))}, which it does not depend on")


# The start-up bench's floor is SDL alone on purpose: the least a program does to show a frame.
SDL_FLOOR_PROGRAMS = {"first_frame_floor"}


def check_media_free_programs(build, problems):
    checked = []
    for target_id, t in sorted(build.by_id.items(), key=lambda item: item[1]["name"]):
        name = t["name"]
        if t["type"] != "EXECUTABLE" or MEDIA in build.closure(name) or name in SDL_FLOOR_PROGRAMS:
            continue
        checked.append(name)
        for frag in build.link_fragments(target_id):
            for word in frag.split():
                if MEDIA_LIBRARY.search(word):
                    problems.append(f"{name} stands on no media but links {word}")
    return checked


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = Build(*load_codemodel(os.path.abspath(sys.argv[1])))
    problems = []
    check_links(build, problems)
    check_modules(build, problems)
    check_includes(build, problems)
    media_free = check_media_free_programs(build, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)")
        return 1
    print(f"check-layers: {len(build.sources)} targets in their layers; without SDL, curl or zlib: "
          f"{', '.join(media_free) or 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
