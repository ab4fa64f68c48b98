"""include_cycles.py <source tree>: fails, naming each cycle, when units of src/ include each other
round in a circle. A unit is a header with its source file (library/sqlite.h and .cpp), or a
header alone; it uses another when either of its files includes that one's header, named from
src/ or from the including file's folder. Without a cycle the units stand in layers, each
including only the layers below it."""
import os
import sys

from source_includes import included_headers


def units_of(src):
    """Each unit of the tree, with the units it includes and, for each of those, the file that does."""
    units = {}
    for folder, _, files in os.walk(src):
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, file)
            unit = os.path.splitext(os.path.relpath(path, src))[0].replace(os.sep, "/")
            uses = units.setdefault(unit, {})
            for header in included_headers(src, path):
                used = os.path.splitext(header)[0]
                if used != unit:
                    uses.setdefault(used, os.path.relpath(path, src).replace(os.sep, "/"))
    return units


def cycle_through(units, start):
    """The shortest cycle from `start` back to it, as a list of units, or None."""
    paths = {start: [start]}
    queue = [start]
    while queue:
        unit = queue.pop(0)
        for used in sorted(units.get(unit, {})):
            if used == start:
                return paths[unit] + [start]
            if used not in paths:
                paths[used] = paths[unit] + [used]
                queue.append(used)
    return None


def main(root):
    units = units_of(os.path.join(root, "src"))
    seen = set()
    problems = []
    for unit in sorted(units):
        if unit in seen:
            continue
        cycle = cycle_through(units, unit)
        if cycle is None:
            continue
        seen.update(cycle)
        steps = [f"{units[a][b]} includes {b}.h" for a, b in zip(cycle, cycle[1:])]
        problems.append(f"{' -> '.join(cycle)}: " + "; ".join(steps))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
