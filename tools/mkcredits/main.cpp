// mkcredits: turns a readable list of credits string ids into the credits
// data file.
//   mkcredits SOURCE.txt OUT.dat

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
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkcredits: %s\n", e.what());
        return 1;
    }
    return 0;
}
