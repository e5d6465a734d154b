#pragma once

// The title's voice lines (data/audio/lines.txt: NAME SPEAKER WORDS, '#'
// comments and blank lines skipped) made into the typed constants the title
// says them through, so that a line's speaker is part of its type. A name is
// a C++ identifier and may not repeat; the speaker is one of the speakers of
// speakers.txt or two or three of them joined by '+'; a line has words. Lines
// NAME_1 .. NAME_N are a family, picked by number at run time: a family whose
// lines have more than one speaker is refused. Errors name the file and line.

#include <string>
#include <vector>

namespace writer {

struct VoiceLineEntry {
    std::string name;
    std::vector<std::string> speakers; // one, or the chorus in order
    int line;
};

// speakers.txt: "speaker NAME ..." lines. Throws SourceError.
std::vector<std::string> parseSpeakerNames(const std::string& text, const std::string& file);
// Throws SourceError on a malformed line or a family of mixed speakers.
std::vector<VoiceLineEntry> parseVoiceLines(const std::string& text, const std::string& file,
                                            const std::vector<std::string>& speakers);
// effects.txt: the first word of each ".ogg" or ".wav" line; the ".ogg" ones
// without it.
std::vector<std::string> parseVoiceQueueEffects(const std::string& text, const std::string& file);

// The header of constants: vo::NAME of type vo::line::NAME (a VoiceLine of
// its speaker), vo::PREFIX_ for each family of lines PREFIX_1..PREFIX_N
// numbered without a gap, and vo::fx::NAME for each effect.
std::string voiceLinesHeader(const std::vector<VoiceLineEntry>& lines, const std::vector<std::string>& effects);

} // namespace writer
