// The player's save record read from an arbitrary SAVE.DAT: whatever the file
// holds, loading ends with a record whose table indices are in range.
#include "FuzzHarness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dslib/data/Backup.h"
#include "game/foundation/Save.h"

namespace fuzz_save_record {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    dslib::Backup::setSyncToDisk(false);
    static const std::string dir = fuzz::scratchFolder();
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

} // namespace fuzz_save_record
