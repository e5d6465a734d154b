# The ball machine's art: the cell strip, the quiz's cards and the board (and the
# tablet's, which carries it on to the edges of its wider screen), rendered by
# mkpng next to a copy of the mkrdt source pinwhirl/pinwhirl.txt.
#
# In: content_render_svg. Out: PINWHIRL_RDT_SOURCE, PINWHIRL_PNGS.
set(PINWHIRL_SRC ${CMAKE_CURRENT_LIST_DIR}/pinwhirl)
set(PINWHIRL_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/pinwhirl)
set(PINWHIRL_PNGS)
foreach(name pinwhirl quiz board board_wide)
  content_render_svg(${PINWHIRL_SRC}/${name}.svg ${PINWHIRL_OUT}/${name}.png)
  list(APPEND PINWHIRL_PNGS ${PINWHIRL_OUT}/${name}.png)
endforeach()
configure_file(${PINWHIRL_SRC}/pinwhirl.txt ${PINWHIRL_OUT}/pinwhirl.txt COPYONLY)
set(PINWHIRL_RDT_SOURCE ${PINWHIRL_OUT}/pinwhirl.txt)
