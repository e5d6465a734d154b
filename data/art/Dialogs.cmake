# The dialog art: one SVG per sprite in dialogs/, drawn by mkpng at
# build time next to a copy of the mkrdt source dialogs/dialogs.txt.
#
# In: content_render_svg. Out: DIALOG_RDT_SOURCE, DIALOG_PNGS.
set(DIALOG_SRC ${CMAKE_CURRENT_LIST_DIR}/dialogs)
set(DIALOG_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/dialogs)
file(GLOB DIALOG_SVGS CONFIGURE_DEPENDS ${DIALOG_SRC}/*.svg)
set(DIALOG_PNGS)
foreach(svg IN LISTS DIALOG_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${DIALOG_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND DIALOG_PNGS ${png})
endforeach()
configure_file(${DIALOG_SRC}/dialogs.txt ${DIALOG_OUT}/dialogs.txt COPYONLY)
set(DIALOG_RDT_SOURCE ${DIALOG_OUT}/dialogs.txt)
