#!/usr/bin/env bash
# The layers hold: each file of the platform, the port layer, the engine, the
# title and the host bridge includes its own floor and the floors beneath it
# only. A file's floor is its folder; an include's floor is the floor of the
# file it reaches, found as the compiler finds it: a quoted name beside the
# including file first ("../" climbing from there), then under the include
# roots (the tree, platform/, libraries/, host/), for quoted and bracketed
# names alike; an #include_next reaches the next such file that is not the
# including one. A bracketed name found in none of them is the system's; a
# quoted one is a fault. Tests, benches and the data tools stand above all of
# it, so a floored file that reaches them reaches up.
#
# Every source and header is read (.inl, .inc and the like too) as the
# preprocessor reads it: lines ending in a backslash joined, comments taken
# out, so a directive after a comment counts and one inside a comment or a
# string does not. An include of a macro counts when the same file defines
# the macro as a quoted or bracketed name; any other macro include fails,
# naming the file, as the check cannot tell what it reaches.
#
# Fails, naming each include that reaches up, unless the design ties that file
# to that very header (the exceptions below), and names each exception that
# no longer matches an include, so the list stays the one in docs/DESIGN.md.
# A source in a folder no floor places (a new folder of game/ or of the
# engine, a second library under libraries/) fails too, naming the folder
# once: its floor is for the design to say, not for the check to guess.
#
#   scripts/layers.sh              checks the tree
#   scripts/layers.sh --self-test  also shows that the check catches a second
#                                  upward include from an excepted file and an
#                                  upward include written in each form it
#                                  reads (bracketed, "../", a macro, a
#                                  continued line, after a comment,
#                                  #include_next, in an .inl file), fails on
#                                  a macro include it cannot read and on a
#                                  new folder of the title or the engine and
#                                  a second library, and reads no include
#                                  out of a comment or a string
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - "$@" <<'EOF'
import os
import re
import subprocess
import sys

# The floors, bottom up (docs/DESIGN.md, "Floors").
FLOORS = ("platform port core data render scene ui world particle threed tools wiring "
          "foundation progress hub minigames menus flow host").split()
RANK = {name: i for i, name in enumerate(FLOORS)}
# The engine's floors, each a folder of libraries/dslib/, and the title's,
# each a folder of game/.
ENGINE_FLOORS = FLOORS[FLOORS.index("core"):FLOORS.index("wiring")]
TITLE_FLOORS = FLOORS[FLOORS.index("foundation"):FLOORS.index("host")]
ABOVE = len(FLOORS)  # tests, benches, the data tools: above every floor
# The engine's wiring, on a floor of its own: these create every service, run
# one frame across the floors and switch states behind wipes.
WIRING = {"libraries/dslib/core/GlobalTable.cpp", "libraries/dslib/core/RootObject.cpp",
          "libraries/dslib/core/BaseGame.cpp"}
# Where the design itself ties a file to a header on a higher floor: the file,
# then each header it may include. docs/DESIGN.md gives each one's reason.
EXCEPTIONS = """
libraries/dslib/core/Input.cpp: libraries/dslib/world/KeyCombo.h
libraries/dslib/data/SpriteResourceData.cpp: libraries/dslib/render/TextureVramManager.h
libraries/dslib/data/CorvaneSystemResource.cpp: libraries/dslib/render/TextureVramManager.h
libraries/dslib/data/Persistence.cpp: libraries/dslib/tools/PanicScreen.h
"""

ROOTS = ("", "platform", "libraries", "host")
SOURCE = re.compile(r"\.(h|hh|hpp|hxx|c|cc|cpp|cxx|inc|inl|ipp|tpp)$")
# A directive's name and the rest of its logical line.
DIRECTIVE = re.compile(r"^\s*#\s*([A-Za-z_]\w*)\b\s*(.*?)\s*$")
HEADER_NAME = re.compile(r'^(?:"([^"]*)"|<([^>]*)>)$')
MACRO_NAME = re.compile(r"^[A-Za-z_]\w*$")


def raw_string_prefix(text, quote):
    """Whether the '"' at quote opens a raw string (R, u8R, uR, UR or LR
    standing as a token of its own before it)."""
    prefix = re.search(r"(?:u8|u|U|L)?R$", text[max(0, quote - 3):quote])
    if not prefix:
        return False
    start = quote - len(prefix.group())
    return start == 0 or not (text[start - 1].isalnum() or text[start - 1] == "_")


