# The title's content, made at data-build time from the readable sources in
# art/, audio/ and content/: mkpng draws the art with librsvg, Debian's
# espeak-ng speaks the voices, sox makes and converts the sounds.
#
# Out: CONTENT_RDT_SOURCES (more mkrdt sources for Game.rdt), CONTENT_RDT_DEPENDS,
# CONTENT_OUTPUTS (files the demo data target builds: sounds, the check).
foreach(tool ESPEAK_NG:espeak-ng SOX:sox)
  string(REPLACE ":" ";" tool ${tool})
  list(GET tool 0 var)
  list(GET tool 1 program)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "The content build needs ${program}: run scripts/setup.sh")
  endif()
endforeach()

# Queues one SVG to be drawn to a PNG by mkpng (see content_render_batches,
# which makes the build steps once everything is queued). SIZE W H stretches
# the picture to W x H pixels, ZOOM Z scales it; DEPENDS names the files it
# shows besides itself (pictures it embeds, the table that chose it).
function(content_render_svg svg png)
  cmake_parse_arguments(ARG "" "ZOOM" "SIZE;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "content_render_svg: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(ARG_SIZE)
    string(JOIN " " options --size ${ARG_SIZE})
  elseif(ARG_ZOOM)
    set(options "--zoom ${ARG_ZOOM}")
  else()
    set(options "-")
  endif()
  set(depends "-")
  if(ARG_DEPENDS)
    string(JOIN "|" depends ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CONTENT_RENDER_SVGS ${svg})
  set_property(GLOBAL APPEND PROPERTY CONTENT_RENDER_PNGS ${png})
  set_property(GLOBAL APPEND PROPERTY CONTENT_RENDER_OPTIONS "${options}")
  set_property(GLOBAL APPEND PROPERTY CONTENT_RENDER_DEPENDS "${depends}")
endfunction()

# Makes the build steps that draw the queued pictures: one mkpng run per
# batch of up to CONTENT_RENDER_BATCH pictures with the same options, in the
# order they were queued. Starting a renderer costs far more than drawing one
# of these small pictures; batches of a few dozen still share out over the
# cores, and a changed SVG draws only its batch again.
set(CONTENT_RENDER_BATCH 32)
function(_content_render_batch flags args outputs inputs)
  list(LENGTH outputs n)
  list(REMOVE_DUPLICATES inputs)
  add_custom_command(OUTPUT ${outputs}
    COMMAND mkpng ${flags} ${args}
    DEPENDS mkpng ${inputs}
    COMMENT "Drawing ${n} pictures"
    VERBATIM)
endfunction()
function(content_render_batches)
  get_property(svgs GLOBAL PROPERTY CONTENT_RENDER_SVGS)
  get_property(pngs GLOBAL PROPERTY CONTENT_RENDER_PNGS)
  get_property(all_options GLOBAL PROPERTY CONTENT_RENDER_OPTIONS)
  get_property(all_depends GLOBAL PROPERTY CONTENT_RENDER_DEPENDS)
  list(LENGTH svgs count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR last "${count} - 1")
  set(kinds ${all_options})
  list(REMOVE_DUPLICATES kinds)
  foreach(kind IN LISTS kinds)
    set(flags)
    if(NOT kind STREQUAL "-")
      separate_arguments(flags UNIX_COMMAND "${kind}")
    endif()
    set(args)
    set(outputs)
    set(inputs)
    foreach(i RANGE ${last})
      list(GET all_options ${i} options)
      if(NOT options STREQUAL kind)
        continue()
      endif()
      list(GET svgs ${i} svg)
      list(GET pngs ${i} png)
      list(GET all_depends ${i} depends)
      list(APPEND args ${svg} ${png})
      list(APPEND outputs ${png})
      list(APPEND inputs ${svg})
      if(NOT depends STREQUAL "-")
        string(REPLACE "|" ";" depends "${depends}")
        list(APPEND inputs ${depends})
      endif()
      list(LENGTH outputs n)
      if(n EQUAL CONTENT_RENDER_BATCH)
        _content_render_batch("${flags}" "${args}" "${outputs}" "${inputs}")
        set(args)
        set(outputs)
        set(inputs)
      endif()
    endforeach()
    if(outputs)
      _content_render_batch("${flags}" "${args}" "${outputs}" "${inputs}")
    endif()
  endforeach()
endfunction()

# Reads a readable table: the words of every line that is not blank or a
# comment into <prefix>_<line number>, and the line numbers into <prefix>.
function(content_read_table file prefix)
  # The build's rules are made from the table: a change to it configures again.
  # The path is made plain first, so that a table named by two paths is one
  # dependency.
  get_filename_component(file ${file} ABSOLUTE)
  get_property(depends DIRECTORY PROPERTY CMAKE_CONFIGURE_DEPENDS)
  if(NOT file IN_LIST depends)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endif()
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
# Every sound's length, size and modification time, for the title to start a
# sound without measuring it first; made again whenever any sound is.
set(SOUND_LENGTHS ${DEMO_OUT}/audio/sound-lengths.txt)
add_custom_command(OUTPUT ${SOUND_LENGTHS}
  COMMAND mksoundlengths ${DEMO_OUT}/audio ${SOUND_LENGTHS}
  DEPENDS mksoundlengths ${AUDIO_FILES}
  COMMENT "Sound lengths"
  VERBATIM)
list(APPEND CONTENT_OUTPUTS ${SOUND_LENGTHS})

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
