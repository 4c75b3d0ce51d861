#!/usr/bin/env python3
"""The include/link check of `make test`.

Reads the target graph CMake writes (BUILD/target_graph.tsv) and the include lines of every
file of every program target, and fails when
  - a file includes a header of a library its target does not link,
  - a target links a library none of its files include (the links say exactly what is used),
  - an include or a link runs back up (or sideways) against the layer order below,
  - a file under src/ belongs to no target,
  - the core or the interfaces include an operating-system header (the system's side of
    the core lives in posix/, and its few own calls in core/posix/ and core/win32/, so the
    core builds for another system as it is).
Usage: scripts/check_includes.py BUILD_DIR
"""
import os
import re
import sys

# From the bottom; a target may use targets of lower layers only.
LAYERS = [
    ["tessal_platform", "tessal_resources"],
    ["tessal_core"],
    # The POSIX side of the interfaces the core is written against.
    ["tessal_posix"],
    ["tessal_media"],
    ["tessal_x11", "tessal_wayland", "tessal_win32"],
    ["tessal_ui"],
    ["tessal_app_saver", "tessal_app_settings", "tessal_app_preview"],
    ["tessal_displaymode", "tessal", "Tessal"],
    ["tessal-mode"],
]
RANK = {t: i for i, layer in enumerate(LAYERS) for t in layer}

# Outside libraries: the link name and the system headers that stand for it. A Qt module
# covers the modules below it (Widgets brings Gui and Core).
QT = ["Qt6::Core", "Qt6::Gui", "Qt6::Widgets"]
EXTERNAL = [
    ("Qt6::Widgets", re.compile(r"^QtWidgets/")),
    ("Qt6::Gui", re.compile(r"^QtGui/")),
    ("Qt6::Core", re.compile(r"^(QtCore/|Qt$)")),
    ("PkgConfig::XCB", re.compile(r"^xcb/xcb\.h$")),
    ("PkgConfig::XCB_SHM", re.compile(r"^xcb/shm\.h$")),
    ("PkgConfig::XCB_RANDR", re.compile(r"^xcb/randr\.h$")),
    ("PkgConfig::XCB_XINERAMA", re.compile(r"^xcb/xinerama\.h$")),
    ("PkgConfig::SDL2", re.compile(r"^SDL\.h$")),
    ("PkgConfig::SDL2MIXER", re.compile(r"^SDL_mixer\.h$")),
    ("PkgConfig::MPG123", re.compile(r"^mpg123\.h$")),
    ("PkgConfig::CDIO", re.compile(r"^cdio/")),
    ("GIF::GIF", re.compile(r"^gif_lib\.h$")),
    ("PkgConfig::WAYLAND_CLIENT", re.compile(r"^wayland-client\.h$")),
    ("PkgConfig::XKBCOMMON", re.compile(r"^xkbcommon/")),
    # The protocol code wayland-scanner writes at build time (src/wayland/CMakeLists.txt).
    ("tessal_wayland_protocols", re.compile(r"^[a-z-]+-v1-client\.h$|^(viewporter|xdg-shell)-client\.h$")),
]
# Operating-system headers, and the targets that stay free of them.
OS_HEADER = re.compile(r"^(unistd|fcntl|dirent|pwd|grp|signal|iconv|pthread|sched|dlfcn|"
                       r"windows|windef|winbase)\.h$|^(sys|linux)/")
