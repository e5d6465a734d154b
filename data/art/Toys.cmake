# The hub toys' art: one SVG per picture in toys/, drawn by mkpng
# next to a copy of the mkrdt source toys/toys.txt.
#
# In: content_render_svg. Out: TOYS_RDT_SOURCE, TOYS_PNGS.
set(TOYS_SRC ${CMAKE_CURRENT_LIST_DIR}/toys)
set(TOYS_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/toys)
file(GLOB TOYS_SVGS CONFIGURE_DEPENDS ${TOYS_SRC}/*.svg)
set(TOYS_PNGS)
foreach(svg IN LISTS TOYS_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${TOYS_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND TOYS_PNGS ${png})
endforeach()
configure_file(${TOYS_SRC}/toys.txt ${TOYS_OUT}/toys.txt COPYONLY)
set(TOYS_RDT_SOURCE ${TOYS_OUT}/toys.txt)
