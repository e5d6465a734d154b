# The heads-up display's art: one SVG per picture in hud/, rendered by
# rsvg-convert next to a copy of the mkrdt source hud/hud.txt; the thirty badge
# pictures come from one template (hud/badge.svg.in), numbered and coloured
# per badge.
#
# In: content_render_svg. Out: HUD_RDT_SOURCE, HUD_PNGS.
set(HUD_SRC ${CMAKE_CURRENT_LIST_DIR}/hud)
set(HUD_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/hud)
file(GLOB HUD_SVGS CONFIGURE_DEPENDS ${HUD_SRC}/*.svg)
set(HUD_PNGS)
foreach(svg IN LISTS HUD_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${HUD_OUT}/${name}.png)
  content_render_svg(${svg} ${png} "HUD art ${name}")
  list(APPEND HUD_PNGS ${png})
endforeach()
set(HUD_BADGE_COLOURS "#2b6cb0;#2f855a;#c05621;#9b2c2c;#6b46c1;#b83280")
foreach(BADGE RANGE 29)
  math(EXPR colour "${BADGE} % 6")
  list(GET HUD_BADGE_COLOURS ${colour} BADGE_COLOUR)
  set(svg ${HUD_OUT}/svg/badge${BADGE}.svg)
  configure_file(${HUD_SRC}/badge.svg.in ${svg} @ONLY)
  content_render_svg(${svg} ${HUD_OUT}/badge${BADGE}.png "HUD badge ${BADGE}")
  list(APPEND HUD_PNGS ${HUD_OUT}/badge${BADGE}.png)
endforeach()
configure_file(${HUD_SRC}/hud.txt ${HUD_OUT}/hud.txt COPYONLY)
set(HUD_RDT_SOURCE ${HUD_OUT}/hud.txt)
