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
time from CTest's record of the last run (Testing/Temporary/CTestCostData.txt),
slowest first: a program whose tests each run in a process of their own pays
its start-up once per test. scripts/test.sh runs most tests of both builds
from build-test/joined/ (scripts/jointests.py): name that folder too, and its
programs are named after their build folders. The folders' logs of their last
runs are left as they were.
"""

import json
import os
import subprocess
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


def test_programs(build):
    """{test name: program} from CTest's own list of the tests."""
    # CTest writes its log of the last run even when it only lists: the log
    # of the run this reports on, which tells why a test failed, is put back.
    log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    kept = None
    if os.path.exists(log):
        with open(log, "rb") as f:
            kept = f.read()
    try:
        listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                                 text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    finally:
        if kept is not None:
            with open(log, "wb") as f:
                f.write(kept)
    programs = {}
    for test in json.loads(listing).get("tests", []):
        command = test.get("command") or ["?"]
        programs[test["name"]] = program_name(command[0], build)
    return programs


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


def report_tests(build):
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if not os.path.exists(path):
        return
    programs = test_programs(build)
    summed = defaultdict(float)
    counts = defaultdict(int)
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3 or parts[0] == "---":
                continue
            name, _, cost = parts
            program = programs.get(name)
            if program is None:
                continue
            summed[program] += float(cost)
            counts[program] += 1
    if not summed:
        return
    print(f"  {'test program (last run)':<34}{'tests':>7}{'summed s':>11}")
    for program, seconds in sorted(summed.items(), key=lambda item: -item[1]):
        print(f"  {program:<34}{counts[program]:>7}{seconds:>11.1f}")
    print(f"  {'all':<34}{sum(counts.values()):>7}{sum(summed.values()):>11.1f}")


def main(argv):
    verbose = "-v" in argv
    builds = [a for a in argv if a != "-v"]
    if not builds:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    for build in builds:
        report_build(build, verbose)
        report_tests(build)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
