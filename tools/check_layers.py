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

A folder's files are its C and C++ sources and headers, by extension in any case
(SOURCE_EXTENSIONS, HEADER_EXTENSIONS), in it and in the folders inside it. Its
CMakeLists.txt is read as CMake reads it: commands in any case, apart from their
"(" and over lines; line and bracket comments; quoted and bracket arguments.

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

# The C and C++ files of a folder, by extension in lower case ("a.C" is a source, "a.H" a header):
# sources are compiled and listed in the CMakeLists.txt, headers are included.
SOURCE_EXTENSIONS = {".c", ".cc", ".cp", ".cpp", ".cxx", ".c++"}
HEADER_EXTENSIONS = {".h", ".hh", ".hp", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".tcc", ".txx", ".inc"}


def extension(name):
    return os.path.splitext(name)[1].lower()


def is_source(name):
    return extension(name) in SOURCE_EXTENSIONS


def is_header(name):
    return extension(name) in HEADER_EXTENSIONS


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
    """The C and C++ files of a folder and of the folders inside it, by their path in it."""
    path = os.path.join(root, folder)
    files = []
    for top, dirs, names in os.walk(path):
        dirs.sort()
        inside = os.path.relpath(top, path).replace(os.sep, "/")
        for name in names:
            if is_source(name) or is_header(name):
                files.append(name if inside == "." else f"{inside}/{name}")
    return sorted(files)


BRACKET_OPEN = re.compile(r"\[(=*)\[")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
ESCAPE = re.compile(r"\\(.)", re.S)


def cmake_commands(text):
    """The commands of a CMake file as CMake reads them: (name in lower case, arguments), in
    order. A name is in any case, apart from its "(" by any spaces or tabs; arguments span
    lines; line and bracket comments are dropped. An unquoted argument is split into its list
    elements (";" outside square brackets), a quoted or bracket argument is one; escapes are
    read, variable references kept as written; the parentheses of a nested group are
    arguments. Malformed text (which CMake refuses) is read as far as it goes, in one pass."""
    commands = []
    n = len(text)
    i = 0
    while (i := skip_space(text, i)) < n:
        m = IDENTIFIER.match(text, i)
        j = m.end() if m else i
        while j < n and text[j] in " \t":
            j += 1
        if m and j < n and text[j] == "(":
            arguments, i = read_arguments(text, j + 1)
            commands.append((m.group().lower(), arguments))
        else:
            i = line_end(text, j)
    return commands


def skip_space(text, i):
    """The first place from i that is neither white space nor in a line or bracket comment."""
    n = len(text)
    while i < n:
        if text[i] in " \t\r\n":
            i += 1
        elif text[i] == "#":
            i = skip_comment(text, i)
        else:
            break
    return i


def line_end(text, i):
    end = text.find("\n", i)
    return len(text) if end < 0 else end + 1


def skip_comment(text, i):
    """The end of the line or bracket comment starting with the "#" at i."""
    m = BRACKET_OPEN.match(text, i + 1)
    if not m:
        return line_end(text, i)
    close = text.find("]" + m.group(1) + "]", m.end())
    return len(text) if close < 0 else close + len(m.group(1)) + 2


def unescape(text):
    """An argument's text with its escapes read (a backslash before a newline joins lines)."""
    return ESCAPE.sub(lambda m: {"t": "\t", "r": "\r", "n": "\n", "\n": ""}.get(m.group(1), m.group(1)), text)


def list_elements(text):
    """A value split as a CMake list: at ";" neither escaped nor in square brackets, empty
    elements dropped."""
    elements, start, depth, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 1
        elif c == "[":
            depth += 1
        elif c == "]" and depth:
            depth -= 1
        elif c == ";" and not depth:
            elements.append(text[start:i])
            start = i + 1
        i += 1
    elements.append(text[start:])
    return [e for e in elements if e]


