# The splash backgrounds: one SVG source drawn at the handheld's 320x240 and
# at the tablet's 480x272, drawn by mkpng at build time; the data
# build turns each into its ".ibit" background.
#
# In: CMAKE_CURRENT_LIST_DIR/splash, content_render_svg.
# Out: SPLASH_PNG (handheld), SPLASH_KVAD_PNG (tablet).

set(SPLASH_SRC ${CMAKE_CURRENT_LIST_DIR}/splash)
set(SPLASH_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/splash)

# name width height: the wheel sits a little above the middle, the name under it.
foreach(edition "LicensorLogo_top;320;240" "LicensorLogo_top_KVAD;480;272")
  list(GET edition 0 name)
  list(GET edition 1 W)
  list(GET edition 2 H)
  math(EXPR CX "${W} / 2")
  math(EXPR CY "${H} / 2 - 34")
  math(EXPR TY "${H} / 2 + 70")
  math(EXPR SY "${H} / 2 + 88")
  set(svg ${SPLASH_OUT}/${name}.svg)
  configure_file(${SPLASH_SRC}/LicensorLogo.svg.in ${svg} @ONLY)
  content_render_svg(${svg} ${SPLASH_OUT}/${name}.png)
endforeach()
set(SPLASH_PNG ${SPLASH_OUT}/LicensorLogo_top.png)
set(SPLASH_KVAD_PNG ${SPLASH_OUT}/LicensorLogo_top_KVAD.png)
