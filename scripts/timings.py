#!/usr/bin/env python3
"""Where a build's and a test run's time went.

    scripts/timings.py BUILD_DIR [BUILD_DIR...]

For each build folder (made with the Ninja generator, as scripts/run.sh and
scripts/test.sh make them) it reads Ninja's log of the last build of every
output and prints, per kind of step, how many steps ran, their summed time
(CPU-seconds, near enough: each step is one process) and the wall time from the
first step's start to the last one's end: compiling, precompiled headers,
linking, the demo data (art, voices, sounds, tables) and the rest. The ten
slowest steps of each kind follow with -v.

When CTest ran in the folder, it also prints each test program's summed test
time in CTest's log of the last run there (Testing/Temporary/LastTest.log),
slowest first, and how many of the folder's tests that run ran; with -v, its
ten slowest tests. A program whose tests each run in a process of their own
pays its start-up once per test. scripts/test.sh runs most tests of both
builds from the sanitizer build's joined/ folder (scripts/jointests.py): that
folder's run is told with the sanitizer build's (or name it), its programs
named after their build folders. Nothing in the folders is written.
"""

import os
import re
import sys
from collections import defaultdict


def kind_of(output, build):
    # Ninja names some outputs by their absolute path.
    prefix = os.path.abspath(build) + "/"
    if output.startswith(prefix):
        output = output[len(prefix):]
    if output.endswith(".o"):
        return "compile"
    if output.endswith((".gch", ".pch")):
        return "precompiled headers"
    if output.startswith(("data/", "install/")) or "/install/" in output:
        return "demo data"
    base = os.path.basename(output)
    if output.endswith((".a", ".so")) or base.startswith(("test_", "fuzz_", "bench_")) \
            or output.startswith(("tools/", "platform/", "host/", "tests/")) and "." not in base:
        return "link"
    return "other"


def read_ninja_log(build):
    """The last run of every build step: {(start, end, hash): [outputs]}."""
    path = os.path.join(build, ".ninja_log")
    if not os.path.exists(path):
        return None
    latest = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            start, end, _, output, command_hash = parts
            latest[output] = (int(start), int(end), command_hash)
    steps = defaultdict(list)
    for output, key in latest.items():
        steps[key].append(output)
    return steps


def report_build(build, verbose):
    steps = read_ninja_log(build)
    if steps is None:
        print(f"{build}: no .ninja_log (not a Ninja build, or never built)")
        return
    by_kind = defaultdict(list)
    for (start, end, _), outputs in steps.items():
        by_kind[kind_of(min(outputs), build)].append((end - start, start, end, min(outputs)))
    print(f"{build}")
    print(f"  {'step':<22}{'count':>7}{'summed s':>11}{'wall s':>9}")
    total_sum = 0
    first, last = None, None
    for kind in ("compile", "precompiled headers", "link", "demo data", "other"):
        rows = by_kind.get(kind)
        if not rows:
            continue
        summed = sum(r[0] for r in rows) / 1000
        start = min(r[1] for r in rows)
        end = max(r[2] for r in rows)
        first = start if first is None else min(first, start)
        last = end if last is None else max(last, end)
        total_sum += summed
        print(f"  {kind:<22}{len(rows):>7}{summed:>11.1f}{(end - start) / 1000:>9.1f}")
    print(f"  {'all':<22}{sum(len(v) for v in by_kind.values()):>7}{total_sum:>11.1f}"
          f"{(last - first) / 1000 if first is not None else 0:>9.1f}")
    if verbose:
        for kind, rows in by_kind.items():
            print(f"  slowest {kind}:")
            for duration, _, _, output in sorted(rows, reverse=True)[:10]:
                print(f"    {duration / 1000:8.1f}  {output}")


def last_run(folder):
    """The tests of the last CTest run in FOLDER, from its log of that run
    (Testing/Temporary/LastTest.log): [(name, command, seconds)], and the
    number of tests the folder had then (None without a log)."""
    path = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return [], None
    # Each test's part of the log starts with "N/M Testing: NAME" and ends
    # with '"NAME" end time: ...'; between them come its command, its output
    # and CTest's "Test time =". A test's name may hold any character, spaces
    # too, and its output may hold lines like CTest's own: within a part the
    # first command and the last time are CTest's.
    tests = []
    expected = None
    name = command = seconds = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if name is None:
                header = re.match(r"(\d+)/(\d+) Testing: (.*)$", line)
                if header:
                    expected = int(header.group(2))
                    name, command, seconds = header.group(3), None, None
                continue
            if command is None and line.startswith("Command: "):
                command = re.findall(r'"([^"]*)"', line[len("Command: "):])
            elif line.startswith("Test time = "):
                seconds = float(line.split("=", 1)[1].split()[0])
            elif line.startswith(f'"{name}" end time:'):
                tests.append((name, command or [], seconds or 0.0))
                name = None
    return tests, expected


def program_of(command, folder):
    """What a test runs: the program's file name; a CMake script's name
    (cmake -P SCRIPT) for a test that runs one."""
    if not command or not command[0]:
        return "(no program found)"
    if os.path.basename(command[0]) == "cmake" and "-P" in command[:-1]:
        return "cmake -P " + os.path.basename(command[command.index("-P") + 1])
    return program_name(command[0], folder)


def program_name(path, build):
    """The program's file name, led by the name of the build folder it was
    built in when that is not BUILD (a folder scripts/jointests.py wrote)."""
    name = os.path.basename(path)
    folder = os.path.dirname(os.path.abspath(path))
    if folder == os.path.abspath(build) or folder.startswith(os.path.abspath(build) + os.sep):
        return name
    while folder != os.path.dirname(folder) and not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        folder = os.path.dirname(folder)
    return os.path.basename(folder) + "/" + name if folder != os.path.dirname(folder) else name


def report_tests(folder, verbose):
    tests, expected = last_run(folder)
    if expected is None:
        return
    summed = defaultdict(float)
    counts = defaultdict(int)
    for _, command, seconds in tests:
        program = program_of(command, folder)
        summed[program] += seconds
        counts[program] += 1
    # CTest numbers each test among all the folder's tests, run or not.
    print(f"  the last CTest run in {folder}: {len(tests)} of the folder's {expected} tests")
    if not tests:
        return
    width = max(len(program) for program in summed) + 2
    print(f"  {'test program':<{width}}{'tests':>7}{'summed s':>11}")
    for program, seconds in sorted(summed.items(), key=lambda item: -item[1]):
        print(f"  {program:<{width}}{counts[program]:>7}{seconds:>11.1f}")
    print(f"  {'all':<{width}}{len(tests):>7}{sum(summed.values()):>11.1f}")
    if verbose:
        print("  slowest tests:")
        for name, _, seconds in sorted(tests, key=lambda test: -test[2])[:10]:
            print(f"    {seconds:8.1f}  {name}")


def main(argv):
    verbose = "-v" in argv
    builds = [a for a in argv if a != "-v"]
    if not builds:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    given = {os.path.abspath(build) for build in builds}
    for build in builds:
        report_build(build, verbose)
        report_tests(build, verbose)
        # scripts/test.sh runs most tests of both builds from a folder in the
        # sanitizer build's (scripts/jointests.py): its run is told with it.
        joined = os.path.join(build, "joined")
        if os.path.abspath(joined) not in given and os.path.exists(os.path.join(joined, "CTestTestfile.cmake")):
            report_tests(joined, verbose)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
