// mkvoicelines: turns the title's voice lines into the header of typed
// constants the title says them through (a line's speaker in its type).
//   mkvoicelines lines.txt speakers.txt effects.txt OUT.h

#include "lib/Bytes.h"
#include "lib/SourceText.h"
#include "lib/VoiceLineSource.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mkvoicelines lines.txt speakers.txt effects.txt OUT.h\n");
        return 2;
    }
    try {
        const std::vector<std::string> speakers = writer::parseSpeakerNames(writer::readTextFile(argv[2]), argv[2]);
        const std::vector<writer::VoiceLineEntry> lines =
            writer::parseVoiceLines(writer::readTextFile(argv[1]), argv[1], speakers);
        const std::vector<std::string> effects = writer::parseVoiceQueueEffects(writer::readTextFile(argv[3]), argv[3]);
        writer::writeFile(argv[4], writer::voiceLinesHeader(lines, effects));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkvoicelines: %s\n", e.what());
        return 1;
    }
    return 0;
}
