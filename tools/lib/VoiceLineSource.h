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

#include <set>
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
// system (names of all capitals, like NULL or EOF, are left to macros), one
// of `macros` (the macros of the headers a source includes beside the
// generated one, as the compiler lists them), a reserved identifier, a name the header itself declares in
// namespace vo, or a member of the type its constant derives from (Voice,
// name, size), which the name would hide.
std::string unusableName(const std::string& name, const std::set<std::string>& macros = {});

// The names a compiler's list of macros defines (the output of -dM -E: one
// "#define NAME ..." or "#define NAME(...) ..." a line).
std::set<std::string> parseMacroNames(const std::string& text);

// speakers.txt: "speaker NAME ..." lines. Throws SourceError.
std::vector<std::string> parseSpeakerNames(const std::string& text, const std::string& file);
// Throws SourceError on a malformed line, a name that cannot be a constant
// (see unusableName) or a family that is refused.
std::vector<VoiceLineEntry> parseVoiceLines(const std::string& text, const std::string& file,
                                            const std::vector<std::string>& speakers,
                                            const std::set<std::string>& macros = {});
// effects.txt: the first word of each ".ogg" or ".wav" line; the ".ogg" ones
// without it. An effect whose stem (its name without the extension) cannot
// be a constant or repeats another's is refused.
std::vector<std::string> parseVoiceQueueEffects(const std::string& text, const std::string& file,
                                                const std::set<std::string>& macros = {});
// tunes.txt: the file of each "tune FILE ..." line, with its extension,
// refused as the effects are.
std::vector<std::string> parseTunes(const std::string& text, const std::string& file,
                                    const std::set<std::string>& macros = {});

// The header of constants: vo::NAME of type vo::line::NAME (a VoiceLine of
// its speaker), vo::PREFIX_ of type vo::family::PREFIX_ for each family
// PREFIX_1..PREFIX_N numbered without a gap, vo::fx::NAME for each effect and
// vo::music::NAME for each tune. Each is made by the header's vo::Lines,
// which alone may make a line, family, effect or tune from names.
std::string voiceLinesHeader(const std::vector<VoiceLineEntry>& lines, const std::vector<std::string>& effects,
                             const std::vector<std::string>& tunes = {});

} // namespace writer
