# The level's effect art: the companion's transformation puff and the
# micromod puff, each one SVG strip of six 64 x 64 frames that mkpng
# draws at build time and mkrdt cuts apart. Both play once, centred.
#
# In: CMAKE_CURRENT_LIST_DIR/vfx, content_render_svg.
# Out: VFX_RDT_SOURCE (the mkrdt source) and VFX_PNGS.

set(VFX_SRC ${CMAKE_CURRENT_LIST_DIR}/vfx)
set(VFX_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/vfx)

set(VFX_PNGS)
set(_vfx_rdt "# Made by data/art/Vfx.cmake: do not edit.\n")
foreach(name klomper_transform micromod_transform)
  set(png ${VFX_OUT}/${name}.png)
  content_render_svg(${VFX_SRC}/${name}.svg ${png})
  list(APPEND VFX_PNGS ${png})
  string(APPEND _vfx_rdt "sprite vfx/${name}\nformat rgba4444\n")
  foreach(frame RANGE 5)
    math(EXPR x "${frame} * 64")
    string(APPEND _vfx_rdt "frame ${png} part ${x} 0 64 64 duration 4\n")
  endforeach()
  string(APPEND _vfx_rdt "param center point 32 32 key -1 -1\n")
endforeach()
set(VFX_RDT_SOURCE ${VFX_OUT}/vfx.txt)
file(CONFIGURE OUTPUT ${VFX_RDT_SOURCE} CONTENT "${_vfx_rdt}" @ONLY)