def logical_lines(text):
    """The file's lines as the preprocessor reads them: a line ending in "\\"
    joined to the next, and each comment a single space (so a directive that
    follows a comment, even one of several lines, starts its line). String and
    character literals are kept whole, so a "//" or "/*" inside one is no
    comment."""
    text = re.sub(r"\\[ \t]*\r?\n", "", text)
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            out.append(" ")
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif c == '"' and raw_string_prefix(text, i):
            # A raw string: nothing inside it is a comment or an escape.
            open_end = text.find("(", i)
            close = text.find(")" + text[i + 1:open_end] + '"', open_end) if open_end >= 0 else -1
            end = n if close < 0 else close + len(text[i + 1:open_end]) + 2
            out.append(text[i:end].replace("\n", " "))
            i = end
        elif c == '"' or (c == "'" and not re.search(r"(?:^|[^\w.])\d[\w.']*$", text[max(0, i - 40):i])):
            # A string or character literal (a "'" inside a number is a digit
            # separator), up to its unescaped close or the end of its line.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            j = i
            while j < n and text[j] not in "/\"'":
                j += 1
            if j == i:
                j += 1
            out.append(text[i:j])
            i = j
    return "".join(out).splitlines()


def includes(lines):
    """Each include directive of the lines: (directive, operand, quote, name),
    quote and name empty for an operand that is no header name. A macro
    defined in the same lines as a header name stands for that name."""
    defines = {}
    found = []
    for line in lines:
        match = DIRECTIVE.match(line)
        if not match:
            continue
        directive, operand = match.groups()
        if directive == "define":
            parts = operand.split(None, 1)
            if parts and MACRO_NAME.match(parts[0]):
                defines[parts[0]] = parts[1].strip() if len(parts) > 1 else ""
            continue
        if directive == "undef":
            defines.pop(operand.strip(), None)
            continue
        if directive not in ("include", "include_next"):
            continue
        name = operand
        for _ in range(8):  # a macro may stand for another macro, not for ever
            if not MACRO_NAME.match(name) or name not in defines:
                break
            name = defines[name]
        header = HEADER_NAME.match(name)
        if not header:
            found.append((directive, operand, "", ""))
        elif header.group(1) is not None:
            found.append((directive, operand, '"', header.group(1)))
        else:
            found.append((directive, operand, "<", header.group(2)))
    return found


def exceptions():
    allowed = set()
    for entry in re.sub(r"\n\s+", " ", EXCEPTIONS).strip().splitlines():
        file, headers = entry.split(":", 1)
        allowed.update((file, header) for header in headers.split())
    return allowed


class Unplaced(Exception):
    """A file in a folder the floors do not place: the folder and why."""

    def __init__(self, folder, why):
        super().__init__(folder)
        self.folder, self.why = folder, why


def floor(path):
    if path in WIRING:
        return RANK["wiring"], "wiring"
    part = path.split("/")
    if part[0] == "libraries":
        # Only the engine's library has floors; another library beside it is
        # not read as the engine's.
        if len(part) < 3 or part[1] != "dslib":
            folder = "libraries/" + (part[1] + "/" if len(part) > 2 else "")
            raise Unplaced(folder, "a library the floors do not place (only libraries/dslib/ has floors)")
        if len(part) < 4 or part[2] not in ENGINE_FLOORS:
            folder = "libraries/dslib/" + (part[2] + "/" if len(part) > 3 else "")
            raise Unplaced(folder, "a folder of the engine on none of its floors (" + ", ".join(ENGINE_FLOORS) + ")")
        return RANK[part[2]], part[2]
    if part[0] == "host" and len(part) > 2 and part[1] == "port":
        return RANK["port"], "port"
    if part[0] == "game":
        if len(part) < 3 or part[1] not in TITLE_FLOORS:
            folder = "game/" + (part[1] + "/" if len(part) > 2 else "")
            raise Unplaced(folder, "a folder of the title on none of its floors (" + ", ".join(TITLE_FLOORS) + ")")
        return RANK[part[1]], part[1]
    if part[0] in ("platform", "host"):
        return RANK[part[0]], part[0]
    return ABOVE, "above the floors"


def resolve(including, directive, quote, name, tracked):
    """The tracked file the include reaches, "" for a system header, None when
    a quoted name reaches nothing. An include_next reaches the next file of the
    name under the roots that is not the including file itself."""
    places = ([os.path.dirname(including)] if quote == '"' and directive == "include" else []) + list(ROOTS)
    for place in places:
        path = os.path.normpath(os.path.join(place, name))
        if path in tracked and not (directive == "include_next" and path == including):
            return path
    return None if quote == '"' and directive == "include" else ""


