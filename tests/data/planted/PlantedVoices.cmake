# Compiles tests/data/planted/PlantedVoices.cc with -DPLANT=<PLANT> and the
# title's compiler and flags, syntax only. With EXPECT empty the compile must
# pass; otherwise it must fail with an error naming EXPECT, the planted line.
#   cmake -DCXX=... -DFLAGS=<;-list> -DINCLUDES=<;-list> -DDEFINES=<;-list>
#         -DSOURCE=... -DPLANT=n [-DEXPECT=line] -P PlantedVoices.cmake
set(args ${FLAGS})
foreach(dir IN LISTS INCLUDES)
  list(APPEND args -I${dir})
endforeach()
foreach(def IN LISTS DEFINES)
  list(APPEND args -D${def})
endforeach()
execute_process(COMMAND ${CXX} ${args} -std=c++20 -fsyntax-only -DPLANT=${PLANT} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT EXPECT)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the right voices did not compile:\n${out}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${EXPECT}, planted in another character's voice (PLANT=${PLANT}), compiled")
endif()
string(REGEX MATCH "error:[^\n]*${EXPECT}" named "${out}")
if(NOT named)
  message(FATAL_ERROR "the compile failed without an error naming ${EXPECT}:\n${out}")
endif()
message(STATUS "PLANT=${PLANT}: refused, ${named}")
