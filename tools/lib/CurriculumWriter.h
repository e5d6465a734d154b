#pragma once

// The three curriculum tables the machines draw their letters, words and
// pictures from. All fields are u32 little-endian; strings are NUL-terminated
// and named by their byte offset from the first byte of the table.
//
//   .letterInfo  u32 level count, 20 u32 sublevel counts, then one 420-byte
//                entry per sublevel (level 0's first): u32 letter count (<= 52),
//                52 u32 letter codes (character - 65), 52 u32 offsets of the
//                distractor string of each slot
//   .wordInfo    the same 84-byte header, then one 92-byte entry per sublevel:
//                u32 word count (<= 22), 22 u32 word offsets
//   .imageInfo   26 entries of 44 bytes, A to Z: u32 picture count (<= 10),
//                10 u32 picture-name offsets
//   .nameInfo    u32 picture count (<= 256), then 8 bytes per picture: the
//                offsets of its name and of the names a child gives it,
//                joined by ',' (its own word first)
//
// Strings follow the entries; equal strings share one copy and unused slots
// name the empty string.

#include "lib/Bytes.h"

#include <array>
#include <string>
#include <vector>

namespace writer {

constexpr std::size_t kCurriculumMaxLevels = 20;
constexpr std::size_t kCurriculumHeaderSize = 4 + 4 * kCurriculumMaxLevels;
constexpr std::size_t kMaxLettersPerSublevel = 52;
constexpr std::size_t kLetterEntrySize = 4 + 8 * kMaxLettersPerSublevel;
constexpr std::size_t kMaxWordsPerSublevel = 22;
constexpr std::size_t kWordEntrySize = 4 + 4 * kMaxWordsPerSublevel;
constexpr std::size_t kImageLetters = 26;
constexpr std::size_t kMaxImagesPerLetter = 10;
constexpr std::size_t kImageEntrySize = 4 + 4 * kMaxImagesPerLetter;

struct LetterSlot {
    char letter = 'A';       // 'A'-'Z' or 'a'-'z'
    std::string distractors; // letters offered as wrong choices for this one
};

// levels[l][s] holds the slots of level l, sublevel s.
template <typename Item>
using LevelList = std::vector<std::vector<std::vector<Item>>>;

using LetterTable = LevelList<LetterSlot>;
using WordTable = LevelList<std::string>;
using ImageTable = std::array<std::vector<std::string>, kImageLetters>;
constexpr std::size_t kMaxNamedPictures = 256;
constexpr std::size_t kNameEntrySize = 8;

// A picture and the names a child gives it, its own word first.
struct PictureNames {
    std::string picture;
    std::vector<std::string> names;
};
using NameTable = std::vector<PictureNames>;

// Each throws std::runtime_error when a count is over the format's limit.
Bytes buildLetterInfo(const LetterTable& table);
Bytes buildWordInfo(const WordTable& table);
Bytes buildImageInfo(const ImageTable& table);
Bytes buildNameInfo(const NameTable& table);

} // namespace writer
