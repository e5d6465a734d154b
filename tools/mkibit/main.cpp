// mkibit: turns a PNG picture into an ".ibit" bitmap in its power-of-two texture.

#include "lib/Bytes.h"
#include "lib/IbitWriter.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: mkibit PICTURE.png OUT.ibit\n", stderr);
        return 2;
    }
    try {
        const std::vector<std::uint8_t> bytes = writer::buildIbit(writer::loadPng(argv[1]));
        writer::writeFile(argv[2], bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkibit: %s\n", e.what());
        return 1;
    }
    return 0;
}
