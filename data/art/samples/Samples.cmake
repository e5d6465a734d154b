# The sample host screens' pictures and font, made at data-build time into the
# install folder (images/ and art/ beside the title's data, fonts/ where the
# platform's font finder looks first).
#
# pictures.txt lists every picture: at configure time this file writes its SVG
# from the named template, touching only the SVGs whose text changed; at build
# time mkpng draws each to its PNG. The screens' font
# "MobuPropBold.ttf" is DejaVu Sans Condensed Bold (narrow enough for the
# captions of the 70-pixel buttons); beside it go its bitmap renderings at the
# text sizes the screens use ("MobuPropBold-<size>.fnt", made by mkfnt), which
# are what the desktop platform draws text with.
#
# In: DEMO_OUT, content_read_table, content_render_svg. Out: SAMPLE_FILES.

set(SAMPLE_SRC ${CMAKE_CURRENT_LIST_DIR})
set(SAMPLE_WORK ${CMAKE_CURRENT_BINARY_DIR}/art/samples)
file(GLOB SAMPLE_TEMPLATES CONFIGURE_DEPENDS ${SAMPLE_SRC}/*.svg.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_FILE} ${SAMPLE_SRC}/pictures.txt ${SAMPLE_TEMPLATES})
set(SAMPLE_FILES)

content_read_table(${SAMPLE_SRC}/pictures.txt _sample_line)
foreach(n IN LISTS _sample_line)
  set(w ${_sample_line_${n}})
  list(LENGTH w count)
  if(NOT count EQUAL 7)
    message(FATAL_ERROR "${SAMPLE_SRC}/pictures.txt:${n}: expected path, template, width, height, fill, edge and word")
  endif()
  list(GET w 0 name)
  list(GET w 1 template)
  list(GET w 2 W)
  list(GET w 3 H)
  list(GET w 4 FILL)
  list(GET w 5 EDGE)
  list(GET w 6 WORD)
  if(NOT EXISTS ${SAMPLE_SRC}/${template}.svg.in)
    message(FATAL_ERROR "${SAMPLE_SRC}/pictures.txt:${n}: unknown template '${template}'")
  endif()
  if(NOT W MATCHES "^[1-9][0-9]*$" OR NOT H MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${SAMPLE_SRC}/pictures.txt:${n}: width and height must be whole pixels")
  endif()
  # The geometry the templates share: insets for a 2-pixel edge, the centre,
  # the largest circle, and a label's size and baseline.
  math(EXPR IW "${W} - 2")
  math(EXPR IH "${H} - 2")
  math(EXPR IW4 "${W} - 6")
  math(EXPR HH "(${H} - 2) / 2")
  math(EXPR H2 "${H} - 2")
  math(EXPR CX "${W} / 2")
  math(EXPR CY "${H} / 2")
  if(W LESS H)
    math(EXPR R "${W} / 2 - 1")
  else()
    math(EXPR R "${H} / 2 - 1")
  endif()
  math(EXPR FS "(${H} * 60 + 50) / 100")
  math(EXPR TY "${CY} + (${FS} * 36 + 50) / 100")
  file(READ ${SAMPLE_SRC}/${template}.svg.in text)
  string(CONFIGURE "${text}" svg @ONLY)
  set(svg_file ${SAMPLE_WORK}/${name}.svg)
  set(png ${DEMO_OUT}/${name}.png)
  # Written only when its text changed: the render below stays up to date.
  file(CONFIGURE OUTPUT ${svg_file} CONTENT "${svg}" @ONLY)
  content_render_svg(${svg_file} ${png})
  list(APPEND SAMPLE_FILES ${png})
endforeach()

find_file(SAMPLE_FONT_TTF NAMES DejaVuSansCondensed-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(FREETYPE_FOUND AND SAMPLE_FONT_TTF)
  set(font ${DEMO_OUT}/fonts/MobuPropBold.ttf)
  add_custom_command(OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_OUT}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_FONT_TTF} ${font}
    DEPENDS ${SAMPLE_FONT_TTF}
    VERBATIM)
  list(APPEND SAMPLE_FILES ${font})
  foreach(size 8 12 16 18 20)
    set(out ${DEMO_OUT}/fonts/MobuPropBold-${size}.fnt)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_OUT}/fonts
      COMMAND mkfnt --ttf ${SAMPLE_FONT_TTF} --size ${size} --chars 32-126,160-255 -o ${out}
      DEPENDS mkfnt ${SAMPLE_FONT_TTF}
      COMMENT "Sample font at ${size} pixels"
      VERBATIM)
    list(APPEND SAMPLE_FILES ${out})
  endforeach()
endif()
