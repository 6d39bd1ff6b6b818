#!/usr/bin/env python3
"""Reports includes that run against the library floors or a library's room order.

Every quoted #include of a source under src/ is resolved the way the build
resolves it (the including file's folder first, then src/) and checked twice:

  floors  the included file's library must sit on a lower floor than the
          including file's, or be the same library, or be one of the pairs
          the floor table allows (commands may include app, panels app and
          commands, sgui the tool state's key state and grid, the plug-in
          the interface header).
  rooms   inside one library, a file in a room must not include a file in a
          room that comes later in the library's room order (the top of a
          library is one room, named "", and rooms may come after it as well
          as before it); where the order names every folder of the library,
          an include from or into a folder it leaves out is reported too.

Exit status 1 when anything is reported that is not in EXCEPTIONS.

  scripts/include_floors.py                 # the tree as it is
  scripts/include_floors.py --moves m.tsv   # as if the moves in m.tsv were made
  scripts/include_floors.py --graph         # per-room include counts, for choosing rooms

A moves file has one "old<TAB>new" path pair a line, relative to the checkout;
the graph is rewritten as if every file had been moved, so a room split can be
checked before a single git mv.
"""

import argparse
import os
import re
import sys
from collections import Counter, defaultdict

# Folder prefix → (library, floor). The longest matching prefix wins. Floors
# follow the build's link order; the three application libraries keep their
# written order as 8.0 < 8.1 < 8.2.
FOLDERS = [
    ("src/platform/core", "kv_platform_core", 0),
    ("src/platform/gui", "kv_platform_gui", 0),
    ("src/base", "kv_base", 1),
    ("src/codec", "kv_image_codec", 2),
    ("src/raster", "kv_raster", 2),
    ("src/picture", "kv_picture", 3),
    ("src/brush", "kv_brush", 4),
    ("src/formats", "kv_formats", 5),
    ("src/tools", "kv_tools_core", 5),
    ("src/sgui", "kv_sgui", 5),
    ("src/view", "kv_view", 6),
    ("src/canvas", "kv_canvas", 7),
    ("src/canvas/transform", "kv_transform", 7),
    ("src/app", "kv_app", 8.0),
    ("src/commands", "kv_commands", 8.1),
    ("src/panels", "kv_panels", 8.2),
    ("src/script", "kv_script", 9),
    ("src/plugin_host", "kv_plugin_host", 9),
    ("src/entry", "kv_app_entry", 10),
    ("src/editions", "kv_edition", 10),
    ("src/plugin", "kv_plus_qt", None),  # apart: see ALLOWED
]

# Includes across libraries that the map allows although the floors alone would
# not: (including library, included library or exact file).
ALLOWED = {
    ("kv_platform_gui", "kv_platform_core"),
    ("kv_sgui", "src/tools/key_state.h"),
    ("kv_sgui", "src/tools/grid.h"),
    ("kv_app_entry", "kv_edition"),
    ("kv_plus_qt", "kv_platform_core"),
    ("kv_plus_qt", "kv_platform_gui"),
    ("kv_plus_qt", "src/plugin_host/plugin_interface.h"),
}

# Room order per library folder: a room may include its own and earlier rooms.
# "" is the library's top. Folders of a library that are not listed are not
# ordered, except where the list starts with "ports": there they rank with the
# top, after ports/ (sgui's widgets/ ...). A library in COMPLETE has no such
# folder: its list names them all.
ROOMS = {
    "src/raster": ["", "blend", "tiles", "bitmap", "surface"],
    # The top is the knot of Pic and its layers (the files that include one
    # another through their sources) with the few files the knot includes;
    # what only stands on it comes after it.
    "src/picture": ["ports", "vector", "undo", "",
                    "compose", "tree", "edits", "selection", "vector_edits"],
    "src/brush": ["", "ports", "tips", "record", "kernels", "types", "engine", "fill"],
    "src/base": ["", "ids", "text", "math", "files", "settings", "dib"],
    # The application object at the top builds every part: it may include any
    # room, and every room may include it ("*": the top is not ordered).
    "src/app": ["*", "ports", "services", "views", "keys", "documents", "windows"],
    # The canvas view routes input to the tools and the tools drive the view.
    "src/canvas": ["*", "tools"],
    # Libraries whose only ordered room is ports/: their other subfolders rank
    # with the top, which includes them and which they include.
    "src/tools": ["ports", ""],
    "src/sgui": ["ports", ""],
    "src/commands": ["ports", ""],
}

# Libraries whose room list names every folder they have: an include from or
# into a folder the list leaves out is reported, so that a new folder takes
# its place in the order before anything includes it.
COMPLETE = {"src/raster", "src/picture", "src/brush", "src/base", "src/app"}

# Includes known to run against the floors or the rooms, each with its reason:
# (including file, included file) → why.
EXCEPTIONS = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".h", ".cpp", ".inc", ".c", ".def")


def library_of(path):
    best = None
    for prefix, lib, floor in FOLDERS:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, lib, floor)
    return best


