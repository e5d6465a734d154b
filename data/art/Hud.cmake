# The heads-up display's art: one SVG per picture in hud/, rendered by
# mkpng next to a copy of the mkrdt source hud/hud.txt (the badge
# pictures of the new-badge banner are in Emblems.cmake).
#
# In: content_render_svg. Out: HUD_RDT_SOURCE, HUD_PNGS.
set(HUD_SRC ${CMAKE_CURRENT_LIST_DIR}/hud)
set(HUD_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/hud)
file(GLOB HUD_SVGS CONFIGURE_DEPENDS ${HUD_SRC}/*.svg)
set(HUD_PNGS)
foreach(svg IN LISTS HUD_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${HUD_OUT}/${name}.png)
  content_render_svg(${svg} ${png})
  list(APPEND HUD_PNGS ${png})
endforeach()
configure_file(${HUD_SRC}/hud.txt ${HUD_OUT}/hud.txt COPYONLY)
set(HUD_RDT_SOURCE ${HUD_OUT}/hud.txt)
