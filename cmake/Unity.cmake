# Batched ("unity") compiling: a target's sources are compiled in batches, one
# compiler run per batch, so the standard library and engine headers they share
# are read, and their templates generated, once per batch instead of once per
# file. A whole build takes half the time or less; turn the option off while
# editing to recompile a single file on its own.
option(GLYPHMILL_UNITY "Compile each target's sources in batches (faster whole builds)" ON)

# glyphmill_unity(TARGET [BATCH n]): batches TARGET's sources, 16 to a batch
# unless BATCH says otherwise. Every source goes into a batch: file-local
# helpers and constants must have names no other file of the target uses
# (inside one batch they would clash or, for functions of other parameter
# types, quietly overload), and no source may open a namespace at file level
# with `using namespace`, which would reach the files after it. Configuring
# fails when a source of a batched target is kept out of the batches.
function(glyphmill_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "glyphmill_unity(${target}): unexpected ${arg_UNPARSED_ARGUMENTS}; "
                        "every source is compiled in a batch (rename what clashes instead)")
  endif()
  if(NOT GLYPHMILL_UNITY)
    return()
  endif()
  if(NOT arg_BATCH)
    set(arg_BATCH 16)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${arg_BATCH})
  # A deferred call's arguments are read when it runs: bind the name now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _glyphmill_unity_check [[${target}]])")
endfunction()

# Run once everything is configured: no source of TARGET may be kept out of
# its batches.
function(_glyphmill_unity_check target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_source_file_property(alone ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      message(FATAL_ERROR "${target}: ${source} is kept out of the unity batches; "
                          "rename its clashing file-local names instead")
    endif()
  endforeach()
endfunction()
