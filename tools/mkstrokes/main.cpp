// mkstrokes: makes the tracing machine's letters from their strokes (see
// lib/StrokeSource.h): for every letter of both locales an SVG strip of the
// filling letter and an SVG of the grey letter, and one mkrdt source naming
// the PNGs rendered from them (same folders and names, ".png").
//   mkstrokes SOURCE.txt OUTDIR
// Writes OUTDIR/<us|uk>/<letter>/<upper|lower>_<letter>[_disabled].svg and
// OUTDIR/strokeby.txt; a file whose text is unchanged is left alone.

#include "lib/SourceText.h"
#include "lib/StrokeSource.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void writeIfChanged(const std::filesystem::path& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text) return;
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkstrokes SOURCE.txt OUTDIR\n");
        return 2;
    }
    try {
        const writer::TracingLetterSet set = writer::parseStrokeSource(writer::readTextFile(argv[1]), argv[1]);
        const std::filesystem::path out = argv[2];
        std::string rdt = "# Made by mkstrokes from " + std::string(argv[1]) + ": do not edit.\n";
        for (const writer::TracingLetter& letter : set.letters) {
            const std::string base = std::string(letter.uk ? "uk/" : "us/") + letter.name + "/" +
                                     (letter.upper ? "upper_" : "lower_") + letter.name;
            writeIfChanged(out / (base + ".svg"), writer::tracingPaintSvg(set, letter));
            writeIfChanged(out / (base + "_disabled.svg"), writer::tracingDisabledSvg(set, letter));
            rdt += writer::tracingRdtSource(set, letter, base + ".png", base + "_disabled.png");
        }
        writeIfChanged(out / "strokeby.txt", rdt);
    } catch (const writer::SourceError& e) {
        std::fprintf(stderr, "mkstrokes: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkstrokes: %s\n", e.what());
        return 1;
    }
    return 0;
}
