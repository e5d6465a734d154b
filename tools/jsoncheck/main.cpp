// Checks JSON layout files with the engine's own reader before they go into
// the data: prints the reader's messages with line and column for each file
// that does not parse, and exits 1 when any file failed.

#include "dslib/data/JsonReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.json...\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const char* path = argv[i];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read the file\n", path);
            ++failed;
            continue;
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        const std::string text = contents.str();

        dslib::Json::JsonReader reader;
        dslib::Json::JsonValue root;
        if (!reader.parse(text.data(), text.data() + text.size(), root)) {
            std::fprintf(stderr, "%s:\n%s", path, reader.getFormatedErrorMessages().c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
