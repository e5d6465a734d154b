#pragma once

// Builds a ".st2" string table: 512-byte blocks holding a header, a language
// table, and per language a sorted index of 16-byte records and UTF-16LE text.

#include "lib/Bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace writer {

struct St2String {
    std::string name;
    // No text writes a record of length 0: the string counts as absent.
    std::optional<std::u16string> text;
};

struct St2Language {
    std::string name; // "english", "french", ... (at most 23 bytes)
    std::vector<St2String> strings;
};

struct St2Table {
    std::vector<St2Language> languages;
    // Index blocks beyond the ones the records need; the rest of the index is
    // padding records with text offset 0.
    unsigned extraIndexBlocks = 0;
};

// CRC-32 of the name with a-z raised.
std::uint32_t st2StringId(const std::string& name);

// Throws std::runtime_error on duplicate ids within a language, texts or
// tables too large for the format, or over-long language names.
Bytes buildSt2(const St2Table& table);

// Throws std::runtime_error on malformed UTF-8.
std::u16string utf8ToUtf16(const std::string& text);

} // namespace writer
