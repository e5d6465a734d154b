# The art of the demo menu layouts: each SVG of menus/ rendered by
# mkpng to a PNG beside a copy of menus/Menus.txt, the mkrdt source that
# cuts them into sprites; background.svg becomes the layouts' "bg/demo".
#
# In: content_render_svg. Out: MENU_RDT_SOURCE, MENU_PNGS (every picture it names)
# and MENU_BACKGROUND_PNG.

set(MENU_SRC ${CMAKE_CURRENT_LIST_DIR}/menus)
set(MENU_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/menus)
file(GLOB MENU_SVGS CONFIGURE_DEPENDS ${MENU_SRC}/*.svg)
set(MENU_PNGS)
foreach(svg IN LISTS MENU_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${MENU_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  if(name STREQUAL "background")
    set(MENU_BACKGROUND_PNG ${png})
  else()
    list(APPEND MENU_PNGS ${png})
  endif()
endforeach()
configure_file(${MENU_SRC}/Menus.txt ${MENU_OUT}/Menus.txt COPYONLY)
set(MENU_RDT_SOURCE ${MENU_OUT}/Menus.txt)