OS_FREE = {"tessal_platform", "tessal_core"}
# Core files that still call the system themselves, until they too move behind an
# interface (take a file off once it no longer does).
OS_PENDING = {
    "src/core/settings_file.cpp",  # FileExists
}
# The core's few system calls, one file for each system, chosen by CMake.
OS_SIDE = ("src/core/posix/", "src/core/win32/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def covers(links, need):
    if need in QT:
        return any(l in QT and QT.index(l) >= QT.index(need) for l in links)
    return need in links


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    include_dirs = [src, os.path.join(root, "resources")]
    targets = {}
    elsewhere = []  # what only the other system's build holds (POSIX or Windows)

    def away(p):
        return any(p == e or p.startswith(e + os.sep) for e in elsewhere)

    with open(os.path.join(build, "target_graph.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#elsewhere\t"):
                elsewhere = [os.path.join(src, e) for e in line.rstrip("\n").split("\t")[1].split(",") if e]
                continue
            name, kind, folder, sources, links = line.rstrip("\n").split("\t")
            files = []
            for s in filter(None, sources.split(";")):
                s = os.path.normpath(os.path.join(folder, s))
                if s.endswith((".cpp", ".h")):
                    files.append(s)
            if kind != "EXECUTABLE":  # a library holds every header of its folder
                files += [os.path.join(folder, n) for n in sorted(os.listdir(folder))
                          if n.endswith(".h") and os.path.join(folder, n) not in files
                          and not away(os.path.join(folder, n))]
            targets[name] = dict(kind=kind, folder=folder, files=files,
                                 links=[l for l in links.split(";") if l])

    errors = []
    owner = {}  # file -> target
    for name, t in targets.items():
        if name not in RANK:
            errors.append(f"{name}: not in the layer order of scripts/check_includes.py")
        for f in t["files"]:
            owner[f] = name
    for dirpath, _, names in os.walk(src):
        for n in names:
            p = os.path.join(dirpath, n)
            if n.endswith((".cpp", ".h")) and p not in owner and not away(p):
                errors.append(f"{os.path.relpath(p, root)}: belongs to no target")

    def rel(p):
        return os.path.relpath(p, root)

    for name, t in targets.items():
        used = set()
        for f in t["files"]:
            with open(f, encoding="utf-8") as fh:
                text = fh.read()
            for m in INCLUDE.finditer(text):
                quote, header = m.groups()
                found = None
                if quote == '"':
                    for d in [os.path.dirname(f)] + include_dirs:
                        c = os.path.normpath(os.path.join(d, header))
                        if os.path.isfile(c):
                            found = c
                            break
                if found:
                    dep = owner.get(found)
                    if dep is None:
                        errors.append(f"{rel(f)}: includes {header}, which no target holds")
                        continue
                    if dep == name:
                        continue
                    used.add(dep)
                    if RANK.get(dep, -1) >= RANK.get(name, -1):
                        errors.append(f"{rel(f)}: includes {header} of {dep}, which runs back up "
                                      f"from {name}")
                    elif dep not in t["links"]:
                        errors.append(f"{rel(f)}: includes {header} of {dep}, which {name} "
                                      f"does not link")
                    continue
                if OS_HEADER.search(header) and name in OS_FREE:
                    if rel(f) not in OS_PENDING and not rel(f).startswith(OS_SIDE):
                        errors.append(f"{rel(f)}: includes <{header}>, an operating-system header, "
                                      f"in {name}: put the call behind an interface of platform/")
                    continue
                for lib, pattern in EXTERNAL:
                    if pattern.search(header):
                        used.add(lib)
                        if not covers(t["links"], lib):
                            errors.append(f"{rel(f)}: includes <{header}> of {lib}, which {name} "
                                          f"does not link")
                        break
        for l in t["links"]:
            if l in targets:
                if RANK.get(l, -1) >= RANK.get(name, -1):
                    errors.append(f"{name}: links {l}, which runs back up")
                if l not in used:
                    errors.append(f"{name}: links {l} but includes none of its headers")
            elif any(l == lib for lib, _ in EXTERNAL) and l not in used:
                errors.append(f"{name}: links {l} but includes none of its headers")

    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"include check: {len(errors)} problem(s)", file=sys.stderr)
        return 1
    print(f"include check: {sum(len(t['files']) for t in targets.values())} files of "
          f"{len(targets)} targets, every include linked and running down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
