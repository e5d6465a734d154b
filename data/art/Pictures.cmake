# The word pictures: one card for every picture name the machines ask for,
# that is every word of the word machine (curriculum/Thumpwick.txt, with the
# tutorial's "rat" and the fallback "pig") and every picture of the ball
# machine (curriculum/PinwhirlImages.txt), as the sprite
# "minigames/shared/imageLibrary/<name>".
#
# pictures/pictures.txt says what each name shows: a drawing of the Noto
# Color Emoji font, which pango-view renders in colour, or an SVG drawn here,
# which mkpng draws. pictures/card.svg.in frames the drawing with a
# bold outline on a light card, one look for every picture. The data build
# also makes a contact sheet of all cards (contact-sheet.png) to look them
# over, and a list of what each card was made from (sources.txt) for the data
# tests.
#
# In: content_read_table. Out: PICTURES_RDT_SOURCE, PICTURES_PNGS,
# PICTURES_SHEET.
set(PIC_SRC ${CMAKE_CURRENT_LIST_DIR}/pictures)
set(PIC_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/pictures)

find_program(PANGO_VIEW pango-view)
if(NOT PANGO_VIEW)
  message(FATAL_ERROR "The content build needs pango-view: run scripts/setup.sh")
endif()
# fontconfig quietly substitutes a missing font, which would draw the pictures
# in another style (or not at all): the emoji font must be there.
find_file(PICTURES_EMOJI_FONT NotoColorEmoji.ttf PATHS /usr/share/fonts/truetype/noto NO_DEFAULT_PATH)
if(NOT PICTURES_EMOJI_FONT)
  message(FATAL_ERROR "The content build needs the font of fonts-noto-color-emoji: run scripts/setup.sh")
endif()

# Every name the machines ask for.
set(_pic_names rat pig)
content_read_table(${CMAKE_CURRENT_LIST_DIR}/../curriculum/Thumpwick.txt _pic_words)
foreach(n IN LISTS _pic_words)
  list(GET _pic_words_${n} 0 head)
  if(head STREQUAL "sublevel")
    list(SUBLIST _pic_words_${n} 1 -1 words)
    list(APPEND _pic_names ${words})
  endif()
endforeach()
content_read_table(${CMAKE_CURRENT_LIST_DIR}/../curriculum/PinwhirlImages.txt _pic_images)
foreach(n IN LISTS _pic_images)
  list(GET _pic_images_${n} 0 head)
  string(LENGTH "${head}" length)
  if(length EQUAL 1)
    list(SUBLIST _pic_images_${n} 1 -1 pictures)
    list(APPEND _pic_names ${pictures})
  endif()
endforeach()
list(REMOVE_DUPLICATES _pic_names)

# What each name shows.
content_read_table(${PIC_SRC}/pictures.txt _pic_table)
foreach(n IN LISTS _pic_table)
  list(LENGTH _pic_table_${n} count)
  list(GET _pic_table_${n} 0 name)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "${PIC_SRC}/pictures.txt:${n}: expected \"name emoji CODES\" or \"name svg FILE\"")
  endif()
  list(GET _pic_table_${n} 1 kind)
  list(GET _pic_table_${n} 2 source)
  if(DEFINED _pic_kind_${name})
    message(FATAL_ERROR "${PIC_SRC}/pictures.txt:${n}: \"${name}\" is given twice")
  endif()
  if(kind STREQUAL "emoji")
    if(NOT source MATCHES "^[0-9A-F]+(\\+[0-9A-F]+)*$")
      message(FATAL_ERROR "${PIC_SRC}/pictures.txt:${n}: \"${source}\" is not hex code points joined by +")
    endif()
  elseif(kind STREQUAL "svg")
    if(NOT EXISTS ${PIC_SRC}/${source})
      message(FATAL_ERROR "${PIC_SRC}/pictures.txt:${n}: no drawing ${source} in ${PIC_SRC}")
    endif()
  else()
    message(FATAL_ERROR "${PIC_SRC}/pictures.txt:${n}: unknown kind \"${kind}\" (emoji or svg)")
  endif()
  set(_pic_kind_${name} ${kind})
  set(_pic_source_${name} ${source})
endforeach()

