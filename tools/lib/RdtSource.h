#pragma once

// The readable source of a resource archive:
//
//   index tree                      # or: index hash
//   sprite sprites/klomper/idle
//   format rgba8888                 # rgba5551 rgba4444 rgba8888 index2 index2b index4 index4b (or 1-7)
//   frame idle0.png origin -12 -30 duration 4
//   frame idle1.png trim 1 0 stored
//   param center point 12 30        # point/box values in whole pixels
//   param loop byte 1 key -1 -1
//   param sound text "boing.wav"
//
// Frame options: origin X Y, trim X Y (0-3), duration FRAMES (sixtieths of a
// second, fractions allowed), part X Y W H (the frame is that rectangle of the
// picture), stored (no zlib). Parameter types: text, name,
// int, byte, point, box, and "raw TYPE HEX" for any other type; "key P S"
// gives the primary and secondary keys (default 0 0). Sprite options:
// "compress-tables", "param-records N", "palette-indexed" (an index format's
// frames as rows of indices with the pictures' palette as its own record).
// Pictures are PNG files named relative to the source; index formats take
// palette pictures.

#include "lib/RdtWriter.h"

#include <string>

namespace writer {

struct RdtSourceResult {
    RdtWriter writer;
    RdtIndexForm form = RdtIndexForm::NameTree;
    bool indexSet = false;
};

// Throws SourceError naming the file and line.
RdtSourceResult parseRdtSource(const std::string& text, const std::string& file, const std::string& baseDir);
// Adds one more source to an archive: several sources (each with its own
// picture folder) make one archive; an 'index' line in a later source must
// name the same form.
void parseRdtSourceInto(RdtSourceResult& result, const std::string& text, const std::string& file,
                        const std::string& baseDir);

} // namespace writer
