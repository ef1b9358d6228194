#!/usr/bin/env python3
"""Checks the library chain of toolkit/ and platform/.

Every folder under toolkit/ and platform/ is one CMake library; a library uses
only itself and the libraries below it:

    platform/system -> base -> image -> parser -> format -> solid -> shape
        -> scene -> draw -> render_gl -> render_d3d -> app

and beside the chain, each usable from the named library up:

    platform/display (fonts, swap control, screen copy)   from scene
    platform/d3d9    (the Direct3D 9 layer)                from render_d3d

Checked, for every folder: its CMakeLists.txt makes exactly one library and
lists every source file of the folder; it keeps no object alive with a linker
option (-u), the mark of a library that installs itself into one below it (nor
does any link of the tree: -u, --undefined, in -Wl, or LINKER:);
every #include of its files that names a header of the tree names one of the
folder or of an allowed one, and a quoted include leaves the folder by no path
(no "../", no path that names no header of an allowed folder); every class
declaration that is not a definition (class zv_X; friend class zv_X; class
zv_X* in a parameter) in its files names a class of the folder or of an allowed
one.

Links are read from CMake's own graph: the tree is configured into a scratch
folder as the test command configures it (tests and benchmarks included) with
--graphviz and CMake's file API, and every library's links are judged by the
target they are added to, wherever they are written, variables and generator
expressions resolved, through any helper target in between; every program's
link line is read for -u options.

Prints each fault and exits 1 when there is any but the known ones.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (folder, library), lowest first.
CHAIN = [
    ("platform/system", "zv_platform"),
    ("toolkit/base", "zv_base"),
    ("toolkit/image", "zv_image"),
    ("toolkit/parser", "zv_parser"),
    ("toolkit/format", "zv_format"),
    ("toolkit/solid", "zv_solid"),
    ("toolkit/shape", "zv_shape"),
    ("toolkit/scene", "zv_scene"),
    ("toolkit/draw", "zv_draw"),
    ("toolkit/render_gl", "zv_render_gl"),
    ("toolkit/render_d3d", "zv_render_d3d"),
    ("app", "zv_app"),
]

# Libraries beside the chain: (folder, library, the lowest folder that may use it).
SIDE = [
    ("platform/display", "zv_platform_display", "toolkit/scene"),
    ("platform/d3d9", "zv_d3d9", "toolkit/render_d3d"),
]

# The configuration the test command builds: links written in tests/ or bench/ count too.
CMAKE_OPTIONS = ["-DZV_BUILD_TESTS=ON", "-DZV_BUILD_BENCH=ON", "-DZV_SANITIZE=OFF", "-DZV_FUZZ=OFF"]

# Only the whole graph: no file per target.
GRAPHVIZ_OPTIONS = """set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS TRUE)
set(GRAPHVIZ_INTERFACE_LIBS TRUE)
"""

# Faults known and left for later, exactly as printed.
KNOWN = set()


def allowed_folders():
    """folder -> the set of folders its files may use (itself included)."""
    ranks = {folder: i for i, (folder, _) in enumerate(CHAIN)}
    allowed = {}
    for folder, _ in CHAIN:
        r = ranks[folder]
        allowed[folder] = {f for f, _ in CHAIN if ranks[f] <= r}
        for side, _, first in SIDE:
            if r >= ranks[first]:
                allowed[folder].add(side)
    for side, _, _ in SIDE:
        allowed[side] = {side}
    return allowed


def library_of():
    return {folder: lib for folder, lib in CHAIN} | {folder: lib for folder, lib, _ in SIDE}


def source_files(root, folder):
    path = os.path.join(root, folder)
    return sorted(f for f in os.listdir(path) if f.endswith((".h", ".cpp")))


def strip_cmake_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def configure(root):
    """Configures the tree into a scratch folder and reads what CMake made of it: the link graph
    (label of each node, node -> the nodes it links) and every program's link line (target ->
    fragments)."""
    with tempfile.TemporaryDirectory(prefix="zv-layers-") as build:
        with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w") as f:
            f.write(GRAPHVIZ_OPTIONS)
        query = os.path.join(build, ".cmake", "api", "v1", "query")
        os.makedirs(query)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        dot = os.path.join(build, "links.dot")
        run = subprocess.run(
            ["cmake", "-S", root, "-B", build, *CMAKE_OPTIONS, f"--graphviz={dot}"],
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        if run.returncode != 0 or not os.path.exists(dot):
            raise RuntimeError(run.stdout)
        text = read(dot)
        link_lines = read_link_lines(os.path.join(build, ".cmake", "api", "v1", "reply"))
    # Nodes of the legend ("legendNode...") are left out by the quotes.
    labels = dict(re.findall(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"((?:[^"\\]|\\.)*)"', text, re.M))
    links = {}
    for a, b in re.findall(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', text, re.M):
        if a != b:
            links.setdefault(a, set()).add(b)
    return labels, links, link_lines


def read_link_lines(reply):
    """target -> the fragments of its link line, from CMake's file API reply."""
    index = [n for n in os.listdir(reply) if n.startswith("index-")]
    if not index:
        raise RuntimeError("cmake wrote no file API reply")
    objects = json.loads(read(os.path.join(reply, sorted(index)[-1])))["objects"]
    codemodel = next(o for o in objects if o["kind"] == "codemodel")
    lines = {}
    for config in json.loads(read(os.path.join(reply, codemodel["jsonFile"])))["configurations"]:
        for ref in config["targets"]:
            target = json.loads(read(os.path.join(reply, ref["jsonFile"])))
            for fragment in target.get("link", {}).get("commandFragments", []):
                lines.setdefault(target["name"], []).append(fragment["fragment"])
    return lines