def folder_of(path):
    """The library a file's top folder under src/ stands for: the house read
    as folders, where src/canvas/transform/x.cpp counts as canvas."""
    parts = path.split("/")
    top = "/".join(parts[:3]) if parts[1] == "platform" and len(parts) > 3 else "/".join(parts[:2])
    for prefix, lib, floor in FOLDERS:
        if prefix == top:
            return prefix, lib, floor
    return None


def room_of(path):
    for folder, rooms in ROOMS.items():
        if path.startswith(folder + "/"):
            rest = path[len(folder) + 1:]
            room = rest.split("/")[0] if "/" in rest else ""
            if room == "" and "*" in rooms:
                return folder, "", None
            if room in rooms:
                return folder, room, rooms.index(room)
            # Where ports/ comes first, it includes nothing of the rest: the
            # library's other folders rank with its top (after every listed
            # room where the top is not listed), so they may include each
            # other and the top, and ports/ may include none of them.
            if rooms[0] == "ports":
                return folder, room, rooms.index("") if "" in rooms else len(rooms)
            return folder, room, None
    return None


def read_graph(root, moves):
    """(file, line, included) for every quoted include under src/, with the
    paths rewritten by the moves."""
    files = []
    for d, _, names in os.walk(os.path.join(root, "src")):
        for n in names:
            if n.endswith(SOURCE):
                files.append(os.path.relpath(os.path.join(d, n), root))
    present = {moves.get(f, f) for f in files}
    edges = []
    for f in sorted(files):
        new_f = moves.get(f, f)
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = None
                # Resolved against the old tree (the file's text is the old
                # one), then carried over to its new place.
                for base in (os.path.dirname(f), "src"):
                    cand = os.path.normpath(os.path.join(base, m.group(1)))
                    if os.path.exists(os.path.join(root, cand)):
                        target = moves.get(cand, cand)
                        break
                if target is None:
                    # Already written for the new tree (a --moves run over a
                    # half-moved tree).
                    for base in (os.path.dirname(new_f), "src"):
                        cand = os.path.normpath(os.path.join(base, m.group(1)))
                        if cand in present:
                            target = cand
                            break
                if target is not None and target.startswith("src/"):
                    edges.append((new_f, number, target))
    return edges


def across(kind, a, b, f, number, target, found):
    """Whether the include leaves its library; reports it when it goes up."""
    if a is None or b is None or a[1] == b[1]:
        return False
    _, lib_a, floor_a = a
    _, lib_b, floor_b = b
    ok = (lib_a, lib_b) in ALLOWED or (lib_a, target) in ALLOWED
    if not ok and floor_a is not None and floor_b is not None:
        ok = floor_b < floor_a
    if not ok:
        found.append((kind, f, number, target, f"{a[0]} = {lib_a} ({floor_a}) includes {b[0]} = {lib_b} ({floor_b})"))
    return True


def room_name(room):
    return f"room '{room}'" if room else "the top"


def check(edges):
    found = []
    for f, number, target in edges:
        # Read as folders (the top folder under src/ names the library) and
        # as libraries (the build's split): after the moves the two agree.
        across("folder", folder_of(f), folder_of(target), f, number, target, found)
        if across("library", library_of(f), library_of(target), f, number, target, found):
            continue
        ra, rb = room_of(f), room_of(target)
        if not ra or not rb or ra[0] != rb[0]:
            continue
        unlisted = [r[1] for r in (ra, rb) if ra[0] in COMPLETE and r[1] != "" and r[1] not in ROOMS[ra[0]]]
        if unlisted:
            found.append(("room", f, number, target, f"room '{unlisted[0]}' is not in {ra[0]}'s room order"))
        elif ra[2] is not None and rb[2] is not None and rb[2] > ra[2]:
            found.append(("room", f, number, target, f"{room_name(ra[1])} includes later {room_name(rb[1])}"))
    return found


def graph(edges):
    counts = Counter()
    for f, _, target in edges:
        ra, rb = room_of(f), room_of(target)
        if ra and rb and ra[0] == rb[0] and ra[1] != rb[1]:
            counts[(ra[0], ra[1] or "(top)", rb[1] or "(top)")] += 1
    for (folder, a, b), n in sorted(counts.items()):
        print(f"{folder}: {a} -> {b}: {n}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--moves", help="old<TAB>new path pairs to apply before the scan")
    parser.add_argument("--graph", action="store_true", help="print include counts between rooms")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    moves = {}
    if args.moves:
        with open(args.moves, encoding="utf-8") as text:
            for line in text:
                line = line.split("#", 1)[0].strip()
                if line:
                    old, new = line.split("\t") if "\t" in line else line.split()
                    moves[old] = new
    edges = read_graph(root, moves)
    if args.graph:
        graph(edges)
        return 0
    found = check(edges)
    bad = 0
    for kind, f, number, target, why in found:
        reason = EXCEPTIONS.get((f, target))
        mark = f"  (known: {reason})" if reason else ""
        bad += reason is None
        print(f"{kind}: {f}:{number} -> {target}: {why}{mark}")
    print(f"{len(found)} found, {bad} not among the known exceptions")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
