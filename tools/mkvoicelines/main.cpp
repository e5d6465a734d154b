// mkvoicelines: turns the title's voice lines, effects and tunes into the
// header of typed constants the title plays them through (a line's speaker
// in its type). The header is written only when its text changes, so that
// the sources including it are not compiled again for nothing; STAMP, touched
// on every run, tells the build that the header is up to date. MACROS lists
// the macros of the headers a source includes beside it (the system's, the
// libraries'), as the compiler's -dM -E writes them for SystemHeaders.h
// beside this file: no name may be one of them.
//   mkvoicelines lines.txt speakers.txt effects.txt tunes.txt MACROS OUT.h STAMP

#include "lib/Bytes.h"
#include "lib/SourceText.h"
#include "lib/VoiceLineSource.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Whether the file at path already holds exactly this text.
bool holds(const std::string& path, const std::string& text)
{
    if (!std::filesystem::exists(path)) return false;
    try {
        return writer::readTextFile(path) == text;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: mkvoicelines lines.txt speakers.txt effects.txt tunes.txt MACROS OUT.h STAMP\n");
        return 2;
    }
    try {
        const std::set<std::string> macros = writer::parseMacroNames(writer::readTextFile(argv[5]));
        if (macros.empty()) throw std::runtime_error(std::string(argv[5]) + ": no macro listed");
        const std::vector<std::string> speakers = writer::parseSpeakerNames(writer::readTextFile(argv[2]), argv[2]);
        const std::vector<writer::VoiceLineEntry> lines =
            writer::parseVoiceLines(writer::readTextFile(argv[1]), argv[1], speakers, macros);
        const std::vector<std::string> effects =
            writer::parseVoiceQueueEffects(writer::readTextFile(argv[3]), argv[3], macros);
        const std::vector<std::string> tunes = writer::parseTunes(writer::readTextFile(argv[4]), argv[4], macros);
        const std::string header = writer::voiceLinesHeader(lines, effects, tunes);
        const std::string out = argv[6];
        // writeFile puts a whole new file in place of the old one.
        if (!holds(out, header)) writer::writeFile(out, header);
        writer::writeFile(argv[7], "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkvoicelines: %s\n", e.what());
        return 1;
    }
    return 0;
}
