#!/usr/bin/env python3
"""Finds file-local names that would clash in any unity batch of a target.

A unity build compiles a target's sources in batches, one translation unit each, so two files of a target
that define the same file-local name (in an anonymous namespace, or static) break the build once a change of
the file list puts them in one batch. This check compiles every source of each target as ONE translation
unit, front end only (-fsyntax-only, with the target's own flags from compile_commands.json), so that every
such pair shows now instead of when a later file shifts the batches.

    scripts/check-unity-clashes.py [build folder] [--jobs N] [target regex]

The build folder must be configured with the unity build (the default) and, with g++, have its precompiled
header built (`cmake --build <folder> --target qor_pch`; without it each unit parses the headers itself).
The target regex defaults to the libraries (^qor_). Prints the compiler's errors of each target that fails
and exits with 1 when there is one."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"')


def unity_targets(build, pattern, commands):
    """{target: (sources in batch order, one batch's path)} of every unity target matching pattern; only the
    batches the build compiles count (a folder configured before with other batch sizes keeps old ones)."""
    targets = {}
    files = os.path.join(build, "CMakeFiles")
    for entry in sorted(os.listdir(files)):
        if not entry.endswith(".dir") or not re.search(pattern, entry[:-4]):
            continue
        unity = os.path.join(files, entry, "Unity")
        if not os.path.isdir(unity):
            continue
        batches = sorted((name for name in os.listdir(unity)
                          if name.endswith(".cxx") and os.path.join(unity, name) in commands),
                         key=lambda name: int(re.search(r"_(\d+)_", name).group(1)))
        sources = []
        for batch in batches:
            with open(os.path.join(unity, batch), encoding="utf-8") as text:
                sources += [m.group(1) for m in map(UNITY_INCLUDE.match, text) if m]
        if sources:
            targets[entry[:-4]] = (sources, os.path.join(unity, batches[0]))
    return targets


def whole_unit_command(command, unit):
    """The batch's compile command turned into a front-end-only compile of `unit`."""
    words = shlex.split(command)
    result = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-MD", "-MMD"):
            continue
        result.append(word)
    return result + ["-fsyntax-only", unit]


def check(build, target, sources, command):
    unit = os.path.join(build, "unity-clashes", target + ".cxx")
    with open(unit, "w", encoding="utf-8") as text:
        text.write("".join('#include "%s"\n' % source for source in sources))
    run = subprocess.run(whole_unit_command(command, unit), cwd=build, capture_output=True, text=True)
    return target, run.returncode, run.stderr


def main():
    arguments = sys.argv[1:]
    jobs = 3
    if "--jobs" in arguments:
        at = arguments.index("--jobs")
        jobs = int(arguments[at + 1])
        del arguments[at:at + 2]
    build = os.path.abspath(arguments[0] if arguments else "build/release")
    pattern = arguments[1] if len(arguments) > 1 else "^qor_"
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as text:
        commands = {os.path.normpath(os.path.join(c["directory"], c["file"])): c["command"]
                    for c in json.load(text)}
    targets = unity_targets(build, pattern, commands)
    if not targets:
        print("no unity target matches %s in %s" % (pattern, build), file=sys.stderr)
        return 1
    os.makedirs(os.path.join(build, "unity-clashes"), exist_ok=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        runs = [pool.submit(check, build, target, sources, commands[batch])
                for target, (sources, batch) in targets.items()]
        for run in runs:
            target, status, errors = run.result()
            if status != 0:
                failed += 1
                print("%s: its sources do not compile as one unit\n%s" % (target, errors))
    print("%d of %d targets clash" % (failed, len(targets)) if failed else "%d targets: no clash" % len(targets))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
