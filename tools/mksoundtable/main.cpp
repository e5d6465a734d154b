// mksoundtable: turns the title's readable sound-name list into the C++ table
// compiled into the title.
//   mksoundtable LIST.txt COUNT OUT.cpp

#include "lib/Bytes.h"
#include "lib/SoundNameSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mksoundtable LIST.txt COUNT OUT.cpp\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        const long long count = writer::parseInteger(argv[2], 1, 65535, "<command line>", 0);
        const std::vector<std::string> names =
            writer::parseSoundNames(writer::readTextFile(source), source, std::size_t(count));
        const std::string text =
            writer::soundNameTableSource(names, "game/foundation/SoundNameTable.h", "game", "soundNameTable");
        writer::writeFile(argv[3], text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksoundtable: %s\n", e.what());
        return 1;
    }
    return 0;
}
