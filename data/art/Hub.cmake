# The hub's art: one SVG per picture in hub/ (strips for the animations),
# drawn by mkpng next to a copy of hub/hub.txt, the mkrdt source
# that cuts them into sprites.
#
# In: content_render_svg. Out: HUB_RDT_SOURCE, HUB_PNGS.
set(HUB_SRC ${CMAKE_CURRENT_LIST_DIR}/hub)
set(HUB_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/hub)
file(GLOB HUB_SVGS CONFIGURE_DEPENDS ${HUB_SRC}/*.svg)
set(HUB_PNGS)
foreach(svg IN LISTS HUB_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${HUB_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND HUB_PNGS ${png})
endforeach()
configure_file(${HUB_SRC}/hub.txt ${HUB_OUT}/hub.txt COPYONLY)
set(HUB_RDT_SOURCE ${HUB_OUT}/hub.txt)