def keeps_alive(option):
    """Whether a link option keeps an object alive: -u, --undefined, also inside -Wl,... or LINKER:..."""
    return re.search(r"(^|[,:])(-u|--undefined\b)", option) is not None


def chain_library(label, libraries):
    """The chain library a graph node stands for: the target, or its archive named by path."""
    if label in libraries:
        return label
    m = re.fullmatch(r".*/lib(zv_\w+)\.(?:a|so)", label)
    if m and m.group(1) in libraries:
        return m.group(1)
    return None


def link_faults(root, libraries, folder_of_library, allowed):
    labels, links, link_lines = configure(root)
    faults = []
    # A -u (--undefined) option on any link of the tree, wherever it is written.
    programs = {}
    for target in sorted(link_lines):
        for fragment in link_lines[target]:
            for option in fragment.split():
                if keeps_alive(option):
                    programs.setdefault(option, []).append(target)
    for option, targets in sorted(programs.items()):
        others = f" and {len(targets) - 1} other(s)" if len(targets) > 1 else ""
        faults.append(f"links: {option} keeps an object alive (-u), on the link of {targets[0]}{others}")
    node_of = {}
    for node, label in labels.items():
        if label in libraries:
            node_of[label] = node
    for lib in sorted(libraries, key=lambda l: list(folder_of_library).index(l)):
        folder = folder_of_library[lib]
        start = node_of.get(lib)
        if start is None:
            continue  # reported as a folder that makes no such library
        # Walk through anything that is not a chain library (helper and interface targets).
        seen = {start}
        todo = [(start, [])]
        reached = {}
        while todo:
            node, via = todo.pop()
            for nxt in sorted(links.get(node, ())):
                if nxt in seen:
                    continue
                seen.add(nxt)
                label = labels.get(nxt, "")
                if keeps_alive(label):
                    faults.append(f"{folder}: {lib} links {label}, a linker option that keeps an object alive (-u)")
                used = chain_library(label, libraries)
                if used:
                    if used != lib:
                        reached.setdefault(used, via)
                else:
                    todo.append((nxt, via + [labels.get(nxt, nxt)]))
        for used, via in sorted(reached.items()):
            used_folder = folder_of_library[used]
            if used_folder not in allowed[folder]:
                through = f" through {' -> '.join(via)}" if via else ""
                faults.append(f"{folder}: {lib} links {used} ({used_folder}){through}, above it or beside the chain")
    return faults


