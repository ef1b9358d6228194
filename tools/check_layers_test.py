#!/usr/bin/env python3
"""Tests of check_layers.py: each kind of chain break planted alone in a copy of the tree
makes the check fail and names it; the tree as it is passes.

Run: python3 tools/check_layers_test.py (scripts/test.sh runs it beside the check).
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)

# The check itself, read in place: no bytecode left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, TOOLS)
import check_layers  # noqa: E402

WINDOW_CPP = "toolkit/scene/zv_window.cpp"
WINDOW_H = "toolkit/scene/zv_window.h"
SCENE_CMAKE = "toolkit/scene/CMakeLists.txt"
BASE_CMAKE = "toolkit/base/CMakeLists.txt"

# (name, plants: (file, "prepend" | "append", text), the fault lines the check must print, in
# order: each a string or a pattern).
# An empty list of faults: the tree must pass.
CASES = [
    ("clean", [], []),
    (
        "path_include",
        [(WINDOW_CPP, "prepend", '#include "../render_gl/zv_graphics_engine.h"\n')],
        ["toolkit/scene: zv_window.cpp includes ../render_gl/zv_graphics_engine.h, a path out of its folder"],
    ),
    (
        "folder_path_include",
        [(WINDOW_CPP, "prepend", '#include "render_gl/zv_graphics_engine.h"\n')],
        ["toolkit/scene: zv_window.cpp includes render_gl/zv_graphics_engine.h (toolkit/render_gl)"],
    ),
    (
        "unknown_path_include",
        [(WINDOW_CPP, "prepend", '#include "gl/zv_engine.h"\n')],
        ["toolkit/scene: zv_window.cpp includes gl/zv_engine.h, a path that names no header of the tree"],
    ),
    (
        "link_written_elsewhere",
        [(SCENE_CMAKE, "append", "target_link_libraries(zv_base PUBLIC zv_scene)\n")],
        ["toolkit/base: zv_base links zv_scene (toolkit/scene), above it or beside the chain"],
    ),
    (
        "link_through_variable",
        [(SCENE_CMAKE, "append", "set(ZV_UPPER zv_render_gl)\ntarget_link_libraries(zv_scene PRIVATE ${ZV_UPPER})\n")],
        ["toolkit/scene: zv_scene links zv_render_gl (toolkit/render_gl), above it or beside the chain"],
    ),
    (
        "link_through_helper_target",
        [
            (
                "tests/CMakeLists.txt",
                "append",
                "add_library(zv_upper_helper INTERFACE)\n"
                "target_link_libraries(zv_upper_helper INTERFACE $<BUILD_INTERFACE:zv_app>)\n"
                "target_link_libraries(zv_image PRIVATE zv_upper_helper)\n",
            )
        ],
        ["toolkit/image: zv_image links zv_app (app) through zv_upper_helper, above it or beside the chain"],
    ),
    (
        "second_declaration_on_a_line",
        [(WINDOW_H, "append", "class zv_Vector2; class zv_GraphicsEngine;\n")],
        ["toolkit/scene: zv_window.h declares zv_GraphicsEngine (toolkit/render_gl)"],
    ),
    (
        "source_not_listed",
        [("toolkit/base/zv_unlisted.cpp", "append", "int zv_unlisted() { return 0; }\n")],
        ["toolkit/base: zv_unlisted.cpp is not in its CMakeLists.txt"],
    ),
    (
        "keep_alive_option",
        [(SCENE_CMAKE, "append", "target_link_options(zv_scene PUBLIC -Wl,-u,zv_keep)\n")],
        [
            "toolkit/scene: keeps an object alive with a linker option (-u)",
            re.compile(r"links: -Wl,-u,zv_keep keeps an object alive \(-u\), on the link of .+"),
        ],
    ),
    (
        "keep_alive_option_written_elsewhere",
        [("tests/CMakeLists.txt", "append", "target_link_libraries(zv_image INTERFACE -Wl,--undefined=zv_keep)\n")],
        [
            re.compile(r"links: -Wl,--undefined=zv_keep keeps an object alive \(-u\), on the link of .+"),
            "toolkit/image: zv_image links -Wl,--undefined=zv_keep, a linker option that keeps an object alive (-u)",
        ],
    ),
    (
        "second_library_in_upper_case",
        [
            ("toolkit/base/zv_extra.cc", "append", "int zv_extra() { return 0; }\n"),
            (
                BASE_CMAKE,
                "append",
                "ADD_LIBRARY (zv_extra STATIC zv_extra.cc)\nTarget_Link_Libraries (zv_extra PUBLIC zv_app)\n",
            ),
        ],
        ["toolkit/base: makes ['zv_base', 'zv_extra'], not exactly zv_base"],
    ),
    (
        "headers_of_other_extensions",
        [
            ("toolkit/scene/zv_extra.hpp", "append", '#include "zv_graphics_engine.h"\n'),
            ("toolkit/render_gl/zv_upper.hh", "append", "class zv_Upper {};\n"),
            ("toolkit/render_gl/zv_upper_impl.INL", "append", "inline int zv_upper() { return 0; }\n"),
            (
                WINDOW_CPP,
                "prepend",
                '#include "zv_upper.hh"\n#include "render_gl/zv_upper_impl.INL"\nclass zv_Upper;\n',
            ),
        ],
        [
            "toolkit/scene: zv_extra.hpp includes zv_graphics_engine.h (toolkit/render_gl)",
            "toolkit/scene: zv_window.cpp includes zv_upper.hh (toolkit/render_gl)",
            "toolkit/scene: zv_window.cpp includes render_gl/zv_upper_impl.INL (toolkit/render_gl)",
            "toolkit/scene: zv_window.cpp declares zv_Upper (toolkit/render_gl)",
        ],
    ),
    (
        "sources_of_other_extensions_not_listed",
        [
            ("toolkit/zv_loose.hpp", "append", "int zv_loose();\n"),
            ("toolkit/base/zv_unlisted.cc", "append", "int zv_unlisted() { return 0; }\n"),
            ("toolkit/base/zv_unlisted.c++", "append", "int zv_unlisted_plus() { return 0; }\n"),
            ("toolkit/base/zv_unlisted_c.c", "append", "int zv_unlisted_c(void) { return 0; }\n"),
            ("toolkit/base/zv_unlisted_upper.C", "append", "int zv_unlisted_upper() { return 0; }\n"),
            ("toolkit/base/detail/zv_nested.cxx", "append", "int zv_nested() { return 0; }\n"),
        ],
        [
            "toolkit: sources outside a library folder: zv_loose.hpp",
            "toolkit/base: detail/zv_nested.cxx is not in its CMakeLists.txt",
            "toolkit/base: zv_unlisted.c++ is not in its CMakeLists.txt",
            "toolkit/base: zv_unlisted.cc is not in its CMakeLists.txt",
            "toolkit/base: zv_unlisted_c.c is not in its CMakeLists.txt",
            "toolkit/base: zv_unlisted_upper.C is not in its CMakeLists.txt",
        ],
    ),
    (
        # A bracket comment over lines is no code; a quoted argument names a source; a command in
        # upper case spans lines, with a "#" in a quoted argument and a comment between arguments.
        "cmake_grammar",
        [
            ("toolkit/base/zv_unlisted.cpp", "append", "int zv_unlisted() { return 0; }\n"),
            ("toolkit/base/zv_quoted.cpp", "append", "int zv_quoted() { return 0; }\n"),
            (
                BASE_CMAKE,
                "append",
                "#[==[ Before the split:\nadd_library(zv_old STATIC\n  zv_unlisted.cpp)\n]==]\n"
                'target_sources(zv_base PRIVATE "zv_quoted.cpp")\n',
            ),
            (
                SCENE_CMAKE,
                "append",
                "TARGET_LINK_OPTIONS (zv_scene PRIVATE\n"
                '  "-Wl,-Map=zv#scene.map" # the map (kept)\n'
                "  -Wl,-u,zv_keep)\n",
            ),
        ],
        [
            "toolkit/base: zv_unlisted.cpp is not in its CMakeLists.txt",
            "toolkit/scene: keeps an object alive with a linker option (-u)",
        ],
    ),
]


# What the check reads and CMake configures: no build folders, nothing else of the project's folder.
SOURCES = ["CMakeLists.txt", "platform", "toolkit", "app", "tests", "bench", "tools"]


def copy_tree(dest):
    """The source tree the check and CMake read."""
    ignore = shutil.ignore_patterns("__pycache__")
    os.makedirs(dest)
    for name in SOURCES:
        source = os.path.join(ROOT, name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(dest, name), ignore=ignore, symlinks=True)
        else:
            shutil.copy2(source, dest)


def plant(tree, plants):
    for path, where, text in plants:
        path = os.path.join(tree, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = ""
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        with open(path, "w") as f:
            f.write(text + old if where == "prepend" else old + text)


def run_case(work, name, plants):
    tree = os.path.join(work, name)
    copy_tree(tree)
    plant(tree, plants)
    # The copy's own check: it checks the tree it stands in.
    check = os.path.join(tree, "tools", "check_layers.py")
    run = subprocess.run([sys.executable, check], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return run.returncode, run.stdout


# (CMake text, the commands CMake reads in it: name in lower case, arguments), as `cmake -P` reads them.
COMMANDS = [
    ("ADD_LIBRARY (a STATIC a.cc)\n", [("add_library", ["a", "STATIC", "a.cc"])]),
    ("Target_Link_Libraries\t(a\n  PUBLIC # b)\n  c)\n", [("target_link_libraries", ["a", "PUBLIC", "c"])]),
    ("#[[\nadd_library(b)\n]]\n#[=[ ]] ]=]\nset(c)\n", [("set", ["c"])]),
    ("set(a#b)\n)\n", [("set", ["a"])]),
    (
        'set(a;b;;[c;d] "e;f" \\;g [==[h;i]==] #[[ j ]] k\n  m(n o)p)\n',
        [("set", ["a", "b", "[c;d]", "e;f", ";g", "h;i", "k", "m", "(", "n", "o", ")", "p"])],
    ),
    ('set(x\\ y "a\\"b#c" x"y z"w "" "d\\\ne")\n', [("set", ["x y", 'a"b#c', 'x"y z"w', "", "de"])]),
]


class CMakeCommandsTest(unittest.TestCase):
    def test_commands_are_read_as_cmake_reads_them(self):
        for text, expected in COMMANDS:
            with self.subTest(text):
                self.assertEqual(check_layers.cmake_commands(text), expected)


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Every run configures its tree with CMake: run them side by side.
        cls.work = tempfile.mkdtemp(prefix="zv-layers-test-")
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = {name: pool.submit(run_case, cls.work, name, plants) for name, plants, _ in CASES}
            cls.results = {name: f.result() for name, f in futures.items()}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_the_tree_as_it_is_passes(self):
        status, output = self.results["clean"]
        self.assertEqual(status, 0, output)

    def test_each_planted_fault_fails_the_check_and_is_named(self):
        for name, _, expected in CASES:
            if not expected:
                continue
            with self.subTest(name):
                status, output = self.results[name]
                lines = output.splitlines()
                self.assertEqual(status, 1, output)
                # The planted fault and nothing else.
                faults = [l for l in lines if not l.endswith("fault(s) in the library chain")]
                self.assertEqual(len(faults), len(expected), output)
                for line, want in zip(faults, expected):
                    if isinstance(want, str):
                        self.assertEqual(line, want, output)
                    else:
                        self.assertRegex(line, want, output)


if __name__ == "__main__":
    unittest.main()
