// mkrdt: builds a resource archive of sprites from PNG pictures, as described
// by readable sources (see lib/RdtSource.h); pictures are named relative to
// the source that names them.
//   mkrdt SOURCE.txt [MORE.txt ...] OUT.rdt

#include "lib/RdtSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkrdt SOURCE.txt [MORE.txt ...] OUT.rdt\n");
        return 2;
    }
    try {
        writer::RdtSourceResult r;
        for (int i = 1; i + 1 < argc; ++i) {
            const std::string source = argv[i];
            const std::string parent = std::filesystem::path(source).parent_path().string();
            const std::string base = parent.empty() ? std::string(".") : parent;
            writer::parseRdtSourceInto(r, writer::readTextFile(source), source, base);
        }
        writer::Bytes bytes;
        try {
            bytes = r.writer.build(r.form);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(argv[1]) + ": " + e.what());
        }
        writer::writeFile(argv[argc - 1], bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkrdt: %s\n", e.what());
        return 1;
    }
    return 0;
}
