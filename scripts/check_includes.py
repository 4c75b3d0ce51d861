#!/usr/bin/env python3
"""The include/link check of `make test`.

Reads the target graph CMake writes (BUILD/target_graph.tsv) and the include lines of every
file of every program target, and fails when
  - a file includes a header of a library its target does not link,
  - a target links a library none of its files include (the links say exactly what is used),
  - an include or a link runs back up (or sideways) against the layer order below,
  - a file under src/ belongs to no target, or a core file sits loose beside the
    core's sub-folders,
  - the library table of docs/ARCHITECTURE.md says otherwise than the links: each row names
    its library in backticks, and its "may use" column lists the program's libraries the
    target links (folder names: `core`, `app/saver`, before the first ';') and the outside
    libraries (after it). A row of a target this build does not make (another operating
    system's) is left alone; a target without a row is an error,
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
# How the architecture table names an outside library the targets link.
OUTSIDE_NAMES = {
    "GIF::GIF": "giflib",
    "PkgConfig::SDL2": "SDL2",
    "PkgConfig::SDL2MIXER": "SDL2_mixer",
    "PkgConfig::MPG123": "mpg123",
    "PkgConfig::CDIO": "libcdio",
    "PkgConfig::XCB": "xcb",
    "PkgConfig::XCB_SHM": "xcb-shm",
    "PkgConfig::XCB_RANDR": "xcb-randr",
    "PkgConfig::XCB_XINERAMA": "xcb-xinerama",
    "PkgConfig::WAYLAND_CLIENT": "libwayland-client",
    "PkgConfig::XKBCOMMON": "xkbcommon",
}
# Operating-system headers, and the targets that stay free of them.
OS_HEADER = re.compile(r"^(unistd|fcntl|dirent|pwd|grp|signal|iconv|pthread|sched|dlfcn|"
                       r"windows|windef|winbase)\.h$|^(sys|linux)/")
OS_FREE = {"tessal_platform", "tessal_core"}
# Core files that still call the system themselves, until they too move behind an
# interface (take a file off once it no longer does).
OS_PENDING = set()
# The core's few system calls, one file for each system, chosen by CMake.
OS_SIDE = ("src/core/posix/", "src/core/win32/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def covers(links, need):
    if need in QT:
        return any(l in QT and QT.index(l) >= QT.index(need) for l in links)
    return need in links


def table_rows(path):
    """The rows of the library table: (line number, [cells])."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|"):
                inside = False
            elif [c.lower() for c in cells] == ["folder", "library", "holds", "may use"]:
                inside = True
            elif inside and not set(line.strip()) <= set("|-: "):
                rows.append((number, cells))
    return rows


def mentions(cell, lib):
    if lib.startswith("Qt6::"):
        return re.search(r"\bQt [A-Za-z/]*\b" + lib[5:] + r"\b", cell) is not None
    name = OUTSIDE_NAMES.get(lib, lib)
    return re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", cell) is not None


def check_table(path, targets):
    errors = []
    if not os.path.isfile(path):
        return [f"{path}: missing"]
    documented = set()
    where = os.path.relpath(path, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for number, cells in table_rows(path):
        if len(cells) != 4:
            errors.append(f"{where}:{number}: a row of the library table has {len(cells)} cells, not 4")
            continue
        names = re.findall(r"`([^`]+)`", cells[1])
        documented.update(names)
        if not names or names[0] not in targets:
            continue
        name, may_use = names[0], cells[3]
        if may_use == "all of the above":
            continue
        ours, _, outside = may_use.partition(";")
        listed = {"tessal_" + w.strip().replace("/", "_") for w in ours.split(",")
                  if re.fullmatch(r"[a-z0-9_/]+", w.strip())}
        if not listed:  # no library of ours: the whole column is outside ones
            outside = may_use
        linked = {l for l in targets[name]["links"] if l in targets}
        linked.discard("tessal_wayland_protocols")  # generated, part of the wayland row
        for l in sorted(linked - listed):
            errors.append(f"{where}:{number}: {name} links {l}, which its row does not list")
        for l in sorted(listed - linked):
            errors.append(f"{where}:{number}: the row of {name} lists {l}, which it does not link")
        for l in targets[name]["links"]:
            if (l.startswith("Qt6::") or l in OUTSIDE_NAMES) and not mentions(outside, l):
                errors.append(f"{where}:{number}: {name} links {l}, which its row does not name "
                              f"({OUTSIDE_NAMES.get(l, l.replace('Qt6::', 'Qt '))})")
    for name in targets:
        if name not in documented:
            errors.append(f"{where}: {name} has no row in the library table")
    return errors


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

    errors += check_table(os.path.join(root, "docs", "ARCHITECTURE.md"), targets)

    # The core keeps one sub-folder per concept (src/core/CMakeLists.txt lists them).
    for f, name in sorted(owner.items()):
        if name == "tessal_core" and os.path.dirname(rel(f)) == os.path.join("src", "core"):
            errors.append(f"{rel(f)}: loose in src/core/: put it in the sub-folder of its "
                          f"concept (src/core/CMakeLists.txt)")

    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"include check: {len(errors)} problem(s)", file=sys.stderr)
        return 1
    print(f"include check: {sum(len(t['files']) for t in targets.values())} files of "
          f"{len(targets)} targets, every include linked and running down, as the architecture "
          f"table says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
