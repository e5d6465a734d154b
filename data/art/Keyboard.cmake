# The soft keyboard's data: the keymaps (keymaps/*.txt, written by mkkeymap)
# and its art, drawn by mkpng: the key faces that mkkeymap writes as SVGs from
# the same keymap sources, and the panel and cancel button from keyboard/.
#
# In: content_render_svg.
# Out: KEYMAP_SOURCES, KEYBOARD_RDT_SOURCES (mkrdt sources), KEYBOARD_RDT_DEPENDS.

set(KEYBOARD_SRC ${CMAKE_CURRENT_LIST_DIR}/keyboard)
set(KEYBOARD_OUT ${CMAKE_CURRENT_BINARY_DIR}/art/keyboard)
set(KEYMAP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../keymaps/asciikeymap.txt
                   ${CMAKE_CURRENT_LIST_DIR}/../keymaps/asciidekeymap.txt
                   ${CMAKE_CURRENT_LIST_DIR}/../keymaps/accentkeymap.txt)

set(_faces ${KEYBOARD_OUT}/keys)
set(_faces_stamp ${_faces}/rendered.stamp)
add_custom_command(OUTPUT ${_faces}/keys.txt ${_faces_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_faces}
  COMMAND mkkeymap --faces ${_faces} ${KEYMAP_SOURCES}
  COMMAND mkpng --dir ${_faces}
  COMMAND ${CMAKE_COMMAND} -E touch ${_faces_stamp}
  DEPENDS mkkeymap mkpng ${KEYMAP_SOURCES}
  COMMENT "Key faces"
  VERBATIM)

set(_pictures)
foreach(name keyboard cancel_up cancel_down)
  content_render_svg(${KEYBOARD_SRC}/${name}.svg ${KEYBOARD_OUT}/${name}.png)
  list(APPEND _pictures ${KEYBOARD_OUT}/${name}.png)
endforeach()
configure_file(${KEYBOARD_SRC}/keyboard.txt ${KEYBOARD_OUT}/keyboard.txt COPYONLY)

set(KEYBOARD_RDT_SOURCES ${KEYBOARD_OUT}/keyboard.txt ${_faces}/keys.txt)
set(KEYBOARD_RDT_DEPENDS ${KEYBOARD_RDT_SOURCES} ${_faces_stamp} ${_pictures})
