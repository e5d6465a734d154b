// mkfnt: makes a ".fnt" font from a glyph description and its PNG sheet, or by
// rasterising a TrueType font.

#include "lib/Bytes.h"
#include "lib/FontWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const char* const USAGE = "usage: mkfnt DESCRIPTION.txt -o OUT.fnt\n"
                          "       mkfnt --ttf FONT.ttf --size PIXELS [--chars RANGES] [--kind KIND] -o OUT.fnt\n"
                          "\n"
                          "A description has one item per line ('#' starts a comment):\n"
                          "  kind billboard|streaming   (default billboard)\n"
                          "  space N                    advance of the space in pixels\n"
                          "  line N                     line height in pixels\n"
                          "  sheet FILE.png             glyph sheet, relative to the description\n"
                          "  glyph CODE SX SY W H XOFF YOFF ADVANCE\n"
                          "  missing SX SY W H XOFF YOFF ADVANCE   glyph for codes the font lacks\n"
                          "CODE is a number (65, 0x41) or a quoted character ('A').\n"
                          "RANGES is a list like 32-126,160-255 (default 32-126).\n"
                          "KIND is billboard (the default) or streaming.\n";

// Binary mode hands the bytes on unchanged, without line end conversion on any platform.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

int main(int argc, char** argv)
{
    std::string description, ttf, output, chars = "32-126", kind;
    unsigned size = 0;
    // Parsing the arguments is inside the try because value() and the last branch below throw.
    // Such errors end with status 1, while a wrong combination of arguments shows the usage and
    // ends with 2.
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Captures i by reference and advances it, so the loop doesn't see the value again as
            // an argument. Whatever follows is taken, even if it begins with '-'.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "-o")
                output = value();
            else if (arg == "--ttf")
                ttf = value();
            else if (arg == "--size")
                size = unsigned(std::strtoul(value().c_str(), nullptr, 10));
            else if (arg == "--chars")
                chars = value();
            else if (arg == "--kind")
                kind = value();
            else if (arg == "-h" || arg == "--help") {
                std::fputs(USAGE, stdout);
                // Leaves at once, so help works without an output or a source, and arguments after
                // it are not looked at.
                return 0;
            } else if (!arg.empty() && arg[0] != '-' && description.empty())
                description = arg;
            else
                throw std::runtime_error("unexpected argument \"" + arg + "\"");
        }
        // The two empty() results are equal when both a description and a TrueType font are given
        // or when neither is, so exactly one of them is required.
        if (output.empty() || description.empty() == ttf.empty()) {
            std::fputs(USAGE, stderr);
            return 2;
        }
        writer::FontSource source;
        if (!ttf.empty()) {
            // Only this branch uses the size, chars and kind options; a description states its own
            // kind. An empty kind leaves whatever rasteriseTrueType has set.
            source = writer::rasteriseTrueType(ttf, size, writer::parseCodeList(chars));
            if (kind == "streaming")
                source.kind = writer::FontSource::KIND_STREAMING;
            else if (!kind.empty() && kind != "billboard")
                throw std::runtime_error("unknown kind \"" + kind + "\"");
        } else {
            // The folder of the description is passed along as the base for its sheet:
            // "fonts/main.txt" gives "fonts", and "main.txt", having no slash, gives ".".
            const std::size_t slash = description.find_last_of('/');
            const std::string base = slash == std::string::npos ? std::string(".") : description.substr(0, slash);
            source = writer::parseFontDescription(readText(description), description, base);
        }
        // The font is built before the file is written, so a bad source leaves an existing output
        // as it was.
        writer::writeFile(output, writer::buildFont(source));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkfnt: %s\n", e.what());
        return 1;
    }
    return 0;
}
