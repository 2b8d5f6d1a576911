#!/usr/bin/env python3
"""Prints which folders of src/ include which: one line per edge,
"from -> to (files)", e.g. to check that the core includes no platform
and the seam knows nothing of the runtime.

    tools/include_graph.py [SRC]     default: src beside this script
"""
import collections
import pathlib
import re
import sys


def folder(path, src):
    parts = path.relative_to(src).parts
    if len(parts) == 1:
        return parts[0]  # main_*.cpp
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src"
    edges = collections.Counter()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        here = folder(path, src)
        for line in path.read_text(errors="replace").splitlines():
            m = re.match(r'#include "([^"]+)"', line)
            if not m or not (src / m.group(1)).exists():
                continue
            there = folder(src / m.group(1), src)
            if there != here:
                edges[(here, there)] += 1
    for (here, there), count in sorted(edges.items()):
        print(f"{here} -> {there} ({count})")


main()
