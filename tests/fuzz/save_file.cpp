// The player's save file on any bytes, read through the title's save: load,
// and when the load kept the file, save it again and read it back. The same
// bytes lie at the name a damaged save is kept under, which the load reads
// (no more of it than a save and a byte) to know whether a save lies there.

#include "FuzzHarness.h"

#include "dslib/data/Backup.h"
#include "game/foundation/Save.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace fuzz_save_file {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    static const std::string folder = fuzz::scratchFolder();
    dslib::Backup::setSyncToDisk(false);
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", folder.c_str());
    for (const char* name : {"/SAVE.DAT", "/SAVE.DAT.bak"}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    save::Save save;
    if (save.loadGame()) {
        save.getCurrentSlot()->meterPoints ^= 1;
        save.immediateSave();
        save::Save again;
        again.loadGame();
    }
    return 0;
}

} // namespace fuzz_save_file
