// The progression store read from the save device on any bytes: a table of
// levels (one kept out of the save) and of unlockables (one with its own
// form) reads the file, writes itself back and reads that again, and every
// entry keeps the size it was made with.

#include "FuzzHarness.h"

#include "dslib/data/Backup.h"
#include "dslib/data/BufferedForwardBackupStream.h"
#include "dslib/data/ProgressionManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzz_progression_store {

namespace {

using dslib::MasterLevelTable;
using dslib::MasterUnlockTable;
using dslib::ProgressionManager;
using dslib::UnlockEntry;

const std::uint32_t END = ProgressionManager::END_OF_TABLE;
const std::uint32_t statsA[3] = {12, 1, 2};
const std::uint32_t statsB[3] = {12, 3, 4};
const std::uint32_t statsShort[2] = {8, 5};

const MasterLevelTable levels[] = {
    {1, "one", statsA, 0, 0, 0},       {2, "two", statsB, 0, 0, 1},      {3, "apart", statsA, -1, 0, 1},
    {4, "short", statsShort, 0, 0, 1}, {END, nullptr, nullptr, 0, 0, 0},
};

void fourBytes(UnlockEntry* e)
{
    if (!e->data) {
        e->data = std::calloc(1, 4);
        e->dataSize = 4;
    }
}
// An unlockable that keeps one byte in a form of its own.
void ownForm(UnlockEntry* e, dslib::BufferedForwardBackupStream& stream)
{
    fourBytes(e);
    stream.serialize(e->data, 1);
}

const MasterUnlockTable unlockables[] = {
    {7, fourBytes, nullptr, nullptr, nullptr, nullptr, 1},
    {8, fourBytes, ownForm, nullptr, nullptr, nullptr, 0},
    {9, nullptr, nullptr, nullptr, nullptr, nullptr, 1},
    {END, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

void check(const ProgressionManager& manager)
{
    if (manager.getLevelUnlockEntry(1)->dataSize != 12 || manager.getLevelUnlockEntry(4)->dataSize != 8 ||
        manager.getUnlockableUnlockEntry(7)->dataSize != 4 || manager.getUnlockableUnlockEntry(9)->data)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024) return 0;
    fuzz::ensureMemory();
    dslib::Backup::setSyncToDisk(false);
    static const std::string folder = fuzz::scratchFolder();
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", folder.c_str());
    {
        std::ofstream out(folder + "/SAVE.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dslib::Backup::deinit();
    if (!dslib::Backup::init()) return 0;
    dslib::BufferedForwardBackupStream::forgetCRCs();
    ProgressionManager manager;
    manager.init(levels, unlockables);
    {
        dslib::BufferedForwardBackupStreamRead in(0, 4096);
        manager.serialize(in);
    }
    check(manager);
    {
        dslib::BufferedForwardBackupStreamWrite out(0, 4096);
        manager.serialize(out);
        out.flush();
    }
    ProgressionManager again;
    again.init(levels, unlockables);
    dslib::BufferedForwardBackupStreamRead in(0, 4096);
    again.serialize(in);
    check(again);
    return 0;
}

} // namespace fuzz_progression_store
