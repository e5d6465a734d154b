# The title menu's, the opening story's and the credits' art: one SVG per
# picture in title/, drawn by mkpng next to a copy of the mkrdt
# source title/Title.txt.
#
# In: content_render_svg. Out: TITLE_RDT_SOURCE, TITLE_PNGS.
set(TITLE_SRC ${CMAKE_CURRENT_LIST_DIR}/title)
set(TITLE_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/title)
file(GLOB TITLE_SVGS CONFIGURE_DEPENDS ${TITLE_SRC}/*.svg)
set(TITLE_PNGS)
foreach(svg IN LISTS TITLE_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${TITLE_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND TITLE_PNGS ${png})
endforeach()
configure_file(${TITLE_SRC}/Title.txt ${TITLE_OUT}/Title.txt COPYONLY)
set(TITLE_RDT_SOURCE ${TITLE_OUT}/Title.txt)
