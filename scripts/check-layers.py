#!/usr/bin/env python3
"""Holds every C++ include of the tree against the floors of the code.

The floors, from the ground up:
  0 shared/base        the one error type of every floor
  1 shared/text        UTF-8/UTF-16, Turkish case, the matching rule, the issue order
  2 shared/jet         the Jet 4 engine, with its platform layer
  3 shared/catalogue   the record model
  4 shared/ui          the window toolkit (and the programs' icon, packaging/icons)
  5 browser/, editor/, tools/   the programs, each apart from the others

A file may include files of its own part and of the floors below it. Fails on an include
from a lower floor up to a higher one, on an include between two parts of one floor, on a
circle between parts, on product code that reaches an engine header outside the engine's
public face (shared/jet/include/), and on the windows (the toolkit, browser/, editor/) that
include an engine header at all: they reach the engine through the record model. Test code (a tests/ folder, testsupport/, bench/, fuzz/) stands above
the programs: a part's tests may include that part, what lies below it and the test support;
bench/ and fuzz/ may include anything. No product file may include test code.

Usage: check-layers.py [SOURCE_DIR]   (default: the folder above this script)
Prints one line for each include that breaks a rule and exits 1, or a summary and exits 0.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from treefiles import tracked_files  # noqa: E402

# (path prefix, part, floor). The longest matching prefix names a file's part.
PARTS = [
    ("shared/base/", "base", 0),
    ("shared/text/", "text", 1),
    ("shared/jet/", "engine", 2),
    ("shared/catalogue/", "records", 3),
    ("shared/ui/", "toolkit", 4),
    ("packaging/icons/", "icons", 4),
    ("browser/", "browser", 5),
    ("editor/", "editor", 5),
    ("tools/", "tool", 5),
]
ENGINE_FACE = "shared/jet/include/"
WINDOWS = ("toolkit", "browser", "editor")
TEST_SUPPORT = ("testsupport/", "shared/jet/tests/support/")
ANYTHING_GOES = ("bench/", "fuzz/")
SOURCE_ENDINGS = (".cpp", ".h", ".inc", ".h.in", ".cc", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(path):
    best = None
    for prefix, part, floor in PARTS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, part, floor)
    return best


def is_test_code(path):
    return ("/tests/" in "/" + path or path.startswith(TEST_SUPPORT)
            or path.startswith(ANYTHING_GOES))


def include_roots(files):
    """The folders an include is looked up in: every include/ folder of a library, shared/
    (the engine's own headers by their jet/ path), the project, tools/ and bench/."""
    roots = sorted({f[:f.index("/include/") + len("/include")]
                    for f in files if "/include/" in f and f.startswith("shared/")})
    return roots + ["shared", "", "tools", "bench", "bench/cdmodel", "shared/text/tests"]


def resolve(name, including, known, roots):
    """The tracked file an include names, or None for a system or Qt header. A header made at
    build time from NAME.in counts as that file."""
    here = os.path.dirname(including)
    for base in [here] + roots:
        candidate = os.path.normpath(os.path.join(base, name)) if base else os.path.normpath(name)
        for form in (candidate, candidate + ".in"):
            if form in known:
                return form
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    files = [f for f in tracked_files(root) if f.endswith(SOURCE_ENDINGS)]
    known = set(files)
    roots = include_roots(files)
    faults = []
    edges = {}  # part -> {part: first include that draws the arrow}
    includes = 0
    for path in sorted(files):
        source = part_of(path)
        test = is_test_code(path)
        if source is None and not test:
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError as e:
            faults.append(f"{path}: cannot be read ({e.strerror})")
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(m.group(2), path, known, roots)
            if target is None or target == path:
                continue
            includes += 1
            where = f"{path}:{number}: includes {target}"
            if is_test_code(target) and not test:
                faults.append(f"{where}: product code includes test code")
                continue
            if test:
                if path.startswith(ANYTHING_GOES) or is_test_code(target) or source is None:
                    continue
                dest = part_of(target)
                if dest and dest[1] != source[1] and dest[2] >= source[2]:
                    faults.append(f"{where}: a test of {source[1]} (floor {source[2]}) reaches "
                                  f"{dest[1]} (floor {dest[2]}), which it does not test")
                continue
            dest = part_of(target)
            if dest is None or dest[1] == source[1]:
                continue
            if dest[1] == "engine" and source[1] in WINDOWS:
                faults.append(f"{where}: the windows ({source[1]}) reach the engine only "
                              "through the record model")
            elif dest[1] == "engine" and not target.startswith(ENGINE_FACE):
                faults.append(f"{where}: {source[1]} reaches past the engine's public face "
                              f"({ENGINE_FACE})")
            if dest[2] > source[2]:
                faults.append(f"{where}: {source[1]} (floor {source[2]}) reaches up to "
                              f"{dest[1]} (floor {dest[2]})")
            elif dest[2] == source[2]:
                faults.append(f"{where}: {source[1]} and {dest[1]} stand on one floor "
                              f"({source[2]}) and stay apart")
            edges.setdefault(source[1], {}).setdefault(dest[1], where)

    # A circle between parts: any part that reaches itself again through the arrows drawn.
    def reaches(start):
        seen, stack, via = set(), [start], {}
        while stack:
            node = stack.pop()
            for nxt in edges.get(node, {}):
                if nxt == start:
                    chain, back = [node], node
                    while back in via:
                        back = via[back]
                        chain.append(back)
                    return list(reversed(chain))
                if nxt not in seen:
                    seen.add(nxt)
                    via[nxt] = node
                    stack.append(nxt)
        return None

    circles = set()
    for part in sorted(edges):
        chain = reaches(part)
        if chain:
            key = frozenset(chain)
            if key not in circles:
                circles.add(key)
                ring = chain + [chain[0]]
                links = "; ".join(edges[a][b] for a, b in zip(ring, ring[1:]))
                faults.append(f"circle {' -> '.join(ring)}: {links}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) break the floors "
              f"(base < text < engine < records < toolkit < programs)")
        return 1
    arrows = sum(len(v) for v in edges.values())
    print(f"check-layers: {len(files)} files, {includes} includes inside the tree, "
          f"{arrows} arrows between parts, none up, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
