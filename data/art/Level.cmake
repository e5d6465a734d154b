# The hub level's backdrop panels: one SVG template (level/backdrop.svg.in)
# filled per panel with its colours and letter, drawn by mkpng next
# to a copy of the mkrdt source level/Level.txt.
#
# In: content_render_svg. Out: LEVEL_RDT_SOURCE, LEVEL_PNGS.
set(LEVEL_SRC ${CMAKE_CURRENT_LIST_DIR}/level)
set(LEVEL_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/level)
set(LEVEL_PNGS)
set(LEVEL_PANELS "#e8c98f:#c9a66b:#d9534f:A" "#d7e3b5:#a9bb7f:#3c8d5a:B" "#c9d8ec:#8fa9cc:#3a6ea5:C"
                 "#efd3b0:#c9a27a:#c06a2b:D" "#e0c9e6:#b79bc2:#7d4e9e:E")
set(panel 0)
foreach(colours IN LISTS LEVEL_PANELS)
  string(REPLACE ":" ";" colours ${colours})
  list(GET colours 0 WALL)
  list(GET colours 1 SKIRT)
  list(GET colours 2 GEAR)
  list(GET colours 3 LETTER)
  set(svg ${LEVEL_OUT}/svg/backdrop${panel}.svg)
  configure_file(${LEVEL_SRC}/backdrop.svg.in ${svg} @ONLY)
  content_render_svg(${svg} ${LEVEL_OUT}/backdrop${panel}.png)
  list(APPEND LEVEL_PNGS ${LEVEL_OUT}/backdrop${panel}.png)
  math(EXPR panel "${panel} + 1")
endforeach()
configure_file(${LEVEL_SRC}/Level.txt ${LEVEL_OUT}/Level.txt COPYONLY)
set(LEVEL_RDT_SOURCE ${LEVEL_OUT}/Level.txt)
