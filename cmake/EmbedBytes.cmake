# Turns a file into a C++ source that holds its bytes:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=name -P EmbedBytes.cmake
# defines  extern "C" const unsigned char <name>_begin[]  and
#          extern "C" const unsigned int <name>_size.
# A missing input gives an empty block (size 0).
set(hex "")
set(size 0)
if(EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
  file(SIZE "${INPUT}" size)
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
if(size EQUAL 0)
  set(bytes "0")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/EmbedBytes.cmake; do not edit.\n"
  "extern \"C\" {\n"
  "extern const unsigned char ${SYMBOL}_begin[];\n"
  "extern const unsigned int ${SYMBOL}_size;\n"
  "const unsigned char ${SYMBOL}_begin[] = {\n    ${bytes}\n};\n"
  "const unsigned int ${SYMBOL}_size = ${size};\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
