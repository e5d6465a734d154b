# The characters: one SVG sheet per character (the companion and the three
# mascots), drawn by mkpng beside a copy of characters/Characters.txt,
# the mkrdt source that cuts every animation from the sheets' 64 x 64 cells.
# For the tests, each sheet again with its cells spread apart and nothing
# clipped (<name>.loose.png, its cells listed in loose.txt as the glyphs' are):
# a shape that reaches out of its cell shows there.
#
# In: content_render_svg. Out: CHARACTER_RDT_SOURCE and CHARACTER_PNGS.

set(CHARACTER_SRC ${CMAKE_CURRENT_LIST_DIR}/characters)
set(CHARACTER_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/characters)
set(CHARACTER_PNGS)
set(_character_loose "")
foreach(name klomper bront fennet nubbo)
  set(png ${CHARACTER_OUT}/${name}.png)
  content_render_svg(${CHARACTER_SRC}/${name}.svg ${png})
  list(APPEND CHARACTER_PNGS ${png})

  # Every cell starts at a "<!-- cell N: ... -->" comment and draws itself in
  # place (x = 64 N); the loose sheet moves cell N to (192 N + 64, 64).
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CHARACTER_SRC}/${name}.svg)
  file(READ ${CHARACTER_SRC}/${name}.svg sheet)
  string(FIND "${sheet}" "<!-- cell " at)
  string(FIND "${sheet}" ">" open)
  math(EXPR open "${open} + 1")
  math(EXPR length "${at} - ${open}")
  string(SUBSTRING "${sheet}" ${open} ${length} loose)
  set(n 0)
  while(at GREATER -1)
    string(SUBSTRING "${sheet}" ${at} -1 rest)
    string(SUBSTRING "${rest}" 1 -1 after)
    string(FIND "${after}" "<!-- cell " next)
    if(next EQUAL -1)
      string(FIND "${rest}" "</svg>" end REVERSE)
      string(SUBSTRING "${rest}" 0 ${end} cell)
      set(at -1)
    else()
      math(EXPR end "${next} + 1")
      string(SUBSTRING "${rest}" 0 ${end} cell)
      math(EXPR at "${at} + ${end}")
    endif()
    math(EXPR dx "128 * ${n} + 64")
    math(EXPR strip_x "64 * ${n}")
    math(EXPR cell_x "192 * ${n} + 64")
    string(APPEND loose "<g transform=\"translate(${dx} 64)\">\n${cell}</g>\n")
    string(APPEND _character_loose "loose ${CHARACTER_OUT}/${name}.loose.png ${name}.png ${strip_x} ${cell_x} 64 64 64\n")
    math(EXPR n "${n} + 1")
  endwhile()
  math(EXPR loose_w "192 * ${n}")
  file(CONFIGURE OUTPUT ${CHARACTER_OUT}/${name}.loose.svg
       CONTENT "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"${loose_w}\" height=\"192\">${loose}</svg>\n" @ONLY)
  content_render_svg(${CHARACTER_OUT}/${name}.loose.svg ${CHARACTER_OUT}/${name}.loose.png)
  list(APPEND CHARACTER_PNGS ${CHARACTER_OUT}/${name}.loose.png)
endforeach()
file(CONFIGURE OUTPUT ${CHARACTER_OUT}/loose.txt CONTENT "${_character_loose}" @ONLY)
configure_file(${CHARACTER_SRC}/Characters.txt ${CHARACTER_OUT}/Characters.txt COPYONLY)
set(CHARACTER_RDT_SOURCE ${CHARACTER_OUT}/Characters.txt)
