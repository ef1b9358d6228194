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
lists every source file of the folder; the zv_ libraries it links are allowed;
it keeps no object alive with a linker option (-u), the mark of a library that
installs itself into one below it; every #include "..." of its files names a
header of the folder or of an allowed one; every forward declaration
(class zv_X;) in its headers names a class of the folder or of an allowed one.
Prints each fault and exits 1 when there is any but the known ones.
"""

import os
import re
import sys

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


def source_files(folder):
    path = os.path.join(ROOT, folder)
    return sorted(f for f in os.listdir(path) if f.endswith((".h", ".cpp")))


def strip_cmake_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def main():
    faults = []
    folders = [f for f, _ in CHAIN] + [f for f, _, _ in SIDE]
    allowed = allowed_folders()
    libraries = library_of()
    folder_of_library = {lib: folder for folder, lib in libraries.items()}

    # Every folder under toolkit/ and platform/ is in the chain.
    for top in ("toolkit", "platform"):
        for name in sorted(os.listdir(os.path.join(ROOT, top))):
            if os.path.isdir(os.path.join(ROOT, top, name)) and f"{top}/{name}" not in folders:
                faults.append(f"{top}/{name}: a folder outside the chain")
        loose = [f for f in os.listdir(os.path.join(ROOT, top)) if f.endswith((".h", ".cpp"))]
        if loose:
            faults.append(f"{top}: sources outside a library folder: {' '.join(sorted(loose))}")

    header_owner = {}
    class_owner = {}
    for folder in folders:
        for name in source_files(folder):
            if name.endswith(".h"):
                # Includes are flat (found through each library's include directories).
                if name in header_owner:
                    faults.append(f"{folder}: {name} has the name of a header of {header_owner[name]}")
                header_owner[name] = folder
                text = strip_comments(open(os.path.join(ROOT, folder, name), errors="replace").read())
                for m in re.finditer(r"^\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", text, re.M):
                    class_owner.setdefault(m.group(1), folder)

    for folder in folders:
        cmake_path = os.path.join(ROOT, folder, "CMakeLists.txt")
        if not os.path.exists(cmake_path):
            faults.append(f"{folder}: no CMakeLists.txt")
            continue
        cmake = strip_cmake_comments(open(cmake_path).read())
        made = re.findall(r"add_library\(\s*(\w+)", cmake)
        if made != [libraries[folder]]:
            faults.append(f"{folder}: makes {made or 'no library'}, not exactly {libraries[folder]}")
        for name in source_files(folder):
            if name.endswith(".cpp") and not re.search(r"(^|[\s(])" + re.escape(name) + r"\b", cmake):
                faults.append(f"{folder}: {name} is not in its CMakeLists.txt")
        for block in re.findall(r"target_link_options\(([^)]*)\)", cmake):
            if re.search(r"(^|[\s\":,])-u\b|LINKER:-u", block):
                faults.append(f"{folder}: keeps an object alive with a linker option (-u)")
        for block in re.findall(r"target_link_libraries\(([^)]*)\)", cmake):
            for lib in re.findall(r"\bzv_\w+", block):
                used = folder_of_library.get(lib)
                if used and used not in allowed[folder]:
                    faults.append(f"{folder}: links {lib} ({used}), above it or beside the chain")

        for name in source_files(folder):
            text = open(os.path.join(ROOT, folder, name), errors="replace").read()
            for header in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
                used = header_owner.get(header)
                if used and used not in allowed[folder]:
                    faults.append(f"{folder}: {name} includes {header} ({used})")
            if name.endswith(".h"):
                code = strip_comments(text)
                for cls in re.findall(r"^\s*(?:class|struct)\s+(\w+)\s*;", code, re.M):
                    used = class_owner.get(cls)
                    if used and used not in allowed[folder]:
                        faults.append(f"{folder}: {name} declares {cls} ({used})")

    for f in faults:
        if f in KNOWN:
            print(f"known, left for later: {f}")
    faults = [f for f in faults if f not in KNOWN]
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) in the library chain")
        return 1
    print(f"library chain: {len(folders)} libraries, includes and links in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
