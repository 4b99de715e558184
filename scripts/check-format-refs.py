#!/usr/bin/env python3
"""Fails when a section tag (a section sign and a number, as in "docs/jet-format.md §4.7") in the
tree names a section that its document does not have.

A tag belongs to the document named by the nearest docs/NAME.md before it on the same line; a
tag without one on its line belongs to the document the file's opening comment names (a file
whose tags all cite one document says so once, at the top). A tag in a document of docs/ may
name a section of that document itself. A section exists where the document has a heading that
begins with its number ("### 4.7 Long values" gives 4.7, "## 4. Rows" gives 4).

Usage: check-format-refs.py [SOURCE_DIR]   (default: the folder above this script)
Prints one line for each tag that resolves nowhere and exits 1, or a summary and exits 0.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from treefiles import tracked_files  # noqa: E402

TAG = re.compile(r"§\s?(\d+(?:\.\d+)*)")
DOC = re.compile(r"(docs/[\w./-]+\.md)")
HEADING = re.compile(r"^#{1,6}\s+(\d+(?:\.\d+)*)\.?\s")


def read_text(path):
    """The file's lines, or None for a file that is no UTF-8 text (an image, say)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data:
            return None
        return data.decode("utf-8").splitlines()
    except (OSError, UnicodeDecodeError):
        return None


def opening_comment_doc(lines):
    """The document a file's opening comment names: its first docs/NAME.md before any code."""
    for line in lines:
        text = line.strip()
        if not text:
            continue
        if text.startswith(("//", "#", "/*", "*", '"""', "--")) or text.endswith("*/"):
            m = DOC.search(text)
            if m:
                return m.group(1)
            continue
        break
    return None


def sections_of(root, doc, cache):
    if doc not in cache:
        lines = read_text(os.path.join(root, doc))
        cache[doc] = None if lines is None else {
            m.group(1) for m in map(HEADING.match, lines) if m}
    return cache[doc]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    cache = {}
    faults = []
    tags = 0
    for path in sorted(tracked_files(root)):
        lines = read_text(os.path.join(root, path))
        if lines is None:
            continue
        default = opening_comment_doc(lines)
        if path.startswith("docs/") and path.endswith(".md"):
            default = path
        for number, line in enumerate(lines, 1):
            for m in TAG.finditer(line):
                tags += 1
                named = DOC.findall(line[:m.start()])
                doc = named[-1] if named else default
                where = f"{path}:{number}: §{m.group(1)}"
                if doc is None:
                    faults.append(f"{where} names no document (write docs/NAME.md before it, "
                                  "or name the document in the file's opening comment)")
                    continue
                sections = sections_of(root, doc, cache)
                if sections is None:
                    faults.append(f"{where}: {doc} does not exist")
                elif m.group(1) not in sections:
                    faults.append(f"{where}: {doc} has no section {m.group(1)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-format-refs: {len(faults)} of {tags} section tags resolve nowhere")
        return 1
    print(f"check-format-refs: {tags} section tags, each names a section that exists "
          f"({', '.join(sorted(cache))})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
