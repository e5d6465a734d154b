#pragma once
// The reference reader built with SIMD scanning, one unit per instruction set
// (the SSE4.2 one is compiled with -msse4.2): each parses the text into a full
// document and answers whether it read an object without error.

#include <string>

bool parseSse42(const std::string& text);
bool parseSse2(const std::string& text);
