# The pictures that say what things are without words: the thirty badges
# (earned and not yet earned, in the badges menu and on the new-badge banner),
# the micromod slots, the hub's doors, the exit question, the letter offer and
# the tracing machine's room. They share one set of icons (emblems/icons/, SVG
# fragments in a 100 x 100 box) placed in the templates of emblems/; this file
# fills the templates, mkpng draws them and the mkrdt source it
# writes names the sprites.
#
# In: content_render_svg. Out: EMBLEM_RDT_SOURCE, EMBLEM_PNGS.
set(EMBLEM_SRC ${CMAKE_CURRENT_LIST_DIR}/emblems)
set(EMBLEM_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/emblems)
set(EMBLEM_PNGS)
set(EMBLEM_TXT "# Made by art/Emblems.cmake.\n")
file(GLOB _emblem_inputs CONFIGURE_DEPENDS ${EMBLEM_SRC}/*.in ${EMBLEM_SRC}/icons/*.svgf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_FILE} ${_emblem_inputs})

file(GLOB _emblem_icons ${EMBLEM_SRC}/icons/*.svgf)
foreach(icon IN LISTS _emblem_icons)
  get_filename_component(name ${icon} NAME_WE)
  file(READ ${icon} _emblem_icon_${name})
endforeach()

# One picture from a template filled with the caller's variables, or a static SVG.
macro(emblem_picture name source)
  if("${source}" MATCHES "\\.in$")
    set(_svg ${EMBLEM_OUT}/svg/${name}.svg)
    configure_file(${EMBLEM_SRC}/${source} ${_svg} @ONLY)
  else()
    set(_svg ${EMBLEM_SRC}/${source})
  endif()
  content_render_svg(${_svg} ${EMBLEM_OUT}/${name}.png)
  list(APPEND EMBLEM_PNGS ${EMBLEM_OUT}/${name}.png)
endmacro()

# One sprite: "sprite", then its lines (format, frames, parameters) as given.
macro(emblem_sprite sprite)
  string(APPEND EMBLEM_TXT "\nsprite ${sprite}\n")
  foreach(_line ${ARGN})
    string(APPEND EMBLEM_TXT "${_line}\n")
  endforeach()
endmacro()

# ---- badges ------------------------------------------------------------------
# Per badge: icon, face colour, rim, and how many stars say its step in its
# series (0 for a badge of its own). Rims: bronze, silver, gold, purple for
# the first to the fourth step; gold for a badge of its own.
set(_badges
  "line1:#fefcbf:1" "line2:#fefcbf:2" "line3:#fefcbf:3" "line4:#fefcbf:4" "lower:#fefcbf:0" "upper:#fefcbf:0"
  "pinwhirl:#c3dafe:1" "pinwhirl:#c3dafe:2" "goldpin:#c3dafe:1" "goldpin:#c3dafe:2" "catch:#c3dafe:1"
  "catch:#c3dafe:2" "vaultrix:#feebc8:1" "vaultrix:#feebc8:2" "strokeby:#fed7e2:1" "strokeby:#fed7e2:2"
  "belttap:#fed7e2:0" "thumpwick:#c6f6d5:1" "thumpwick:#c6f6d5:2" "thumpwick:#c6f6d5:3" "magic:#e9d8fd:0"
  "meter:#b2f5ea:1" "meter:#b2f5ea:2" "clickable:#e9d8fd:1" "clickable:#e9d8fd:2" "toy:#e9d8fd:1" "toy:#e9d8fd:2"
  "addon:#b2f5ea:0" "medals:#fefcbf:1" "medals:#fefcbf:2")
set(_badge_rims "#d69e2e" "#c97b3a" "#a0aec0" "#d69e2e" "#805ad5")
# Badges whose series has two steps end in gold.
set(_badge_last_of_two 7 9 11 13 15 18 22 24 26 29)
set(_star "M0 -8 L2.4 -2.6 L8 -2.5 L3.6 1.2 L5 7 L0 3.8 L-5 7 L-3.6 1.2 L-8 -2.5 L-2.4 -2.6 Z")
set(badge 0)
foreach(entry IN LISTS _badges)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 icon)
  list(GET entry 1 FACE)
  list(GET entry 2 steps)
  set(ICON "${_emblem_icon_${icon}}")
  list(GET _badge_rims ${steps} RIM)
  if(badge IN_LIST _badge_last_of_two)
    list(GET _badge_rims 3 RIM)
  endif()
  set(PIPS)
  if(steps GREATER 0)
    math(EXPR left "60 - (${steps} - 1) * 9")
    foreach(k RANGE 1 ${steps})
      math(EXPR x "${left} + (${k} - 1) * 18")
      string(APPEND PIPS "<path transform=\"translate(${x},104)\" d=\"${_star}\" fill=\"#ffd23f\" stroke=\"#2b2d33\" stroke-width=\"2\"/>")
    endforeach()
  endif()
  set(FILTER "none")
  set(OPACITY 1)
  set(SIZE 42)
  emblem_picture(badge${badge}_up badge.svg.in)
  set(SIZE 28)
  emblem_picture(badge${badge}_popup badge.svg.in)
  set(FILTER "url(#locked)")
  set(OPACITY 0.45)
  set(SIZE 42)
  emblem_picture(badge${badge}_disabled_up badge.svg.in)
  emblem_sprite(ui/badges/Menu/badge${badge}_up "format rgba8888" "frame badge${badge}_up.png origin 0 0")
  emblem_sprite(ui/badges/Menu/badge${badge}_disabled_up "format rgba8888"
                "frame badge${badge}_disabled_up.png origin 0 0")
  emblem_sprite(ui/badges/BadgePopup/${badge} "format rgba8888" "frame badge${badge}_popup.png origin 0 0")
  math(EXPR badge "${badge} + 1")
endforeach()

# ---- micromod slots ------------------------------------------------------------
# Present and switched off (_up: lamp dark), present and on (_down: lamp lit),
# not installed (_disabled_up: the same picture greyed out).
set(_micromods "mod_monitor:#c6f6d5" "mod_lights:#fefcbf" "mod_button:#fed7e2" "mod_sparkles:#e9d8fd"
               "mod_truck:#feebc8" "mod_pins:#c3dafe" "mod_spring:#b2f5ea" "mod_catcher:#feebc8")
set(mod 0)
foreach(entry IN LISTS _micromods)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 icon)
  list(GET entry 1 FACE)
  set(ICON "${_emblem_icon_${icon}}")
  foreach(look IN ITEMS up down disabled_up)
    set(FILTER "none")
    set(OPACITY 1)
    set(LAMP "#4a5568")
    set(RING "${FACE}")
    if(look STREQUAL "down")
      set(LAMP "#68d391")
      set(RING "#38a169")
    elseif(look STREQUAL "disabled_up")
      set(FILTER "url(#locked)")
      set(OPACITY 0.45)
    endif()
    emblem_picture(micromod${mod}_${look} micromod.svg.in)
    emblem_sprite(ui/micromods/${mod}_${look} "format rgba8888" "frame micromod${mod}_${look}.png origin 0 0")
  endforeach()
  math(EXPR mod "${mod} + 1")
endforeach()

# ---- the hub's doors -------------------------------------------------------------
# Each shows its machine on a sign over the door; a touch opens it. The door
# stands on its spawn point.
foreach(door IN ITEMS "vaultrix:vaultrix:#f6883a:#7b341e" "pinwhirl:pinwhirl:#4299e1:#1a365d"
                      "strokeby:strokeby:#d53f8c:#521b41" "thumpwick:thumpwick:#48bb78:#1c4532"
                      "book:book:#9f7aea:#322659")
  string(REPLACE ":" ";" door "${door}")
  list(GET door 0 name)
  list(GET door 1 icon)
  list(GET door 2 COLOUR)
  list(GET door 3 DARK)
  set(ICON "${_emblem_icon_${icon}}")
  emblem_picture(door_${name} door.svg.in)
  emblem_sprite(objects/doors/${name}_up "format rgba4444" "frame door_${name}.png part 0 0 80 120 origin -40 -120")
  emblem_sprite(objects/doors/${name}_down "format rgba4444" "frame door_${name}.png part 80 0 80 120 origin -40 -120")
endforeach()

# ---- the exit question and the letter offer ----------------------------------------
# Both panels hang from the point (160, 105) where the code places them; the
# code sets their word, letter and buttons around that point. The exit panel
# holds the one word, a door going out under it and the two buttons, and no
# more.
emblem_picture(exit_panel exit_panel.svg)
emblem_sprite(ui/panels/PopUp "format rgba4444" "frame exit_panel.png origin -68 -43")
# The letter offer shows the assembly line's machines the letter will visit:
# two on level 0, three on level 1; the letter itself is drawn in its box.
# Signs 60 px apart, centred over the belt.
function(_emblem_machines out)
  list(LENGTH ARGN count)
  math(EXPR x "98 - (${count} - 1) * 30")
  set(machines)
  foreach(icon IN LISTS ARGN)
    set(X ${x})
    set(ICON "${_emblem_icon_${icon}}")
    configure_file(${EMBLEM_SRC}/machine_sign.svg.in ${EMBLEM_OUT}/parts/sign_${icon}_${x}.svg @ONLY)
    file(READ ${EMBLEM_OUT}/parts/sign_${icon}_${x}.svg sign)
    string(APPEND machines "${sign}")
    math(EXPR x "${x} + 60")
  endforeach()
  set(${out} "${machines}" PARENT_SCOPE)
endfunction()
_emblem_machines(MACHINES vaultrix pinwhirl)
emblem_picture(letters_popup1 letters_popup.svg.in)
_emblem_machines(MACHINES vaultrix pinwhirl strokeby)
emblem_picture(letters_popup2 letters_popup.svg.in)
emblem_sprite(ui/panels/letters_PopUp1 "format rgba4444" "frame letters_popup1.png origin -110 -50")
emblem_sprite(ui/panels/letters_PopUp2 "format rgba4444" "frame letters_popup2.png origin -110 -50")

# ---- the tracing machine's room --------------------------------------------------
# The handheld's screen, and the tablet's wider one with the same room in its
# middle.
foreach(size IN ITEMS ":320:240:0" "_wide:480:272:80")
  string(REPLACE ":" ";" size "${size}")
  list(GET size 0 suffix)
  list(GET size 1 W)
  list(GET size 2 H)
  list(GET size 3 X)
  math(EXPR FLOOR "${H} - 196")
  # The characters' shelf runs from under the window to the screen's right edge.
  math(EXPR SHELF_W "${W} - ${X} - 190")
  emblem_picture(strokeby_backdrop${suffix} strokeby_backdrop.svg.in)
  emblem_sprite(minigames/Strokeby/backdrop${suffix} "format rgba8888" "frame strokeby_backdrop${suffix}.png origin 0 0")
endforeach()

file(MAKE_DIRECTORY ${EMBLEM_OUT})
file(CONFIGURE OUTPUT ${EMBLEM_OUT}/Emblems.txt CONTENT "${EMBLEM_TXT}" @ONLY)
set(EMBLEM_RDT_SOURCE ${EMBLEM_OUT}/Emblems.txt)
