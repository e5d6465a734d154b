#pragma once

// The title's voice lines (data/audio/lines.txt: NAME SPEAKER WORDS, '#'
// comments and blank lines skipped) made into the typed constants the title
// says them through, so that a line's speaker is part of its type. A name is
// a C++ identifier the generated header can declare (see usableName) and may
// not repeat; the speaker is one of the speakers of speakers.txt or two or
// three of them joined by '+'; a line has words. Lines NAME_1 .. NAME_N are a
// family, picked by number at run time: a family whose lines have more than
// one speaker is refused, and so is a bare NAME_ beside it. A numbered set
// holding a line 1 and a line 2 is a family and may have no gap, unless a
// sibling set (the same name with one other word: the other speaker of a
// conversation numbered across its speakers, or the other half of lines kept
// by the same numbers) holds each missing number or has the very same
// numbers. Errors name the file and line.

#include <string>
#include <vector>

namespace writer {

struct VoiceLineEntry {
    std::string name;
    std::vector<std::string> speakers; // one, or the chorus in order
    int line;
};

// Why `name` cannot be a name of the generated header ("" when it can): a
// C++ keyword or alternative token, a macro of the standard library or the
// system (names of all capitals, like NULL or EOF, are left to macros), a reserved
// identifier, or a name the header itself declares in namespace vo.
std::string unusableName(const std::string& name);

// speakers.txt: "speaker NAME ..." lines. Throws SourceError.
std::vector<std::string> parseSpeakerNames(const std::string& text, const std::string& file);
// Throws SourceError on a malformed line or a family that is refused.
std::vector<VoiceLineEntry> parseVoiceLines(const std::string& text, const std::string& file,
                                            const std::vector<std::string>& speakers);
// effects.txt: the first word of each ".ogg" or ".wav" line; the ".ogg" ones
// without it.
std::vector<std::string> parseVoiceQueueEffects(const std::string& text, const std::string& file);
// tunes.txt: the file of each "tune FILE ..." line, with its extension.
std::vector<std::string> parseTunes(const std::string& text, const std::string& file);

// The header of constants: vo::NAME of type vo::line::NAME (a VoiceLine of
// its speaker), vo::PREFIX_ of type vo::family::PREFIX_ for each family
// PREFIX_1..PREFIX_N numbered without a gap, vo::fx::NAME for each effect and
// vo::music::NAME for each tune. Each is made by the header's vo::Lines,
// which alone may make a line, family, effect or tune from names.
std::string voiceLinesHeader(const std::vector<VoiceLineEntry>& lines, const std::vector<std::string>& effects,
                             const std::vector<std::string>& tunes = {});

} // namespace writer
