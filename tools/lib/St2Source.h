#pragma once

// The readable source of a string table:
//
//   # comment
//   language english
//   TITLE = Welcome to the workshop
//   HELLO = Line one\nline two
//   language french
//   TITLE = ...
//
// Each "language" line starts a language; each "NAME = text" line adds a
// string to it (text after '=' without surrounding blanks; escapes \n \t \s
// \\ \# \uXXXX). Texts are UTF-8.

#include "lib/St2Writer.h"

#include <string>

namespace writer {

// Throws SourceError naming the file and line.
St2Table parseSt2Source(const std::string& text, const std::string& file);

} // namespace writer
