#pragma once

// The readable source of one curriculum table. The first line names the kind:
//
//   table letters            # or: table words, table images, table names
//
// Letter and word tables list their levels in order, each followed by its
// sublevels:
//
//   level 1
//   sublevel T H X:KYZ V     # letters; after ':' the slot's distractors
//   level 1
//   sublevel rat cat hat     # words: three lower-case letters each
//
// A picture table gives a letter's pictures on one line, at most once per
// letter; letters without a line have no pictures:
//
//   A apple ant              # names of letters, digits and '_'
//
// A name table gives each picture, once, and the names a child gives it,
// its own word first ("quoted" for a name of more words):
//
//   juice juice "juice box"
//
// Every sublevel needs one letter (two words: the word machine avoids
// repeating the last word); counts stay within the format's limits.

#include "lib/CurriculumWriter.h"

#include <string>

namespace writer {

struct CurriculumSource {
    enum class Kind { Letters, Words, Images, Names };
    Kind kind = Kind::Letters;
    LetterTable letters;
    WordTable words;
    ImageTable images;
    NameTable names;
};

// Throws SourceError naming the file and line.
CurriculumSource parseCurriculumSource(const std::string& text, const std::string& file);

// The binary table of the source's kind.
Bytes buildCurriculum(const CurriculumSource& source);

} // namespace writer
