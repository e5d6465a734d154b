# The art of the alphabet book, its letter page and the badges, micromods and
# debug menus (the badges and micromod slots themselves are in Emblems.cmake):
# static SVGs in bookmenus/ and numbered pictures from its .svg.in templates,
# drawn by mkpng beside the mkrdt source this file writes (every
# sprite anchored at its top left corner, as the layouts place them).
#
# In: content_render_svg. Out: BOOKMENU_RDT_SOURCE, BOOKMENU_PNGS.
set(BOOKMENU_SRC ${CMAKE_CURRENT_LIST_DIR}/bookmenus)
set(BOOKMENU_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/bookmenus)
set(BOOKMENU_PNGS)
set(BOOKMENU_TXT "# Made by art/BookMenus.cmake.\n")

# One picture: a static SVG of bookmenus/ or a template filled with the
# variables set by the caller.
function(bookmenu_picture name source)
  if(source MATCHES "\\.in$")
    set(svg ${BOOKMENU_OUT}/svg/${name}.svg)
    configure_file(${BOOKMENU_SRC}/${source} ${svg} @ONLY)
  else()
    set(svg ${BOOKMENU_SRC}/${source})
  endif()
  content_render_svg(${svg} ${BOOKMENU_OUT}/${name}.png)
  set(BOOKMENU_PNGS ${BOOKMENU_PNGS} ${BOOKMENU_OUT}/${name}.png PARENT_SCOPE)
endfunction()

# One sprite of the given pictures; PARAMS become its lines, TRIM "X Y" the
# columns and rows of each picture that are not shown.
function(bookmenu_sprite sprite)
  cmake_parse_arguments(S "" "DURATION;TRIM" "FRAMES;PARAMS" ${ARGN})
  set(text "\nsprite ${sprite}\nformat rgba8888\n")
  if(NOT S_DURATION)
    set(S_DURATION 1)
  endif()
  foreach(frame IN LISTS S_FRAMES)
    if(S_TRIM)
      string(APPEND text "frame ${frame}.png origin 0 0 trim ${S_TRIM} duration ${S_DURATION}\n")
    else()
      string(APPEND text "frame ${frame}.png origin 0 0 duration ${S_DURATION}\n")
    endif()
  endforeach()
  foreach(param IN LISTS S_PARAMS)
    string(APPEND text "${param}\n")
  endforeach()
  set(BOOKMENU_TXT "${BOOKMENU_TXT}${text}" PARENT_SCOPE)
endfunction()

set(LOOPING "param looping byte 1 key -1 -1")

# The book: its page, crowns, spotlight, the pixel stretched into a veil and
# the card the letter's page stands on above the veil.
foreach(static IN ITEMS crown spotlight pixel book_page book_page_wide popup_panel popup_panel_wide menu_page menu_page_wide
                       selection button)
  bookmenu_picture(${static} ${static}.svg)
endforeach()
bookmenu_sprite(ui/book/page FRAMES book_page)
bookmenu_sprite(ui/book/crown FRAMES crown)
bookmenu_sprite(ui/book/spotlight FRAMES spotlight)
# The veil is one pixel stretched over the screen. Its picture is 4 pixels
# square, of which one is shown: the three hidden ones are of the same colour,
# so that the filtering of the stretched pixel finds its colour beside it and
# not the texture's transparent padding (which darkened the veil unevenly).
bookmenu_sprite(ui/book/coverPixel FRAMES pixel TRIM "3 3")
bookmenu_sprite(ui/book/popupPanel FRAMES popup_panel)
# The tablet's page and letter card span its wider, taller screen.
bookmenu_sprite(ui/book/pageWide FRAMES book_page_wide)
bookmenu_sprite(ui/book/popupPanelWide FRAMES popup_panel_wide)
bookmenu_sprite(ui/menus/page FRAMES menu_page)
# The tablet's page: the panel spans its wider screen.
bookmenu_sprite(ui/menus/pageWide FRAMES menu_page_wide)
bookmenu_sprite(ui/menus/curSelection FRAMES selection)
bookmenu_sprite(ui/menus/button_up FRAMES button)

# Arrows and back.
set(FILL "#3182ce")
set(PATH "M17 7 L10 14 L17 21")
bookmenu_picture(arrow_left arrow.svg.in)
set(PATH "M11 7 L18 14 L11 21")
bookmenu_picture(arrow_right arrow.svg.in)
set(FILL "#c53030")
set(PATH "M9 9 L19 19 M19 9 L9 19")
bookmenu_picture(arrow_back arrow.svg.in)
bookmenu_sprite(ui/menus/left_up FRAMES arrow_left)
bookmenu_sprite(ui/menus/right_up FRAMES arrow_right)
bookmenu_sprite(ui/menus/back_up FRAMES arrow_back)

# The page indicator: frame n lights dot n.
foreach(page RANGE 2)
  foreach(dot RANGE 2)
    if(dot EQUAL page)
      set(DOT${dot} "#f6e05e")
    else()
      set(DOT${dot} "#4a5568")
    endif()
  endforeach()
  bookmenu_picture(page${page} page_dots.svg.in)
endforeach()
bookmenu_sprite(ui/menus/pageIndicator FRAMES page0 page1 page2)

# The badge shine: eight frames of a turning, pulsing star.
set(shine_frames)
foreach(frame RANGE 7)
  math(EXPR ANGLE "${frame} * 11")
  math(EXPR pulse "${frame} % 4")
  list(GET "0.25;0.6;0.95;0.6" ${pulse} ALPHA)
  bookmenu_picture(shine${frame} shine.svg.in)
  list(APPEND shine_frames shine${frame})
endforeach()
bookmenu_sprite(ui/badges/PHMedal/badge_shine1 FRAMES ${shine_frames} DURATION 6 PARAMS ${LOOPING})

# The debug menu's toggles: the meter-points lamp blinks while on.
set(FILL "#38a169")
bookmenu_picture(toggle_on toggle.svg.in)
set(FILL "#2d3748")
bookmenu_picture(toggle_off toggle.svg.in)
bookmenu_sprite(ui/debug/points FRAMES toggle_off toggle_on DURATION 15 PARAMS ${LOOPING})
bookmenu_sprite(ui/debug/area FRAMES toggle_on)

file(MAKE_DIRECTORY ${BOOKMENU_OUT})
file(CONFIGURE OUTPUT ${BOOKMENU_OUT}/BookMenus.txt CONTENT "${BOOKMENU_TXT}" @ONLY)
set(BOOKMENU_RDT_SOURCE ${BOOKMENU_OUT}/BookMenus.txt)