set(PICTURES_PNGS)
set(_pic_rdt "# Made by data/art/Pictures.cmake: do not edit.\n")
set(_pic_sources "# Made by data/art/Pictures.cmake: what each word picture was drawn from.\ncard ${PIC_SRC}/card.svg.in\n")
set(_pic_sheet)
set(_pic_i 0)
set(_pic_columns 12)
foreach(name IN LISTS _pic_names)
  if(NOT DEFINED _pic_kind_${name})
    message(FATAL_ERROR "${PIC_SRC}/pictures.txt: the curriculum asks for a picture of \"${name}\", which has no line")
  endif()
  set(drawing ${PIC_OUT}/cards/drawings/${name}.png)
  if(_pic_kind_${name} STREQUAL "emoji")
    # Pango markup names the code points as character references.
    string(REPLACE "+" ";&#x" refs "&#x${_pic_source_${name}};")
    string(REPLACE ";" "$<SEMICOLON>" refs "${refs}")
    add_custom_command(OUTPUT ${drawing}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PIC_OUT}/cards/drawings
      COMMAND ${PANGO_VIEW} --no-display "--font=Noto Color Emoji 64" --background=transparent --margin=0
              --markup "--text=${refs}" -o ${drawing}.part.png
      COMMAND ${CMAKE_COMMAND} -E rename ${drawing}.part.png ${drawing}
      DEPENDS ${PIC_SRC}/pictures.txt
      VERBATIM)
    string(APPEND _pic_sources "${name} emoji ${_pic_source_${name}}\n")
  else()
    content_render_svg(${PIC_SRC}/${_pic_source_${name}} ${drawing} SIZE 128 128 DEPENDS ${PIC_SRC}/pictures.txt)
    string(APPEND _pic_sources "${name} svg ${PIC_SRC}/${_pic_source_${name}}\n")
  endif()
  # librsvg reads images beside or below the SVG only: the card sits above
  # its drawing.
  set(DRAWING drawings/${name}.png)
  configure_file(${PIC_SRC}/card.svg.in ${PIC_OUT}/cards/${name}.svg @ONLY)
  set(card ${PIC_OUT}/cards/${name}.png)
  content_render_svg(${PIC_OUT}/cards/${name}.svg ${card} DEPENDS ${drawing})
  list(APPEND PICTURES_PNGS ${card})
  string(APPEND _pic_rdt "\nsprite minigames/shared/imageLibrary/${name}\nformat rgba8888\nframe ${card}\n")
  math(EXPR x "(${_pic_i} % ${_pic_columns}) * 56 + 5")
  math(EXPR y "(${_pic_i} / ${_pic_columns}) * 62 + 4")
  math(EXPR ty "${y} + 56")
  math(EXPR tx "${x} + 23")
  string(APPEND _pic_sheet "  <image x=\"${x}\" y=\"${y}\" width=\"46\" height=\"46\" xlink:href=\"cards/${name}.png\"/>\n")
  string(APPEND _pic_sheet "  <text x=\"${tx}\" y=\"${ty}\">${name}</text>\n")
  math(EXPR _pic_i "${_pic_i} + 1")
endforeach()

set(PICTURES_RDT_SOURCE ${PIC_OUT}/pictures.txt)
file(CONFIGURE OUTPUT ${PICTURES_RDT_SOURCE} CONTENT "${_pic_rdt}" @ONLY)
file(CONFIGURE OUTPUT ${PIC_OUT}/sources.txt CONTENT "${_pic_sources}" @ONLY)

# The contact sheet, named for looking over (it is not part of the title).
math(EXPR _pic_rows "(${_pic_i} + ${_pic_columns} - 1) / ${_pic_columns}")
math(EXPR _pic_w "${_pic_columns} * 56 + 4")
math(EXPR _pic_h "${_pic_rows} * 62 + 4")
set(_pic_svg "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"${_pic_w}\" height=\"${_pic_h}\">\n")
string(APPEND _pic_svg "  <rect width=\"${_pic_w}\" height=\"${_pic_h}\" fill=\"#9fb3c8\"/>\n")
string(APPEND _pic_svg "  <g font-family=\"DejaVu Sans\" font-size=\"8\" text-anchor=\"middle\" fill=\"#1f2937\">\n")
string(APPEND _pic_svg "${_pic_sheet}  </g>\n</svg>\n")
file(CONFIGURE OUTPUT ${PIC_OUT}/contact-sheet.svg CONTENT "${_pic_svg}" @ONLY)
set(PICTURES_SHEET ${PIC_OUT}/contact-sheet.png)
content_render_svg(${PIC_OUT}/contact-sheet.svg ${PICTURES_SHEET} ZOOM 2 DEPENDS ${PICTURES_PNGS})
