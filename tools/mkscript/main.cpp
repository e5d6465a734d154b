// mkscript: assembles a compiled script from its readable source.
//   mkscript SOURCE.txt OUT.scr

#include "lib/ScriptAssembler.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkscript SOURCE.txt OUT.scr\n");
        return 2;
    }
    try {
        const std::string source = argv[1];
        writer::writeFile(argv[2], writer::assembleScript(writer::readTextFile(source), source));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkscript: %s\n", e.what());
        return 1;
    }
    return 0;
}
