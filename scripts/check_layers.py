#!/usr/bin/env python3
"""Checks the includes of the main program against the layer table of its README.

Usage: check_layers.py ROOT

ROOT is the program's folder (Morvane/): its README.md holds the table "Who may include
whom" whose rows are "| layer | `folder`, `folder` | what it holds |". A file of a folder
may include its own folder's headers and those of lower layers; folders of one layer do
not include each other. Includes that name no header of a folder of the table (the
engine's, the system's) are not checked. Every break is printed as file:line and the rule
it breaks; the exit status is 1 when there is one.
"""

import os
import re
import sys

ROW = re.compile(r"^\|\s*(\d+)\s*\|([^|]*)\|")
NAME = re.compile(r"`([^`]+)`")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def read_layers(readme):
    """Returns {entry: layer}; an entry is a folder or a single file, relative to ROOT."""
    layers = {}
    in_table = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                in_table = "who may include whom" in line.lower()
                continue
            if not in_table:
                continue
            m = ROW.match(line)
            if not m:
                continue
            for name in NAME.findall(m.group(2)):
                layers[name.strip("/")] = int(m.group(1))
    return layers


def sources_of(root, entry):
    path = os.path.join(root, entry)
    if os.path.isfile(path):
        return [entry]
    found = []
    if os.path.isdir(path):
        for name in sorted(os.listdir(path)):
            if name.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(path, name)):
                found.append(entry + "/" + name)
    return found


def entry_of(relpath, layers):
    """The table's entry that holds the file relpath, or None."""
    if relpath in layers:
        return relpath
    folder = os.path.dirname(relpath)
    return folder if folder in layers else None


def resolve(root, including, target, include_roots):
    """The included header relative to ROOT, looked up beside the including file and then
    in the include roots (the parents of the table's folders); None when it is not ours."""
    candidates = [os.path.join(os.path.dirname(including), target)]
    candidates += [os.path.join(r, target) for r in include_roots]
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(root, c)):
            return c.replace(os.sep, "/")
    return None


def check(root):
    readme = os.path.join(root, "README.md")
    layers = read_layers(readme)
    if not layers:
        return ["%s: no layer table found under a heading \"Who may include whom\"" % readme]
    include_roots = sorted({os.path.dirname(e) for e in layers if os.path.isdir(os.path.join(root, e))})
    breaks = []
    for entry in sorted(layers):
        if not os.path.exists(os.path.join(root, entry)):
            breaks.append("%s: the table names `%s`, which does not exist" % (readme, entry))
            continue
        for src in sources_of(root, entry):
            with open(os.path.join(root, src), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = resolve(root, src, m.group(1), include_roots)
                    if header is None:
                        continue
                    target = entry_of(header, layers)
                    if target is None or target == entry:
                        continue
                    own, other = layers[entry], layers[target]
                    if other > own:
                        rule = "layer %d (%s) includes layer %d (%s), which lies above it" % (own, entry, other, target)
                    elif other == own:
                        rule = "%s and %s lie on one layer (%d) and do not include each other" % (entry, target, own)
                    else:
                        continue
                    breaks.append("%s:%d: #include \"%s\": %s" % (os.path.join(root, src), number, m.group(1), rule))
    return breaks


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: check_layers.py ROOT\n")
        return 2
    breaks = check(argv[1])
    for b in breaks:
        print(b)
    if breaks:
        print("%d include(s) break the layers of %s" % (len(breaks), os.path.join(argv[1], "README.md")))
        return 1
    print("the includes keep the layers of %s" % os.path.join(argv[1], "README.md"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
