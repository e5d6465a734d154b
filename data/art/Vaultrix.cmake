# The catching machine's art: plain pictures in vaultrix/*.svg, and the frames
# of the gauge, pipe, conveyor, chute, sparkles and pointing hand made from
# the templates vaultrix/*.svg.in, one SVG per frame; mkpng draws
# each, and vaultrix/vaultrix.txt (the mkrdt source) cuts the sprites.
#
# In: content_render_svg. Out: VAULTRIX_RDT_SOURCE, VAULTRIX_PNGS.
set(VAULTRIX_SRC ${CMAKE_CURRENT_LIST_DIR}/vaultrix)
set(VAULTRIX_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/vaultrix)
set(VAULTRIX_PNGS)
file(GLOB VAULTRIX_SVGS CONFIGURE_DEPENDS ${VAULTRIX_SRC}/*.svg)
foreach(svg IN LISTS VAULTRIX_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  content_render_svg(${svg} ${VAULTRIX_OUT}/${name}.png)
  list(APPEND VAULTRIX_PNGS ${VAULTRIX_OUT}/${name}.png)
endforeach()

# One frame from a template with the variables set by the caller.
macro(vaultrix_frame template name)
  configure_file(${VAULTRIX_SRC}/${template}.svg.in ${VAULTRIX_OUT}/svg/${name}.svg @ONLY)
  content_render_svg(${VAULTRIX_OUT}/svg/${name}.svg ${VAULTRIX_OUT}/${name}.png)
  list(APPEND VAULTRIX_PNGS ${VAULTRIX_OUT}/${name}.png)
endmacro()

# The gauge: six fill levels, twelve pixels a step.
foreach(level RANGE 5)
  math(EXPR GAUGE_HEIGHT "${level} * 12")
  math(EXPR GAUGE_TOP "63 - ${GAUGE_HEIGHT}")
  vaultrix_frame(gauge gauge${level})
endforeach()

# The conveyor belt's two steps: stripes every 20 pixels, shifted by 10.
foreach(step 0 1)
  set(CONVEYOR_STRIPES)
  foreach(i RANGE 9)
    math(EXPR x "${i} * 20 + ${step} * 10 + 4")
    string(APPEND CONVEYOR_STRIPES "<line x1=\"${x}\" y1=\"4\" x2=\"${x}\" y2=\"14\"/>")
  endforeach()
  vaultrix_frame(conveyor conveyor${step})
endforeach()

# The chute: its dark opening and its flap, open and shut.
foreach(look "0:0.5:30" "1:1:6")
  string(REPLACE ":" ";" look ${look})
  list(GET look 0 n)
  list(GET look 1 CHUTE_OPACITY)
  list(GET look 2 FLAP_HEIGHT)
  vaultrix_frame(chute_back chute_back${n})
  vaultrix_frame(chute_front chute_front${n})
endforeach()

# The pipe at rest (a small joint) and swollen by pumps 1 to 5, the swelling
# travelling along it in three frames.
set(BULGE_X 70)
set(BULGE_RX 6)
set(BULGE_RY 7)
vaultrix_frame(pipe pipe_idle)
foreach(pump RANGE 1 5)
  math(EXPR BULGE_RX "6 + ${pump} * 4")
  math(EXPR BULGE_RY "7 + ${pump} * 2")
  foreach(BULGE_X 30 70 110)
    vaultrix_frame(pipe pipe${pump}_${BULGE_X})
  endforeach()
endforeach()

# The sparkles turn, the pointing hand presses.
foreach(turn 0 45)
  set(SPARKLE_TURN ${turn})
  vaultrix_frame(sparkle sparkle${turn})
endforeach()
foreach(press 0 4)
  set(STYLUS_PRESS ${press})
  vaultrix_frame(stylus stylus${press})
endforeach()

configure_file(${VAULTRIX_SRC}/vaultrix.txt ${VAULTRIX_OUT}/vaultrix.txt COPYONLY)
set(VAULTRIX_RDT_SOURCE ${VAULTRIX_OUT}/vaultrix.txt)