def check(scratch=None):
    """The faults of the tree, each a line; scratch maps a file to text read as
    if the file ended with it too, or held only it when the tree has no such
    file (the self-test's scratch changes)."""
    scratch = scratch or {}
    listed = subprocess.run(["git", "ls-files", "-z"], check=True, capture_output=True, text=True).stdout
    tracked = set(filter(None, listed.split("\0"))) | set(scratch)
    floored = sorted(f for f in tracked if SOURCE.search(f) and f.split("/")[0] in ("platform", "host", "libraries", "game"))
    allowed = exceptions()
    used = set()
    faults = []
    unplaced = {}  # a folder the floors do not place: why

    def placed(path):
        try:
            return floor(path)
        except Unplaced as folder:
            unplaced.setdefault(folder.folder, folder.why)
            return None

    for file in floored:
        own = placed(file)
        if own is None:
            continue
        own, own_name = own
        text = ""
        if os.path.exists(file):
            with open(file, encoding="utf-8", errors="replace") as source:
                text = source.read()
        if file in scratch:
            text += "\n" + scratch[file] + "\n"
        for directive, operand, quote, name in includes(logical_lines(text)):
            if not quote:
                faults.append(f"layers: {file} has #{directive} {operand}, which names no header this check can "
                              "read (a macro defined in the same file as a quoted or bracketed name is read)")
                continue
            shown = quote + name + ('"' if quote == '"' else ">")
            target = resolve(file, directive, quote, name, tracked)
            if target is None:
                faults.append(f"layers: {file} includes {shown}, which is no file of the tree (a new file not added to git yet?)")
                continue
            if not target:
                continue
            up = placed(target)
            if up is None or up[0] <= own:
                continue
            up, up_name = up
            if (file, target) in allowed:
                used.add((file, target))
                continue
            faults.append(f"layers: {file} (floor {own_name}) includes {shown}, {target} (floor {up_name})")
    for folder, why in sorted(unplaced.items()):
        faults.append(f"layers: {folder} is {why}: give it a floor in scripts/layers.sh and docs/DESIGN.md "
                      "(\"Floors\"), or move its files to a floor's folder")
    for file, header in sorted(allowed - used):
        faults.append(f"layers: the exception {file} -> {header} matches no include that reaches up")
    return faults


def self_test():
    # Each scratch change must fail, naming its file and what it reaches; the
    # tree as it is must pass.
    core = "libraries/dslib/core/Timers.cpp"
    world = "libraries/dslib/world/KeyCombo.h (floor world)"
    cases = [
        ("a second upward include from an excepted file", "libraries/dslib/core/Input.cpp",
         '#include "dslib/world/Camera2D.h"', "libraries/dslib/world/Camera2D.h (floor world)"),
        ("a bracketed include", core, "#include <dslib/world/KeyCombo.h>", world),
        ('a "../" include', "game/foundation/Hud.cpp",
         '#include "../hub/FactoryLevel.h"', "game/hub/FactoryLevel.h (floor hub)"),
        ("a macro include", core, '#define COMBO_HEADER "dslib/world/KeyCombo.h"\n#include COMBO_HEADER', world),
        ("a macro include it cannot resolve", core, "#include DSLIB_CONFIG_HEADER",
         "#include DSLIB_CONFIG_HEADER, which names no header"),
        ("a line continued with a backslash", core, '#include \\\n    "dslib/world/KeyCombo.h"', world),
        ("a directive after a comment", core, '/* the combos */ #include "dslib/world/KeyCombo.h"', world),
        ("a directive after a comment of several lines", core,
         '/* the combos,\n   read below */ #include "dslib/world/KeyCombo.h"', world),
        ("an include_next", core, "#include_next <dslib/world/KeyCombo.h>", world),
        ("an .inl file", "libraries/dslib/core/Scratch.inl", '#include "dslib/world/KeyCombo.h"', world),
        # A folder no floor places fails once, named, whatever its files include.
        ("a new folder of the title", "game/sounds/Scratch.cpp", "#include <cstddef>",
         "a folder of the title on none of its floors", "game/sounds/"),
        ("a new folder of the engine", "libraries/dslib/audio/Scratch.cpp", "#include <cstddef>",
         "a folder of the engine on none of its floors", "libraries/dslib/audio/"),
        ("a second library, not read as the engine", "libraries/zlib/core/Scratch.h",
         '#include "dslib/world/KeyCombo.h"', "a library the floors do not place", "libraries/zlib/"),
    ]
    ok = True
    for what, file, text, expected, *named in cases:
        faults = check({file: text})
        caught = [f for f in faults if f.startswith(f"layers: {named[0] if named else file} ") and expected in f]
        shown = text.replace("\n", "\\n")
        print(f"self-test: {what} ({shown} in {file}): " + (caught[0] if caught else "NOT CAUGHT"))
        # Only that line: the folder's files are not judged as another floor's.
        ok = ok and bool(caught) and len([f for f in faults if file in f or (named and named[0] in f)]) == 1
    # And what must not be read as an include: a directive inside a comment or
    # a string.
    quiet = '// #include "dslib/world/KeyCombo.h"\n/*\n#include "dslib/world/KeyCombo.h"\n*/\n' \
        'const char* s = "/*"; // */ #include "dslib/world/KeyCombo.h"\n' \
        'const char* r = R"(\n#include "dslib/world/KeyCombo.h"\n)";'
    stray = [f for f in check({core: quiet}) if f.startswith(f"layers: {core} ")]
    print("self-test: includes inside comments and strings: " + (stray[0] if stray else "not read as includes"))
    return ok and not stray


if sys.argv[1:] not in ([], ["--self-test"]):
    sys.exit("usage: scripts/layers.sh [--self-test]")
if sys.argv[1:] == ["--self-test"] and not self_test():
    sys.exit(1)
faults = check()
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
EOF
