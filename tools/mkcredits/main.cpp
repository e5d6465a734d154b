// mkcredits: turns a readable list of credits string ids into the credits
// data file.
//   mkcredits SOURCE.txt OUT.dat

#include "lib/Bytes.h"
#include "lib/CreditsWriter.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkcredits SOURCE.txt OUT.dat\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        const std::vector<std::uint8_t> bytes =
            writer::writeCredits(writer::parseCreditsSource(writer::readTextFile(source), source), source);
        writer::writeFile(argv[2], bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkcredits: %s\n", e.what());
        return 1;
    }
    return 0;
}
