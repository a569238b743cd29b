#!/usr/bin/env python3
"""Checks the order of includes inside curves/ (docs/curves-layout.md).

The rooms of curves/ are listed below from the lowest to the highest. A file may include files of its own
room, of the rooms below it and of the libraries below curves/, never a file of a room above it. No two
units (X.h with X.cpp) may include each other, directly or through others. Prints every offending include
and exits with 1 when there is one."""
import os
import re
import sys

# The rooms from the lowest to the highest; "" is the top of curves/ itself.
ROOMS = ["", "transforms", "drawing", "statistics", "commands", "online", "templates", "dialogs", "panel"]
# The libraries below curves/ that its files may include.
LOWER_LIBRARIES = ["datasources", "model", "platform"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(path):
    """The room of a path relative to curves/ ("" for a file at its top)."""
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else ""


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    curves = os.path.join(top, "curves")
    problems = []
    units = {}  # unit ("drawing/AreaAxes") -> units it includes
    for folder, _, names in sorted(os.walk(curves)):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), curves).replace(os.sep, "/")
            room = room_of(path)
            if room not in ROOMS:
                problems.append(f"curves/{path}: the room '{room}' has no place in the order")
                continue
            unit = path.rsplit(".", 1)[0]
            uses = units.setdefault(unit, set())
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    library = target.split("/")[0]
                    where = f"curves/{path}:{number}: {target}"
                    if library != "curves":
                        if "/" in target and library not in LOWER_LIBRARIES:
                            problems.append(f"{where} belongs to a library above curves/")
                        continue
                    included = target[len("curves/"):]
                    included_room = room_of(included)
                    if included_room in ROOMS and ROOMS.index(included_room) > ROOMS.index(room):
                        problems.append(f"{where} lies in a room above '{room or 'curves/'}'")
                    included_unit = included.rsplit(".", 1)[0]
                    if included_unit != unit:
                        uses.add(included_unit)
    problems += [f"include cycle: {' -> '.join(cycle)}" for cycle in cycles(units)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-include-order: {len(problems)} problem(s) with the order of includes", file=sys.stderr)
        return 1
    return 0


def cycles(units):
    """The include cycles among the units: one for every include that leads back to a unit on the way."""
    found = []
    state = {}  # unit -> 1 while on the current path, 2 when done
    path = []

    def visit(unit):
        state[unit] = 1
        path.append(unit)
        for used in sorted(units.get(unit, ())):
            if state.get(used) == 1:
                found.append(path[path.index(used):] + [used])
            elif used not in state:
                visit(used)
        path.pop()
        state[unit] = 2

    for unit in sorted(units):
        if unit not in state:
            visit(unit)
    return found


if __name__ == "__main__":
    sys.exit(main())
