// mkrdt: builds a resource archive of sprites from PNG pictures, as described
// by a readable source (see lib/RdtSource.h).
//   mkrdt SOURCE.txt OUT.rdt

#include "lib/RdtSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mkrdt SOURCE.txt OUT.rdt\n");
        return 2;
    }
    try
    {
        const std::string source = argv[1];
        const std::string parent = std::filesystem::path(source).parent_path().string();
        const std::string base = parent.empty() ? std::string(".") : parent;
        writer::RdtSourceResult r = writer::parseRdtSource(writer::readTextFile(source), source, base);
        writer::Bytes bytes;
        try
        {
            bytes = r.writer.build(r.form);
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error(source + ": " + e.what());
        }
        writer::writeFile(argv[2], bytes);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "mkrdt: %s\n", e.what());
        return 1;
    }
    return 0;
}
