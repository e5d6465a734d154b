# Batched ("unity") compiling: a target's sources are compiled in batches, one
# compiler run per batch, so the standard library and engine headers they share
# are read, and their templates generated, once per batch instead of once per
# file. A whole build takes half the time or less; turn the option off while
# editing to recompile a single file on its own.
option(GLYPHMILL_UNITY "Compile each target's sources in batches (faster whole builds)" ON)

# glyphmill_unity(TARGET [BATCH n] [ALONE source...]): batches TARGET's
# sources, 16 to a batch unless BATCH says otherwise. The files after ALONE are
# compiled on their own: each has file-local helpers or constants whose names
# another file of the target also uses, which would clash (or, for functions of
# other parameter types, quietly overload) inside one batch.
function(glyphmill_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "ALONE")
  if(NOT GLYPHMILL_UNITY)
    return()
  endif()
  if(NOT arg_BATCH)
    set(arg_BATCH 16)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${arg_BATCH})
  if(arg_ALONE)
    set_source_files_properties(${arg_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
