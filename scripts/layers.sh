#!/usr/bin/env bash
# The layers hold: each file of the platform, the port layer, the engine, the
# title and the host bridge includes its own floor and the floors beneath it
# only. A file's floor is its folder; an include's floor is the floor of the
# file it reaches, found as the compiler finds it: a quoted name beside the
# including file first ("../" climbing from there), then under the include
# roots (the tree, platform/, libraries/, host/), for quoted and bracketed
# names alike. A bracketed name found in none of them is the system's; a quoted
# one is a fault. Tests, benches and the data tools stand above all of it, so
# a floored file that reaches them reaches up.
#
# Fails, naming each include that reaches up, unless the design ties that file
# to that very header (the exceptions below), and names each exception that
# no longer matches an include, so the list stays the one in docs/DESIGN.md.
#
#   scripts/layers.sh              checks the tree
#   scripts/layers.sh --self-test  also shows that the check catches a second
#                                  upward include from an excepted file, a
#                                  bracketed include and a "../" include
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
ABOVE = len(FLOORS)  # tests, benches, the data tools: above every floor
# The engine's wiring, on a floor of its own: these create every service, run
# one frame across the floors and switch states behind wipes.
WIRING = {"libraries/dslib/core/GlobalTable.cpp", "libraries/dslib/core/RootObject.cpp",
          "libraries/dslib/core/BaseGame.cpp"}
# Where the design itself ties a file to a header on a higher floor: the file,
# then each header it may include. docs/DESIGN.md gives each one's reason.
EXCEPTIONS = """
host/port/engine/EngineCrc.cpp: libraries/dslib/core/Math.h
host/port/engine/FrameTime.cpp: libraries/dslib/core/RootObject.h
host/port/engine/GraphicsView.cpp: libraries/dslib/core/GlobalTable.h libraries/dslib/render/CommandBufferGLES.h
    libraries/dslib/render/GLStateCache.h
host/port/engine/InputActivity.cpp: libraries/dslib/core/GlobalTable.h libraries/dslib/core/Input.h
libraries/dslib/core/Input.cpp: libraries/dslib/world/KeyCombo.h
libraries/dslib/data/SpriteResourceData.cpp: libraries/dslib/render/TextureVramManager.h
libraries/dslib/data/CorvaneSystemResource.cpp: libraries/dslib/render/TextureVramManager.h
libraries/dslib/data/Persistence.cpp: libraries/dslib/tools/PanicScreen.h
libraries/dslib/scene/cutscene/CutsceneImpl.h: libraries/dslib/ui/NewButton.h
libraries/dslib/scene/cutscene/CutsceneImpl.cpp: libraries/dslib/ui/NewLabel.h libraries/dslib/ui/NewBorderPanel.h
    libraries/dslib/ui/LabelledButtons.h libraries/dslib/ui/QuestionDialog.h
libraries/dslib/scene/script/ScriptPlayer.cpp: libraries/dslib/ui/QuestionDialog.h
game/foundation/Hud.h: game/progress/BadgeRuleBook.h game/progress/PlayerMinigameManager.h
game/foundation/Hud.cpp: game/progress/Player.h game/progress/Save.h
game/foundation/Clickable.cpp: game/progress/BadgeRuleBook.h game/progress/Save.h
game/foundation/GameLevelStandard.cpp: game/progress/Player.h
game/foundation/Klomper.cpp: game/progress/Player.h
game/foundation/Letters.cpp: game/progress/Player.h
game/foundation/Micromod.cpp: game/progress/Save.h
"""

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')
ROOTS = ("", "platform", "libraries", "host")
SOURCE = re.compile(r"\.(h|hpp|c|cc|cpp|inc)$")


def exceptions():
    allowed = set()
    for entry in re.sub(r"\n\s+", " ", EXCEPTIONS).strip().splitlines():
        file, headers = entry.split(":", 1)
        allowed.update((file, header) for header in headers.split())
    return allowed


def floor(path):
    if path in WIRING:
        return RANK["wiring"], "wiring"
    part = path.split("/")
    if part[0] == "libraries" and len(part) > 3:
        return RANK[part[2]], part[2]
    if part[0] == "host" and len(part) > 2 and part[1] == "port":
        return RANK["port"], "port"
    if part[0] == "game" and len(part) > 2:
        return RANK[part[1]], part[1]
    if part[0] in ("platform", "host"):
        return RANK[part[0]], part[0]
    return ABOVE, "above the floors"


def resolve(including, quote, name, tracked):
    """The tracked file the include reaches, "" for a system header, None when
    a quoted name reaches nothing."""
    places = ([os.path.dirname(including)] if quote == '"' else []) + list(ROOTS)
    for place in places:
        path = os.path.normpath(os.path.join(place, name))
        if path in tracked:
            return path
    return None if quote == '"' else ""


def check(added=None):
    """The faults of the tree, each a line; added maps a file to include lines
    read as if the file held them too (the self-test's scratch changes)."""
    listed = subprocess.run(["git", "ls-files", "-z"], check=True, capture_output=True, text=True).stdout
    tracked = set(filter(None, listed.split("\0")))
    floored = sorted(f for f in tracked if SOURCE.search(f) and f.split("/")[0] in ("platform", "host", "libraries", "game"))
    allowed = exceptions()
    used = set()
    faults = []
    for file in floored:
        own, own_name = floor(file)
        with open(file, encoding="utf-8", errors="replace") as text:
            lines = text.read().splitlines() + (added or {}).get(file, [])
        for line in lines:
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            shown = quote + name + ('"' if quote == '"' else ">")
            target = resolve(file, quote, name, tracked)
            if target is None:
                faults.append(f"layers: {file} includes {shown}, which is no file of the tree (a new file not added to git yet?)")
                continue
            if not target:
                continue
            up, up_name = floor(target)
            if up <= own:
                continue
            if (file, target) in allowed:
                used.add((file, target))
                continue
            faults.append(f"layers: {file} (floor {own_name}) includes {shown}, {target} (floor {up_name})")
    for file, header in sorted(allowed - used):
        faults.append(f"layers: the exception {file} -> {header} matches no include that reaches up")
    return faults


def self_test():
    # Each scratch change must fail, naming its include; the tree as it is must pass.
    cases = [
        ("a second upward include from an excepted file", "game/foundation/Klomper.cpp",
         '#include "game/progress/Save.h"', "game/progress/Save.h (floor progress)"),
        ("a bracketed include", "libraries/dslib/core/Timers.cpp",
         "#include <dslib/world/KeyCombo.h>", "libraries/dslib/world/KeyCombo.h (floor world)"),
        ('a "../" include', "game/foundation/Hud.cpp",
         '#include "../hub/FactoryLevel.h"', "game/hub/FactoryLevel.h (floor hub)"),
    ]
    ok = True
    for what, file, line, expected in cases:
        faults = check({file: [line]})
        caught = [f for f in faults if f.startswith(f"layers: {file} ") and expected in f]
        print(f"self-test: {what} ({line} in {file}): " + (caught[0] if caught else "NOT CAUGHT"))
        ok = ok and bool(caught)
    return ok


if sys.argv[1:] not in ([], ["--self-test"]):
    sys.exit("usage: scripts/layers.sh [--self-test]")
if sys.argv[1:] == ["--self-test"] and not self_test():
    sys.exit(1)
faults = check()
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
EOF
