# The characters: one SVG sheet per character (the companion and the three
# mascots), rendered by rsvg-convert beside a copy of characters/Characters.txt,
# the mkrdt source that cuts every animation from the sheets' 64 x 64 cells.
#
# In: content_render_svg. Out: CHARACTER_RDT_SOURCE and CHARACTER_PNGS.

set(CHARACTER_SRC ${CMAKE_CURRENT_LIST_DIR}/characters)
set(CHARACTER_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/characters)
set(CHARACTER_PNGS)
foreach(name klomper bront fennet nubbo)
  set(png ${CHARACTER_OUT}/${name}.png)
  content_render_svg(${CHARACTER_SRC}/${name}.svg ${png} "Character sheet ${name}")
  list(APPEND CHARACTER_PNGS ${png})
endforeach()
configure_file(${CHARACTER_SRC}/Characters.txt ${CHARACTER_OUT}/Characters.txt COPYONLY)
set(CHARACTER_RDT_SOURCE ${CHARACTER_OUT}/Characters.txt)
