#!/usr/bin/env python3
"""Writes one build folder's tests, renamed, for a CTest run of several builds.

    scripts/jointests.py OUT NAME BUILD TIMEOUT [LABELS]

The tests that CTest lists in the build folder BUILD (those with a label
matching the regular expression LABELS, when given, or with none matching it
when it starts with "!") are written to OUT/NAME/CTestTestfile.cmake, each
named NAME/<its name>, with its command and every property CTest gave it, and
TIMEOUT seconds unless it has its own. A CTestTestfile.cmake in OUT that names
each such folder (subdirs(NAME)) makes one CTest run of them all, which
schedules the tests of every build over the one set of processors (-j): two
CTest runs side by side each keep their own count, and twice as many
processes as processors cost the machine more than they gain. CTest's record
of each test's time, by which later runs start the longest first, is kept in
OUT; CTest reads back a name that holds a space by its first word only, so
from the second run in a folder such tests lose their place in that order
(scripts/timings.py reads the log instead).

CTest writes its log of the last run (BUILD/Testing/Temporary/LastTest.log)
even when it only lists the tests: list a folder before a run there, not
during or after one.
"""

import argparse
import json
import os
import subprocess
import sys


def bracket(value):
    """A CMake bracket argument holding value as it is."""
    text = str(value)
    level = 1
    while "]" + "=" * level + "]" in text:
        level += 1
    return "[" + "=" * level + "[" + text + "]" + "=" * level + "]"


def property_value(value):
    if isinstance(value, bool):
        return "ON" if value else "OFF"
    if isinstance(value, list):
        return ";".join(str(v) for v in value)
    return value


def listed(build, labels):
    command = ["ctest", "--show-only=json-v1"]
    if labels:
        command += ["-LE", labels[1:]] if labels.startswith("!") else ["-L", labels]
    done = subprocess.run(command, cwd=build, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("jointests: ctest could not list the tests of %s:\n%s" % (build, done.stderr))
    return json.loads(done.stdout)["tests"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out")
    ap.add_argument("name")
    ap.add_argument("build")
    ap.add_argument("timeout")
    ap.add_argument("labels", nargs="?")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    tests = listed(build, a.labels)
    if not tests:
        sys.exit("jointests: %s lists no test" % build)
    lines = ["# Written by scripts/jointests.py: the tests of %s." % build]
    for test in tests:
        if "command" not in test:
            sys.exit("jointests: %s's test %s has no command (is its program built?)" % (build, test["name"]))
        joined = bracket(a.name + "/" + test["name"])
        lines.append("add_test(%s %s)" % (joined, " ".join(bracket(arg) for arg in test["command"])))
        properties = {p["name"]: property_value(p["value"]) for p in test.get("properties", [])}
        properties.setdefault("TIMEOUT", a.timeout)
        lines.append("set_tests_properties(%s PROPERTIES %s)" % (
            joined, " ".join("%s %s" % (key, bracket(value)) for key, value in sorted(properties.items()))))
    folder = os.path.join(a.out, a.name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
