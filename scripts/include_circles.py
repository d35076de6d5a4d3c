#!/usr/bin/env python3
"""Lists the include circles among the units under a source folder.

A unit is a header with its source (src/shell/mainDlg.h and mainDlg.cpp are
"shell/mainDlg"). An include "a/b.h" that names a unit of the folder is an
arrow from the including unit to it. Every set of units that reach each other
through arrows is a circle. Exits 1 when there is one (with --most N, when
there are more than N).

    scripts/include_circles.py [--most N] [FOLDER]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)
SUFFIXES = (".h", ".hpp", ".cpp")


def units_of(folder):
    """Unit name -> the files it is made of."""
    units = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            if name.endswith(SUFFIXES):
                path = os.path.join(parent, name)
                unit = os.path.splitext(os.path.relpath(path, folder))[0].replace(os.sep, "/")
                units.setdefault(unit, []).append(path)
    return units


def arrows_of(units):
    arrows = {}
    for unit, paths in units.items():
        targets = set()
        for path in paths:
            with open(path, encoding="utf-8", errors="replace") as f:
                for included in INCLUDE.findall(f.read()):
                    target = os.path.splitext(included)[0]
                    if target != unit and target in units:
                        targets.add(target)
        arrows[unit] = sorted(targets)
    return arrows


def circles(arrows):
    """The strongly connected sets of more than one unit (Kosaraju, without
    recursion: first the finishing order, then the reversed arrows)."""
    order, seen = [], set()
    for start in sorted(arrows):
        if start in seen:
            continue
        seen.add(start)
        stack = [(start, iter(arrows[start]))]
        while stack:
            unit, rest = stack[-1]
            step = next(rest, None)
            if step is None:
                stack.pop()
                order.append(unit)
            elif step not in seen:
                seen.add(step)
                stack.append((step, iter(arrows[step])))
    back = {unit: [] for unit in arrows}
    for unit, targets in arrows.items():
        for target in targets:
            back[target].append(unit)
    found, placed = [], set()
    for start in reversed(order):
        if start in placed:
            continue
        group, todo = [], [start]
        placed.add(start)
        while todo:
            unit = todo.pop()
            group.append(unit)
            for source in back[unit]:
                if source not in placed:
                    placed.add(source)
                    todo.append(source)
        if len(group) > 1:
            found.append(sorted(group))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--most", type=int, default=0)
    parser.add_argument("folder", nargs="?", default="src")
    o = parser.parse_args()
    units = units_of(o.folder)
    found = circles(arrows_of(units))
    for group in found:
        print("circle: " + " <-> ".join(group))
    print(f"{len(found)} include circles among {len(units)} units")
    return 1 if len(found) > o.most else 0


if __name__ == "__main__":
    sys.exit(main())
