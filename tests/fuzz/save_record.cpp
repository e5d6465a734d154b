// The player's save record read from an arbitrary SAVE.DAT: whatever the file
// holds, loading ends with a record whose table indices are in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "dslib/data/Backup.h"
#include "game/progress/Save.h"

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/glyphmill-fuzz-save-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    const std::string dir = folder();
    {
        std::ofstream out(dir + "/SAVE.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::remove((dir + "/SAVE.DAT.bak").c_str());
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", dir.c_str());
    save::Save record;
    record.loadGame();
    if (!save::Save::isInRange(*record.getCurrentSlot())) std::abort();
    return 0;
}
