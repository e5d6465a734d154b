# Compiles tests/data/planted/PlantedVoices.cc with -DPLANT=<PLANT> and the
# title's compiler and flags, syntax only, once. With EXPECT empty the compile
# must pass. Otherwise the case holds a twin in the right voice (after the
# line "// right") and the plant (after "// planted", to the case's end): the
# compile must fail, no diagnostic may point into the twin (an error the twin
# causes in code it shares with the plant names the twin's line too, as
# "required from here") nor outside the case, and each planted line that
# names EXPECT must hold an error (or be where one is required from) that
# names EXPECT, in its message or in the source line it quotes, and says the
# rule's reason, REASON (a regular expression of gcc's wording: the function
# no voice's line fits, the constructor that is private...).
#   cmake -DCXX=... -DFLAGS=<;-list> -DINCLUDES=<;-list> -DDEFINES=<;-list>
#         -DSOURCE=... -DPLANT=n [-DEXPECT=line -DREASON=regex] -P PlantedVoices.cmake
# With -DWITHOUT_LINE=ON -DMKVOICELINES=... -DAUDIO=<data/audio> -DMACROS=<the
# system headers' macros> -DWORK=<dir>, the case is judged against a header
# made from lines.txt without EXPECT, and must then be refused for its twin:
# a plant that passes without its line tests no voice.
set(args ${FLAGS})
if(WITHOUT_LINE)
  file(STRINGS ${AUDIO}/lines.txt all_lines)
  set(kept "")
  foreach(line IN LISTS all_lines)
    if(NOT line MATCHES "^${EXPECT}[ \t]")
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${WORK}/include/vo)
  file(WRITE ${WORK}/lines.txt "${kept}")
  execute_process(COMMAND ${MKVOICELINES} ${WORK}/lines.txt ${AUDIO}/speakers.txt ${AUDIO}/effects.txt
    ${AUDIO}/tunes.txt ${MACROS} ${WORK}/include/vo/Lines.h ${WORK}/stamp RESULT_VARIABLE made ERROR_VARIABLE why)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "no header without ${EXPECT}: ${why}")
  endif()
  list(APPEND args -I${WORK}/include)
endif()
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

# The case's twin and plant, by line number.
file(STRINGS ${SOURCE} source)
set(number 0)
set(in_case OFF)
set(twin 0)
set(plant 0)
set(end 0)
foreach(text IN LISTS source)
  math(EXPR number "${number} + 1")
  if(text MATCHES "^#(el)?if PLANT == ${PLANT}$")
    set(in_case ON)
    set(start ${number})
  elseif(in_case AND text MATCHES "^#(elif|endif)")
    set(end ${number})
    break()
  elseif(in_case AND text MATCHES "^ *// right$")
    set(twin ${number})
  elseif(in_case AND text MATCHES "^ *// planted$")
    set(plant ${number})
  endif()
endforeach()
if(twin EQUAL 0 OR plant LESS twin OR end LESS plant)
  message(FATAL_ERROR "PLANT=${PLANT} has no \"// right\" twin before its \"// planted\" lines")
endif()

# The verdict: "" when the plant is refused for the line and the twin
# compiled, else why not. Each line of the plant that names EXPECT must be
# refused on its own: an error for REASON that names EXPECT (in its message
# or the source line it quotes) must stand on that line, or be required from
# it (an error in a template the line instantiates), so that a plant whose
# line compiles fails its case even when another error stands beside it.
get_filename_component(name ${SOURCE} NAME)
string(REPLACE ";" "," out_lines "${out}")
string(REPLACE "\n" ";" out_lines "${out_lines}")
set(verdict "")
set(named "")
set(refused "")
set(context "")
# The error being read: its line, the lines it is required from, whether it
# is the rule's and whether it names the line.
set(error_at 0)
set(error_from "")
set(for_reason OFF)
set(error_named OFF)
macro(close_error)
  if(error_at AND for_reason AND error_named)
    list(APPEND refused ${error_at} ${error_from})
  endif()
  set(error_at 0)
  set(error_from "")
  set(for_reason OFF)
  set(error_named OFF)
endmacro()
foreach(text IN LISTS out_lines)
  if(text MATCHES "${name}:([0-9]+):[0-9]+: (error|warning|note)?")
    set(at ${CMAKE_MATCH_1})
    set(kind "${CMAKE_MATCH_2}")
    close_error()
    if(at GREATER twin AND at LESS plant)
      set(verdict "the twin in the right voice (line ${at}) did not compile")
      break()
    elseif(at LESS_EQUAL start OR at GREATER_EQUAL end)
      set(verdict "a diagnostic points outside the case (line ${at})")
      break()
    endif()
    if(kind STREQUAL "error")
      set(error_at ${at})
      set(error_from ${context})
      set(context "")
      # The error must be the rule's: the one the case names (REASON), not
      # any error that happens to stand on the line.
      if(text MATCHES "error: .*${REASON}")
        set(for_reason ON)
      endif()
      if(for_reason AND text MATCHES "error:.*${EXPECT}")
        set(error_named ON)
        set(named "${text}")
      endif()
    elseif(NOT kind)
      # "required from here": the line an error that follows is required from.
      list(APPEND context ${at})
    endif()
  elseif(error_at AND for_reason AND NOT error_named AND text MATCHES "^ *[0-9]+ \\|.*${EXPECT}")
    set(error_named ON)
    set(named "${text}")
  endif()
endforeach()
close_error()
if(NOT verdict)
  if(status EQUAL 0)
    set(verdict "${EXPECT}, planted (PLANT=${PLANT}), compiled")
  elseif(NOT named)
    set(verdict "the compile failed without an error naming ${EXPECT} for the rule's reason (${REASON})")
  else()
    # Every planted line naming the line, refused.
    set(number 0)
    foreach(text IN LISTS source)
      math(EXPR number "${number} + 1")
      if(number GREATER plant AND number LESS end AND text MATCHES "${EXPECT}" AND NOT text MATCHES "^ *//")
        list(FIND refused ${number} found)
        if(found EQUAL -1)
          set(verdict "the planted line ${number} (${text}) was not refused for the rule's reason (${REASON}) "
            "naming ${EXPECT}")
          break()
        endif()
      endif()
    endforeach()
  endif()
endif()

if(WITHOUT_LINE)
  if(NOT verdict MATCHES "^the twin")
    message(FATAL_ERROR "without ${EXPECT} in lines.txt, PLANT=${PLANT} was not refused for its twin: "
      "${verdict}\n${out}")
  endif()
  message(STATUS "without ${EXPECT}, PLANT=${PLANT} fails: ${verdict}")
  return()
endif()
if(verdict)
  message(FATAL_ERROR "${verdict}:\n${out}")
endif()
message(STATUS "PLANT=${PLANT}: refused, ${named}")
