# The cutscene art: the tap-to-continue prompt, drawn as one SVG strip of its
# frames that mkpng draws at build time and mkrdt cuts apart.
#
# In: CMAKE_CURRENT_LIST_DIR/cutscene, content_render_svg.
# Out: CUTSCENE_RDT_SOURCE (the mkrdt source) and CUTSCENE_PNGS.

set(CUTSCENE_SRC ${CMAKE_CURRENT_LIST_DIR}/cutscene)
set(CUTSCENE_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/cutscene)

set(_prompt_png ${CUTSCENE_OUT}/stylusTap.png)
content_render_svg(${CUTSCENE_SRC}/stylusTap.svg ${_prompt_png})
set(CUTSCENE_PNGS ${_prompt_png})

# Lift, come down, tap; looping, pivot on the stylus tip.
set(_cutscene_rdt "# Made by data/art/Cutscene.cmake: do not edit.
sprite cutscenes/stylusTap
format rgba4444
frame ${_prompt_png} part 0 0 32 32 duration 12
frame ${_prompt_png} part 32 0 32 32 duration 6
frame ${_prompt_png} part 64 0 32 32 duration 18
param center point 11 28 key -1 -1
param looping byte 1 key -1 -1
")
set(CUTSCENE_RDT_SOURCE ${CUTSCENE_OUT}/cutscene.txt)
file(CONFIGURE OUTPUT ${CUTSCENE_RDT_SOURCE} CONTENT "${_cutscene_rdt}" @ONLY)
