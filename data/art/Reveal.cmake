# The results conveyor's and the letter reveal's art: one SVG per picture in
# reveal/ (strips for the animations), drawn by mkpng next to a copy
# of reveal/reveal.txt, the mkrdt source that cuts them into sprites.
#
# In: content_render_svg. Out: REVEAL_RDT_SOURCE, REVEAL_PNGS.
set(REVEAL_SRC ${CMAKE_CURRENT_LIST_DIR}/reveal)
set(REVEAL_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/reveal)
file(GLOB REVEAL_SVGS CONFIGURE_DEPENDS ${REVEAL_SRC}/*.svg)
set(REVEAL_PNGS)
foreach(svg IN LISTS REVEAL_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${REVEAL_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND REVEAL_PNGS ${png})
endforeach()
configure_file(${REVEAL_SRC}/reveal.txt ${REVEAL_OUT}/reveal.txt COPYONLY)
set(REVEAL_RDT_SOURCE ${REVEAL_OUT}/reveal.txt)
