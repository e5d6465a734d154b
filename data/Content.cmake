# The title's content, made at data-build time from the readable sources in
# art/, audio/ and content/ by Debian's tools: rsvg-convert draws the art,
# espeak-ng speaks the voices, sox makes and converts the sounds.
#
# Out: CONTENT_RDT_SOURCES (more mkrdt sources for Game.rdt), CONTENT_RDT_DEPENDS,
# CONTENT_OUTPUTS (files the demo data target builds: sounds, the check).
foreach(tool RSVG_CONVERT:rsvg-convert ESPEAK_NG:espeak-ng SOX:sox)
  string(REPLACE ":" ";" tool ${tool})
  list(GET tool 0 var)
  list(GET tool 1 program)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "The content build needs ${program}: run scripts/setup.sh")
  endif()
endforeach()

include(${CMAKE_CURRENT_SOURCE_DIR}/art/Glyphs.cmake)
set(CONTENT_RDT_SOURCES ${GLYPH_RDT_SOURCE})
set(CONTENT_RDT_DEPENDS ${GLYPH_RDT_SOURCE} ${GLYPH_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/audio/Audio.cmake)
set(CONTENT_OUTPUTS ${AUDIO_FILES})