def read_arguments(text, i):
    """The arguments of a command from just after its "(": (arguments, the end of its ")")."""
    arguments = []
    n = len(text)
    depth = 1
    while (i := skip_space(text, i)) < n:
        c = text[i]
        if c == "(":
            depth += 1
            arguments.append(c)
            i += 1
        elif c == ")":
            depth -= 1
            i += 1
            if not depth:
                break
            arguments.append(c)
        elif c == '"':
            end = quote_end(text, i)
            arguments.append(unescape(text[i + 1 : end - 1]))
            i = end
        elif m := BRACKET_OPEN.match(text, i):
            close = text.find("]" + m.group(1) + "]", m.end())
            close = n if close < 0 else close
            arguments.append(text[m.end() : close].removeprefix("\n"))
            i = min(n, close + len(m.group(1)) + 2)
        else:
            start = i
            while i < n and text[i] not in " \t\r\n()#":
                if text[i] == "\\" and i + 1 < n and text[i + 1] != "\n":
                    i += 2
                elif text[i] == '"':
                    # A quoted part inside an unquoted argument (a"b c"d) belongs to it.
                    end = quote_end(text, i)
                    if "\n" in text[i:end]:
                        break
                    i = end
                else:
                    i += 1
            arguments += [unescape(e) for e in list_elements(text[start:i])]
    return arguments, i


def quote_end(text, i):
    """The end of the quoted argument starting with the '"' at i (just after its closing quote)."""
    j = i + 1
    n = len(text)
    while j < n and text[j] != '"':
        j += 2 if text[j] == "\\" else 1
    return min(n, j + 1)


def listed_names(commands):
    """The file names the arguments of a CMake file name: each argument's list elements, the
    value of a generator expression ($<cond:a.cpp>) for its own."""
    tails = {}  # last path part -> the names ending in it
    for _, arguments in commands:
        for argument in arguments:
            for element in list_elements(argument):
                if element.startswith("$<"):
                    element = element.rstrip(">").rsplit(":", 1)[-1]
                tails.setdefault(element.rsplit("/", 1)[-1], []).append(element)
    return tails


def is_listed(name, tails):
    """Whether a file, by its path in its folder, is named by itself or by a path ending in it."""
    return any(e == name or e.endswith("/" + name) for e in tails.get(name.rsplit("/", 1)[-1], ()))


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
        loose = [f for f in os.listdir(os.path.join(root, top)) if is_source(f) or is_header(f)]
        if loose:
            faults.append(f"{top}: sources outside a library folder: {' '.join(sorted(loose))}")

    header_owner = {}  # header name -> folder
    header_path_owner = {}  # every trailing part of a header's path in the tree -> folder
    class_owner = {}
    for folder in folders:
        for name in source_files(root, folder):
            if is_header(name):
                # Includes are flat (found through each library's include directories).
                base = name.rsplit("/", 1)[-1]
                if base in header_owner:
                    faults.append(f"{folder}: {name} has the name of a header of {header_owner[base]}")
                header_owner[base] = folder
                parts = f"{folder}/{name}".split("/")
                for i in range(len(parts)):
                    header_path_owner.setdefault("/".join(parts[i:]), folder)
                text = strip_comments(read(os.path.join(root, folder, name)))
                # Definitions (templates and enum classes included) anywhere on a line.
                for m in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{", text):
                    class_owner.setdefault(m.group(1), folder)

    def header_named(path):
        """The folder of the tree's header a path with a slash names, or None."""
        return header_path_owner.get(re.sub(r"^(\./)+", "", path))

    for folder in folders:
        cmake_path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(cmake_path):
            faults.append(f"{folder}: no CMakeLists.txt")
            continue
        commands = cmake_commands(read(cmake_path))
        made = [arguments[0] for command, arguments in commands if command == "add_library" and arguments]
        if made != [libraries_by_folder[folder]]:
            faults.append(f"{folder}: makes {made or 'no library'}, not exactly {libraries_by_folder[folder]}")
        listed = listed_names(commands)
        for name in source_files(root, folder):
            if is_source(name) and not is_listed(name, listed):
                faults.append(f"{folder}: {name} is not in its CMakeLists.txt")
        for command, arguments in commands:
            if command == "target_link_options" and any(
                keeps_alive(option) for argument in arguments for option in argument.split()
            ):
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