def main():
    root = ROOT

    faults = []
    folders = [f for f, _ in CHAIN] + [f for f, _, _ in SIDE]
    allowed = allowed_folders()
    libraries_by_folder = library_of()
    folder_of_library = {lib: folder for folder, lib in libraries_by_folder.items()}

    # Every folder under toolkit/ and platform/ is in the chain.
    for top in ("toolkit", "platform"):
        for name in sorted(os.listdir(os.path.join(root, top))):
            if os.path.isdir(os.path.join(root, top, name)) and f"{top}/{name}" not in folders:
                faults.append(f"{top}/{name}: a folder outside the chain")
        loose = [f for f in os.listdir(os.path.join(root, top)) if f.endswith((".h", ".cpp"))]
        if loose:
            faults.append(f"{top}: sources outside a library folder: {' '.join(sorted(loose))}")

    header_owner = {}  # header name -> folder
    class_owner = {}
    for folder in folders:
        for name in source_files(root, folder):
            if name.endswith(".h"):
                # Includes are flat (found through each library's include directories).
                if name in header_owner:
                    faults.append(f"{folder}: {name} has the name of a header of {header_owner[name]}")
                header_owner[name] = folder
                text = strip_comments(read(os.path.join(root, folder, name)))
                # Definitions (templates and enum classes included) anywhere on a line.
                for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{", text):
                    class_owner.setdefault(m.group(1), folder)

    def header_named(path):
        """The folder of the tree's header a path with a slash names, or None."""
        path = re.sub(r"^(\./)+", "", path)
        for name, owner in header_owner.items():
            if f"{owner}/{name}".endswith("/" + path) or f"{owner}/{name}" == path:
                return owner
        return None

    for folder in folders:
        cmake_path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(cmake_path):
            faults.append(f"{folder}: no CMakeLists.txt")
            continue
        cmake = strip_cmake_comments(read(cmake_path))
        made = re.findall(r"add_library\(\s*(\w+)", cmake)
        if made != [libraries_by_folder[folder]]:
            faults.append(f"{folder}: makes {made or 'no library'}, not exactly {libraries_by_folder[folder]}")
        for name in source_files(root, folder):
            if name.endswith(".cpp") and not re.search(r"(^|[\s(])" + re.escape(name) + r"\b", cmake):
                faults.append(f"{folder}: {name} is not in its CMakeLists.txt")
        for block in re.findall(r"target_link_options\(([^)]*)\)", cmake):
            if re.search(r"(^|[\s\":,])-u\b|LINKER:-u", block):
                faults.append(f"{folder}: keeps an object alive with a linker option (-u)")

        for name in source_files(root, folder):
            text = read(os.path.join(root, folder, name))
            for quote, header in re.findall(r'^\s*#\s*include\s*(["<])([^">]+)[">]', text, re.M):
                if ".." in header.split("/") or header.startswith("/"):
                    faults.append(f"{folder}: {name} includes {header}, a path out of its folder")
                    continue
                used = header_named(header) if "/" in header else header_owner.get(header)
                if used is None:
                    if quote == '"' and "/" in header:
                        faults.append(f"{folder}: {name} includes {header}, a path that names no header of the tree")
                elif used not in allowed[folder]:
                    faults.append(f"{folder}: {name} includes {header} ({used})")
            # Declarations of a class that are not its definition, any number on a line.
            code = strip_comments(text)
            for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(\S?)", code):
                cls, after = m.group(1), m.group(2)
                if after in ("{", ":") and not code.startswith("::", m.end(2) - 1):
                    continue  # a definition
                if after == "" or code.startswith("final", m.start(2)):
                    continue
                used = class_owner.get(cls)
                if used and used not in allowed[folder]:
                    faults.append(f"{folder}: {name} declares {cls} ({used})")

    try:
        faults += link_faults(root, set(folder_of_library), folder_of_library, allowed)
    except (OSError, RuntimeError) as e:
        print(f"cmake could not configure the tree to read its links:\n{e}")
        faults.append("links: not read (the tree does not configure)")

    for f in faults:
        if f in KNOWN:
            print(f"known, left for later: {f}")
    faults = [f for f in faults if f not in KNOWN]
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) in the library chain")
        return 1
    print(f"library chain: {len(folders)} libraries, includes, declarations and links in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
