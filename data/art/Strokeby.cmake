# The tracing machine's letters: mkstrokes reads every letter's strokes from
# strokes/letters.txt and writes, for both locales, an SVG strip of the letter
# filling with colour (one frame per reference point) and the grey letter,
# with the mkrdt source that names their PNGs and gives every frame its
# "vulnerablebox"; mkpng draws each SVG. Art and reference points come
# from the one source, so they cannot disagree.
#
# In: content_render_svg, the mkstrokes tool. Out: STROKEBY_RDT_SOURCE (two mkrdt
# sources), STROKEBY_PNGS.
set(STROKEBY_SRC ${CMAKE_CURRENT_LIST_DIR}/strokes/letters.txt)
set(STROKEBY_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/strokeby)
set(STROKEBY_RDT_SOURCE ${STROKEBY_OUT}/strokeby.txt)
set(_strokeby_svgs)
foreach(locale us uk)
  foreach(letter a b c d e f g h i j k l m n o p q r s t u v w x y z)
    foreach(form upper lower)
      foreach(look "" "_disabled")
        list(APPEND _strokeby_svgs ${STROKEBY_OUT}/${locale}/${letter}/${form}_${letter}${look}.svg)
      endforeach()
    endforeach()
  endforeach()
endforeach()
add_custom_command(OUTPUT ${STROKEBY_RDT_SOURCE} ${_strokeby_svgs}
  COMMAND mkstrokes ${STROKEBY_SRC} ${STROKEBY_OUT}
  DEPENDS mkstrokes ${STROKEBY_SRC}
  COMMENT "Tracing letters")
set(STROKEBY_PNGS)
foreach(svg IN LISTS _strokeby_svgs)
  string(REGEX REPLACE "\\.svg$" ".png" png ${svg})
  content_render_svg(${svg} ${png})
  list(APPEND STROKEBY_PNGS ${png})
endforeach()

# The marks, styluses and belt: one SVG strip each in strokeby/, rendered beside
# a copy of their mkrdt source strokeby/strokeby.txt.
set(_strokeby_ui_out ${STROKEBY_OUT}/ui)
file(GLOB _strokeby_ui_svgs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/strokeby/*.svg)
foreach(svg IN LISTS _strokeby_ui_svgs)
  get_filename_component(name ${svg} NAME_WE)
  content_render_svg(${svg} ${_strokeby_ui_out}/${name}.png)
  list(APPEND STROKEBY_PNGS ${_strokeby_ui_out}/${name}.png)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/strokeby/strokeby.txt ${_strokeby_ui_out}/strokeby.txt COPYONLY)
list(APPEND STROKEBY_RDT_SOURCE ${_strokeby_ui_out}/strokeby.txt)
