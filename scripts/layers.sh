#!/usr/bin/env bash
# The layers hold: each file of the platform, the port layer, the engine, the
# title and the host bridge includes its own floor and the floors beneath it
# only. A file's floor is its folder, an include's floor the folder it names.
# Fails, naming each include that reaches up, unless the file is one of the
# exceptions below. Tests, benches and the data tools stand above all of it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors, bottom up (docs/DESIGN.md, "Layers and folders").
floors="platform port core data render scene ui world particle threed tools wiring foundation progress hub minigames menus flow host"
# The engine's wiring, on a floor of its own: these create every service, run
# one frame across the floors and switch states behind wipes.
wiring="libraries/dslib/core/GlobalTable.cpp libraries/dslib/core/RootObject.cpp libraries/dslib/core/BaseGame.cpp"
# Where the design itself ties a floor to a higher one: a file (or folder)
# and the floors it may include. docs/DESIGN.md gives each one's reason.
exceptions="host/port/engine/ core render
libraries/dslib/core/Input.cpp world
libraries/dslib/data/SpriteResourceData.cpp render
libraries/dslib/data/CorvaneSystemResource.cpp render
libraries/dslib/data/Persistence.cpp tools
libraries/dslib/scene/cutscene/CutsceneImpl.h ui
libraries/dslib/scene/cutscene/CutsceneImpl.cpp ui
libraries/dslib/scene/script/ScriptPlayer.cpp ui
game/foundation/Hud. progress
game/foundation/Clickable.cpp progress
game/foundation/GameLevelStandard.cpp progress
game/foundation/Klomper.cpp progress
game/foundation/Letters.cpp progress
game/foundation/Micromod.cpp progress
game/foundation/LevelObjects.cpp flow
game/hub/FactoryLevel.cpp menus"

files=$(git ls-files -- platform host libraries game | grep -E '\.(h|cpp|c|inc)$')
# shellcheck disable=SC2086
grep -H '^#include "' $files | awk -v floors="$floors" -v wiring="$wiring" -v exceptions="$exceptions" -v files="$files" '
function floor(f, p) {
  if (f in wired) return "wiring"
  if (split(f, p, "/") && p[1] == "libraries") return p[3]
  if (p[1] == "host" && p[2] == "port") return "port"
  if (p[1] == "game") return p[2]
  return (p[1] == "platform" || p[1] == "host") ? p[1] : ""
}
function included(f, inc, p) {
  split(inc, p, "/")
  if (p[1] ~ /^(app|devices|title)$/) return "platform"
  if (p[1] == "dslib") return p[2]
  if (p[1] == "game") return p[2]
  if (p[1] ~ /^(port|host)$/) return p[1]
  if (p[1] == "samples" || (inc !~ /\// && ("host/" inc) in known)) return "host"
  return ""
}
BEGIN {
  n = split(floors, f, " "); for (i = 1; i <= n; i++) rank[f[i]] = i
  split(wiring, w, " "); for (i in w) wired[w[i]] = 1
  split(files, k, "\n"); for (i in k) known[k[i]] = 1
  m = split(exceptions, e, "\n")
}
{
  file = substr($0, 1, index($0, ":") - 1); inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
  own = floor(file); up = included(file, inc)
  if (own == "" || up == "" || rank[up] <= rank[own]) next
  for (i = 1; i <= m; i++) { split(e[i], x, " ")
    if (index(file, x[1]) == 1 && index(" " e[i] " ", " " up " ") > 1) next }
  printf "layers: %s (floor %s) includes \"%s\" (floor %s)\n", file, own, inc, up; bad = 1
}
END { exit bad }'
