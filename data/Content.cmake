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

# Renders one SVG to a PNG with rsvg-convert, into a folder made if need be.
# An optional third argument is the build's comment.
function(content_render_svg svg png)
  get_filename_component(dir ${png} DIRECTORY)
  set(comment)
  if(ARGC GREATER 2)
    set(comment COMMENT "${ARGV2}")
  endif()
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    # Rendered under a temporary name and renamed when whole.
    COMMAND ${RSVG_CONVERT} --format png -o ${png}.part ${svg}
    COMMAND ${CMAKE_COMMAND} -E rename ${png}.part ${png}
    DEPENDS ${svg}
    ${comment}
    VERBATIM)
endfunction()

# Reads a readable table: the words of every line that is not blank or a
# comment into <prefix>_<line number>, and the line numbers into <prefix>.
function(content_read_table file prefix)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(numbers)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    set(${prefix}_${n} "${words}" PARENT_SCOPE)
    list(APPEND numbers ${n})
  endforeach()
  set(${prefix} ${numbers} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_SOURCE_DIR}/art/Glyphs.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Dialogs.cmake)
set(CONTENT_RDT_SOURCES ${GLYPH_RDT_SOURCE} ${DIALOG_RDT_SOURCE})
set(CONTENT_RDT_DEPENDS ${GLYPH_RDT_SOURCE} ${GLYPH_PNGS} ${DIALOG_RDT_SOURCE} ${DIALOG_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Cutscene.cmake)
list(APPEND CONTENT_RDT_SOURCES ${CUTSCENE_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${CUTSCENE_RDT_SOURCE} ${CUTSCENE_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Vfx.cmake)
list(APPEND CONTENT_RDT_SOURCES ${VFX_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${VFX_RDT_SOURCE} ${VFX_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Menus.cmake)
list(APPEND CONTENT_RDT_SOURCES ${MENU_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${MENU_RDT_SOURCE} ${MENU_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Characters.cmake)
list(APPEND CONTENT_RDT_SOURCES ${CHARACTER_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${CHARACTER_RDT_SOURCE} ${CHARACTER_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Hud.cmake)
list(APPEND CONTENT_RDT_SOURCES ${HUD_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${HUD_RDT_SOURCE} ${HUD_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Thumpwick.cmake)
list(APPEND CONTENT_RDT_SOURCES ${THUMPWICK_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${THUMPWICK_RDT_SOURCE} ${THUMPWICK_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Pictures.cmake)
list(APPEND CONTENT_RDT_SOURCES ${PICTURES_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${PICTURES_RDT_SOURCE} ${PICTURES_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/BookMenus.cmake)
list(APPEND CONTENT_RDT_SOURCES ${BOOKMENU_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${BOOKMENU_RDT_SOURCE} ${BOOKMENU_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Keyboard.cmake)
list(APPEND CONTENT_RDT_SOURCES ${KEYBOARD_RDT_SOURCES})
list(APPEND CONTENT_RDT_DEPENDS ${KEYBOARD_RDT_DEPENDS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Vaultrix.cmake)
list(APPEND CONTENT_RDT_SOURCES ${VAULTRIX_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${VAULTRIX_RDT_SOURCE} ${VAULTRIX_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Reveal.cmake)
list(APPEND CONTENT_RDT_SOURCES ${REVEAL_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${REVEAL_RDT_SOURCE} ${REVEAL_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Title.cmake)
list(APPEND CONTENT_RDT_SOURCES ${TITLE_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${TITLE_RDT_SOURCE} ${TITLE_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Pinwhirl.cmake)
list(APPEND CONTENT_RDT_SOURCES ${PINWHIRL_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${PINWHIRL_RDT_SOURCE} ${PINWHIRL_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Strokeby.cmake)
list(APPEND CONTENT_RDT_SOURCES ${STROKEBY_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${STROKEBY_RDT_SOURCE} ${STROKEBY_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Level.cmake)
list(APPEND CONTENT_RDT_SOURCES ${LEVEL_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${LEVEL_RDT_SOURCE} ${LEVEL_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Hub.cmake)
list(APPEND CONTENT_RDT_SOURCES ${HUB_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${HUB_RDT_SOURCE} ${HUB_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Splash.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Toys.cmake)
list(APPEND CONTENT_RDT_SOURCES ${TOYS_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${TOYS_RDT_SOURCE} ${TOYS_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/EyeFly.cmake)
list(APPEND CONTENT_RDT_SOURCES ${EYEFLY_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${EYEFLY_RDT_SOURCE} ${EYEFLY_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/art/Emblems.cmake)
list(APPEND CONTENT_RDT_SOURCES ${EMBLEM_RDT_SOURCE})
list(APPEND CONTENT_RDT_DEPENDS ${EMBLEM_RDT_SOURCE} ${EMBLEM_PNGS})
include(${CMAKE_CURRENT_SOURCE_DIR}/audio/Audio.cmake)
set(CONTENT_OUTPUTS ${AUDIO_FILES} ${PICTURES_SHEET})

# The content check: every name the title asks for (content/names.txt) that
# the built data lacks, listed in content-missing.txt and counted; a missing
# main-road name outside content/allowed-missing.txt fails the build. The
# stamp is made only when the check passes, so a failing check runs again.
set(CONTENT_REPORT ${CMAKE_CURRENT_BINARY_DIR}/content-missing.txt)
set(CONTENT_STAMP ${CMAKE_CURRENT_BINARY_DIR}/content-check.stamp)
add_custom_command(OUTPUT ${CONTENT_STAMP}
  BYPRODUCTS ${CONTENT_REPORT}
  COMMAND contentcheck ${CMAKE_CURRENT_SOURCE_DIR}/content/names.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/content/allowed-missing.txt ${DEMO_OUT} ${CONTENT_REPORT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CONTENT_STAMP}
  DEPENDS contentcheck ${CMAKE_CURRENT_SOURCE_DIR}/content/names.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/content/allowed-missing.txt
          ${DEMO_OUT}/game.rdt ${DEMO_OUT}/fs.arc ${DEMO_OUT}/meta.inf ${AUDIO_FILES}
  COMMENT "Content check"
  VERBATIM)
list(APPEND CONTENT_OUTPUTS ${CONTENT_STAMP})
