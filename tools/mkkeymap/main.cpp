// mkkeymap: builds a soft-keyboard keymap from its readable source (see
// lib/KeymapSource.h), or draws the key faces of a set of keymaps as SVG
// pictures with the mkrdt source that names them ("keys.txt").
//   mkkeymap SOURCE.txt OUT.dat
//   mkkeymap --faces DIR SOURCE.txt [MORE.txt ...]

#include "lib/KeymapSource.h"
#include "lib/SourceText.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

void writeText(const std::filesystem::path& path, const std::string& text)
{
    writer::writeFile(path.string(), writer::Bytes(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const bool faces = argc >= 4 && std::string(argv[1]) == "--faces";
    if (!faces && (argc != 3 || argv[1][0] == '-')) {
        std::fprintf(stderr,
                     "usage: mkkeymap SOURCE.txt OUT.dat\n       mkkeymap --faces DIR SOURCE.txt [MORE.txt ...]\n");
        return 2;
    }
    try {
        if (!faces) {
            const std::string source = argv[1];
            writer::writeFile(argv[2],
                              writer::buildKeymap(writer::parseKeymapSource(writer::readTextFile(source), source)));
            return 0;
        }
        std::vector<writer::KeymapSource> sources;
        for (int i = 3; i < argc; ++i)
            sources.push_back(writer::parseKeymapSource(writer::readTextFile(argv[i]), argv[i]));
        const std::filesystem::path dir = argv[2];
        std::filesystem::create_directories(dir);
        std::string rdt = "# Made by mkkeymap --faces: do not edit.\n";
        for (const writer::KeyFace& face : writer::keyFaces(sources)) {
            writeText(dir / (face.sprite + ".svg"), face.svg);
            rdt += "sprite Keyboard/Keys/" + face.sprite + "\nformat rgba4444\nframe " + face.sprite + ".png\n";
        }
        writeText(dir / "keys.txt", rdt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkkeymap: %s\n", e.what());
        return 1;
    }
    return 0;
}
