#!/usr/bin/env python3
"""Reads the project's includes and fails on a ring of units, a forbidden
folder arrow, or a second writer of the console's screen.

A unit is a header and the .cc of the same name (doorio/output.h and
doorio/output.cc); a unit depends on every unit whose header one of its files
includes. Calls go one way: each folder reads top-down, and folders call only
the folders below them. The one ring the design needs is the door layer's
line end and time update (a line end runs the time update, which may print).

Usage: scripts/check_includes.py [ROOT]     (ROOT defaults to the repository)
"""

import os
import re
import sys

# The folders each folder may include, besides itself and the standard library.
ALLOWED = {
    "platform": set(),
    "platform/fake": {"platform"},
    "common": {"platform"},
    "doorio": {"common", "platform"},
    "door": {"doorio", "common", "platform"},
    "sysop": {"common", "platform"},
    "demo": {"common", "platform"},
}
# Headers of a folder a folder may include otherwise, that it may not: the
# door reaches the caller's line only through the door layer, and swsysop has
# no line at all.
DRIVER = {"platform/fossil.h", "platform/line.h", "platform/telnet.h"}
FORBIDDEN = {"door": DRIVER, "sysop": DRIVER}
# The console's screen has one writer in each program, the unit every other
# reaches it through: the door's in doorio, swsysop's own.
CONSOLE_SCREEN = "platform/console_screen.h"
CONSOLE_WRITERS = {"doorio": "doorio/console", "sysop": "sysop/console"}
# Tests and benchmarks may reach whatever they exercise, and the fakes.
TEST_FOLDERS = {"tests", "tests/harness", "tests/bench", "fuzz", "tools"}

# The only ring allowed: the units that the line end and the time update tie.
ALLOWED_RING = {"doorio/output", "doorio/time_keeping"}

# Made by the build, not in the tree.
GENERATED = {"swapola_version.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = re.compile(r"\.(cc|h)$")


def folder_of(path):
    return os.path.dirname(path)


def unit_of(path):
    return SOURCE.sub("", path)


def is_test(path):
    name = os.path.basename(path)
    return (
        name.endswith("_test.cc")
        or name.endswith("_test.h")
        or name.endswith("test_fixture.h")
        or "/bench/" in "/" + path
        or folder_of(path) in TEST_FOLDERS
    )


def sources(root):
    for top in list(ALLOWED) + sorted(TEST_FOLDERS):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            path = os.path.join(top, name)
            if SOURCE.search(name) and os.path.isfile(os.path.join(root, path)):
                yield path
        bench = os.path.join(base, "bench")
        if os.path.isdir(bench):
            for name in sorted(os.listdir(bench)):
                if SOURCE.search(name):
                    yield os.path.join(top, "bench", name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    graph = {}
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            included = INCLUDE.findall(f.read())
        here = folder_of(path)
        for inc in included:
            if inc in GENERATED:
                continue
            there = folder_of(inc)
            if not os.path.isfile(os.path.join(root, inc)):
                problems.append(f"{path}: includes {inc}, which is not in the tree")
                continue
            if not is_test(path):
                if is_test(inc):
                    problems.append(f"{path}: includes the test file {inc}")
                elif there != here and there not in ALLOWED.get(here, set()):
                    problems.append(f"{path}: {here} may not include {inc}")
                elif inc in FORBIDDEN.get(here, set()):
                    problems.append(f"{path}: {here} may not include {inc}, the line driver")
                elif inc == CONSOLE_SCREEN and here not in ("platform", "platform/fake"):
                    writer = CONSOLE_WRITERS.get(here)
                    if unit_of(path) != writer:
                        only = f"only {writer} writes" if writer else f"no unit of {here} writes"
                        problems.append(f"{path}: may not include {inc}: {only} the console's screen")
            if not is_test(path) and not is_test(inc) and there == here:
                a, b = unit_of(path), unit_of(inc)
                if a != b:
                    graph.setdefault(a, set()).add(b)

    # Rings are the strongly connected components of more than one unit.
    index, low, stack, on, rings = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            ring = set()
            while True:
                w = stack.pop()
                on.discard(w)
                ring.add(w)
                if w == v:
                    break
            if len(ring) > 1:
                rings.append(ring)

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    for ring in rings:
        if ring != ALLOWED_RING:
            problems.append("ring of units: " + " <-> ".join(sorted(ring)))

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include problem(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
