// contentcheck: lists every name of the title's names list that the built
// data lacks (see lib/ContentCheck.h), writes them to the report file, prints
// the count per area, and fails when a main-road name is missing outside the
// allow-list. Sprites are looked up in <install>/Game.rdt and files through
// the engine's file manager (fs.arc, then the folder), both as the title
// finds them; sounds as the platform's audio finder does (<install>/audio/,
// then <install>/); strings (TABLE:ID) in the string table as the engine
// reads it, in US and UK English both.
//   contentcheck NAMES.txt ALLOWED.txt INSTALL_DIR REPORT.txt

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/Strings.h"
#include "lib/ContentCheck.h"
#include "lib/SourceText.h"
#include "port/Files.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: contentcheck NAMES.txt ALLOWED.txt INSTALL_DIR REPORT.txt\n");
        return 2;
    }
    try {
        const std::vector<writer::ContentName> names = writer::readContentNames(writer::readTextFile(argv[1]), argv[1]);
        const writer::ContentAllowList allowed = writer::readContentAllowList(writer::readTextFile(argv[2]), argv[2]);
        const fs::path install = argv[3];

        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        DSLIBI_InitFS((install.string() + "/").c_str());
        dslib::FileMan fileMan;
        theDSLib->fileMan = &fileMan;
        if (fs::exists(install / "fs.arc") && !fileMan.registerArchive("/fs.arc", false))
            throw std::runtime_error((install / "fs.arc").string() + ": not a readable archive");
        auto sprites = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        dslib::Strings strings(8);
        const int englishes[] = {dslib::Strings::getLanguageIdFromString("english"),
                                 dslib::Strings::getLanguageIdFromString("ukenglish")};

        auto isFile = [](const fs::path& p) {
            std::error_code ec;
            return fs::is_regular_file(p, ec);
        };
        const writer::ContentReport report = writer::checkContent(names, allowed, [&](const writer::ContentName& n) {
            if (n.kind == "sprite") {
                const std::string key = dslib::normalizePath(n.name);
                return sprites->findResource(key.c_str(), static_cast<std::uint32_t>(key.size())) != 0;
            }
            if (n.kind == "file") return fileMan.has(n.name);
            if (n.kind == "string") {
                const std::size_t colon = n.name.find(':');
                if (colon == std::string::npos) return false;
                const std::string table = n.name.substr(0, colon);
                const std::uint32_t id = dslib::Strings::getStrID(n.name.substr(colon + 1));
                for (int language : englishes)
                    if (!strings.exists(id, table.c_str(), language)) return false;
                return true;
            }
            return isFile(install / "audio" / n.name) || isFile(install / n.name);
        });
        sprites.reset();
        theDSLib->fileMan = nullptr;

        std::ofstream out(argv[4]);
        out << "# Names the built data lacks: kind area reach name (from " << argv[1] << ")\n";
        for (const writer::ContentName& n : report.missing)
            out << n.kind << ' ' << n.area << ' ' << n.reach << ' ' << n.name << '\n';
        out.close();
        if (!out) throw std::runtime_error(std::string(argv[4]) + ": cannot write the report");

        std::printf("content check: %zu of %zu names missing (list: %s)\n", report.missing.size(), names.size(),
                    argv[4]);
        for (const auto& [area, a] : report.areas)
            if (a.missing)
                std::printf("  %-14s %5d of %5d missing%s\n", area.c_str(), a.missing, a.total,
                            allowed.areas.count(area) ? " (allowed for now)" : "");
        for (const std::string& area : report.completeAllowedAreas)
            std::printf("  %s is complete: remove 'area %s' from %s\n", area.c_str(), area.c_str(), argv[2]);
        for (const writer::ContentName& n : report.failures)
            std::fprintf(stderr, "%s:%d: main-road %s '%s' (%s) is missing\n", argv[1], n.line, n.kind.c_str(),
                         n.name.c_str(), n.area.c_str());
        if (!report.failures.empty()) {
            std::fprintf(stderr, "content check: %zu main-road names missing\n", report.failures.size());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contentcheck: %s\n", e.what());
        return 1;
    }
    return 0;
}
