# The eye machine's and the fly-by's art: one SVG per picture in eyefly/, rendered
# by mkpng next to a copy of the mkrdt source eyefly/eyefly.txt.
#
# In: content_render_svg. Out: EYEFLY_RDT_SOURCE, EYEFLY_PNGS.
set(EYEFLY_SRC ${CMAKE_CURRENT_LIST_DIR}/eyefly)
set(EYEFLY_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/eyefly)
file(GLOB EYEFLY_SVGS CONFIGURE_DEPENDS ${EYEFLY_SRC}/*.svg)
set(EYEFLY_PNGS)
foreach(svg IN LISTS EYEFLY_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${EYEFLY_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND EYEFLY_PNGS ${png})
endforeach()
configure_file(${EYEFLY_SRC}/eyefly.txt ${EYEFLY_OUT}/eyefly.txt COPYONLY)
set(EYEFLY_RDT_SOURCE ${EYEFLY_OUT}/eyefly.txt)
