// mkarc: packs a folder into an archive. Member paths are the files' paths
// relative to the folder; each member is stored, or zlib-compressed when that
// makes it smaller (or as the options say).
//   mkarc [--store | --compress] [--store-ext .EXT]... FOLDER OUT.arc

#include "lib/ArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    // Of --store and --compress the one given last wins; with neither, each file is decided by a
    // trial.
    enum class Mode { Auto, Store, Compress } mode = Mode::Auto;
    std::set<std::string> storedExtensions;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --store-ext with nothing after it fails its own test and ends up reported as an
        // unknown option. A lone "-" is taken as a path.
        if (a == "--store")
            mode = Mode::Store;
        else if (a == "--compress")
            mode = Mode::Compress;
        else if (a == "--store-ext" && i + 1 < argc)
            storedExtensions.insert(argv[++i]);
        else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "mkarc: unknown option '%s'\n", a.c_str());
            return 2;
        } else
            args.push_back(a);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mkarc [--store | --compress] [--store-ext .EXT]... FOLDER OUT.arc\n");
        return 2;
    }
    try {
        const fs::path folder = args[0];
        if (!fs::is_directory(folder)) throw std::runtime_error(args[0] + ": not a folder");
        std::vector<fs::path> files;
        // Lets the loop below leave out an archive from an earlier run that lies inside the
        // folder. The weak form also works when the output does not exist yet.
        const fs::path out = fs::weakly_canonical(args[1]);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && fs::weakly_canonical(entry.path()) != out) files.push_back(entry.path());
        // Directory iteration has no specified order, so sorting gives the members a stable one.
        std::sort(files.begin(), files.end());
        writer::ArchiveWriter w;
        for (const fs::path& f : files) {
            const std::string member = fs::relative(f, folder).generic_string();
            writer::Bytes data = writer::readFile(f.string());
            // A listed extension beats even --compress. It is compared with its dot and its case,
            // so ".png" doesn't match "A.PNG". In Auto mode the size test runs first, so a file of
            // 16 MiB (1 << 24 bytes) or more is stored without a trial.
            bool compress = mode == Mode::Compress;
            if (storedExtensions.count(f.extension().string()))
                compress = false;
            else if (mode == Mode::Auto)
                compress = data.size() < (1u << 24) && writer::packMember(data, true).size() < data.size();
            if (compress && data.size() >= (1u << 24))
                throw std::runtime_error(f.string() + ": too large to compress (16 MiB or more); use --store-ext");
            try {
                w.add(member, std::move(data), compress);
            } catch (const std::exception& e) {
                throw std::runtime_error(f.string() + ": " + e.what());
            }
        }
        // Reached only when all members were added, so an earlier failure leaves an existing
        // archive untouched.
        writer::writeFile(args[1], w.build());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkarc: %s\n", e.what());
        return 1;
    }
    return 0;
}
