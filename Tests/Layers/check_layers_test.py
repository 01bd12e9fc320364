#!/usr/bin/env python3
"""The layer check on a small fixture tree: as it is the tree keeps its layers; each
planted include that breaks them fails the check, which names the file, the line and
the rule."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")
FIXTURE = os.path.join(HERE, "..", "Inputs", "Layers")


def run_check(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def append_line(path, text):
    """Appends a line and returns its number."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    lines.append(text)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return len(lines)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(tempfile.mkdtemp(prefix="layers"), "tree")
        shutil.copytree(FIXTURE, self.root)
        self.addCleanup(shutil.rmtree, os.path.dirname(self.root))

    def test_fixture_keeps_its_layers(self):
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_planted_break_fails_naming_line_and_rule(self):
        cases = [
            # (file, planted line, the rule the message states)
            ("Core/Base/Record.cpp", '#include "Left/Left.h"',
             "layer 1 (Core/Base) includes layer 2 (Core/Left), which lies above it"),
            ("Core/Base/Record.h", '#include "../../Top/Shell/Window.h"',
             "layer 1 (Core/Base) includes layer 3 (Top/Shell), which lies above it"),
            ("Core/Left/Left.cpp", '#include "Right/Right.h"',
             "Core/Left and Core/Right lie on one layer (2) and do not include each other"),
            ("Core/Right/Right.cpp", '  #  include <Shell/Window.h>',
             "layer 2 (Core/Right) includes layer 3 (Top/Shell), which lies above it"),
            ("Top/Shell/Window.cpp", '#include "../../Main.cpp"',
             "layer 3 (Top/Shell) includes layer 4 (Main.cpp), which lies above it"),
        ]
        for file, planted, rule in cases:
            with self.subTest(file=file, planted=planted):
                self.setUp()
                number = append_line(os.path.join(self.root, file), planted)
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                where = "%s:%d:" % (os.path.join(self.root, file), number)
                lines = [l for l in out.splitlines() if l.startswith(where)]
                self.assertEqual(len(lines), 1, out)
                self.assertIn(rule, lines[0])
                self.assertIn("1 include(s) break the layers", out)

    def test_includes_that_break_nothing(self):
        cases = [
            ("Core/Base/Record.cpp", '// #include "Left/Left.h"'),  # a comment
            ("Core/Base/Record.cpp", '#include "Left/Missing.h"'),  # no header of ours
            ("Core/Base/Record.cpp", '#include "ZKUtils/ZKStream.h"'),  # the engine's
            ("Top/Shell/Window.cpp", '#include "Right/Right.h"'),  # a lower layer
            ("Main.cpp", '#include "Base/Record.h"'),
        ]
        for file, planted in cases:
            with self.subTest(file=file, planted=planted):
                self.setUp()
                append_line(os.path.join(self.root, file), planted)
                code, out = run_check(self.root)
                self.assertEqual(code, 0, out)

    def test_table_that_cannot_be_read_fails(self):
        readme = os.path.join(self.root, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        # A folder the table names but the tree lacks.
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text.replace("| 3 | `Top/Shell` |", "| 3 | `Top/Shell`, `Top/Gone` |"))
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("the table names `Top/Gone`, which does not exist", out)
        # No table under the heading at all.
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text.replace("## Who may include whom", "## Folders"))
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("no layer table found", out)


if __name__ == "__main__":
    unittest.main()
