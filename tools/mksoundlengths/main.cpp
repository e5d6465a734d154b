// mksoundlengths: measures every sound file (.ogg, .wav) under the install
// folder's audio/ with the audio module's own decoder probe and writes the
// table of their lengths, sizes and modification times beside them, so that
// the title starts a sound without opening it first.
//   mksoundlengths AUDIO-FOLDER OUT

#include "devices/SoundLengths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mksoundlengths AUDIO-FOLDER OUT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        if (ext == ".ogg" || ext == ".wav") names.push_back(it->path().lexically_relative(folder).generic_string());
    }
    if (error) {
        std::fprintf(stderr, "mksoundlengths: cannot list %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    std::vector<soundlengths::Entry> entries;
    for (const std::string& name : names) {
        const std::string path = (folder / name).string();
        soundlengths::Entry e;
        e.name = name;
        std::string why;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !soundlengths::Probe(path, e.lengthNs, why)) {
            std::fprintf(stderr, "mksoundlengths: %s: %s\n", path.c_str(), why.empty() ? "cannot stat" : why.c_str());
            return 1;
        }
        e.size = st.st_size;
        e.modifiedSeconds = st.st_mtim.tv_sec;
        e.modifiedNanoseconds = st.st_mtim.tv_nsec;
        entries.push_back(std::move(e));
    }
    const std::string out = argv[2], temporary = out + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << soundlengths::TableText(entries);
        if (!file.flush()) {
            std::fprintf(stderr, "mksoundlengths: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mksoundlengths: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
