// mklevel: turns a level's readable source into its level data file.
//   mklevel SOURCE.txt OUT.blob

#include "lib/LevelSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklevel SOURCE.txt OUT.blob\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        writer::writeFile(argv[2], writer::writeLevel(writer::parseLevelSource(writer::readTextFile(source), source)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mklevel: %s\n", e.what());
        return 1;
    }
    return 0;
}
