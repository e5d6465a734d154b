// mkst2: builds a ".st2" string table from its readable source.
//   mkst2 SOURCE.txt OUT.st2

#include "lib/SourceText.h"
#include "lib/St2Source.h"

#include <cstdio>
#include <exception>

// Parses the source and builds the whole table in memory before writing, so a parse or build error
// leaves OUT.st2 untouched; exits 2 on bad usage, 1 on failure.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkst2 SOURCE.txt OUT.st2\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        writer::St2Table table = writer::parseSt2Source(writer::readTextFile(source), source);
        writer::Bytes bytes;
        // buildSt2 receives no path, so its errors get the source's name here before the outer
        // handler prints them.
        try {
            bytes = writer::buildSt2(table);
        } catch (const std::exception& e) {
            throw std::runtime_error(source + ": " + e.what());
        }
        writer::writeFile(argv[2], bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkst2: %s\n", e.what());
        return 1;
    }
    return 0;
}
