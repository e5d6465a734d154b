# Renders every SVG of a folder to a PNG beside it.
#   cmake -DRSVG_CONVERT=... -DDIR=... -P RenderFaces.cmake
file(GLOB svgs ${DIR}/*.svg)
foreach(svg IN LISTS svgs)
  string(REGEX REPLACE "\\.svg$" ".png" png ${svg})
  execute_process(COMMAND ${RSVG_CONVERT} --format png -o ${png} ${svg} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed on ${svg}")
  endif()
endforeach()
