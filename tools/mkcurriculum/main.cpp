// mkcurriculum: builds a curriculum table (".letterInfo", ".wordInfo",
// ".imageInfo" or ".nameInfo", as the source's first line says) from its
// readable source.
//   mkcurriculum SOURCE.txt OUT

#include "lib/CurriculumSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkcurriculum SOURCE.txt OUT\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        writer::CurriculumSource table = writer::parseCurriculumSource(writer::readTextFile(source), source);
        writer::writeFile(argv[2], writer::buildCurriculum(table));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkcurriculum: %s\n", e.what());
        return 1;
    }
    return 0;
}
