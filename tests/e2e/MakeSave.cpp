// e2e_makesave: writes a player's "SAVE.DAT" with the title's own save
// manager, so that an end-to-end run can start from a point in the story
// that scripted touches would take minutes to reach.
//
//   e2e_makesave DATA-DIR [--profile FILE] STEP...
//
// The record in DATA-DIR (a fresh one when there is none) is loaded as the
// title loads it at start-up, the steps are marked done, and the record is
// written back through the save device. Steps:
//   story          the opening story was heard once
//   tutorials      each machine's tutorial was played
//   vaultrix       the catching machine's tutorial was played
//   walk           the hub's walking lesson was done
//   letters=N      N letters of the assembly line were learned (0-25)
//   found          the mascots showed each machine
//   book           the alphabet book's welcome was heard
//   meter          the star meter is full (the hub opens the letter reveal)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CSystemData.h"
#include "app/PlatformHost.h"
#include "dslib/data/Backup.h"
#include "game/foundation/Save.h"
#include "port/Crc32.h"

namespace {

bool apply(save::Save& record, const std::string& step)
{
    if (step == "story") {
        record.setIntroCutsceneComplete();
    } else if (step == "tutorials") {
        record.setVaultrixTutorialComplete();
        record.setPinwhirlTutorialComplete();
        record.setStrokebyTutorialComplete();
        record.setThumpwickTutorialComplete();
    } else if (step == "vaultrix") {
        record.setVaultrixTutorialComplete();
    } else if (step == "walk") {
        record.setMovementTutorialComplete();
    } else if (step.rfind("letters=", 0) == 0) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(step.c_str() + 8, &end, 10);
        if (end == step.c_str() + 8 || *end != '\0' || n > 25) return false;
        record.resetAssemblyLineLetterIdx();
        for (unsigned long i = 0; i < n; ++i)
            record.incrementAssemblyLineLetterIdx();
    } else if (step == "found") {
        record.setFindVaultrixMachine();
        record.setFindPinwhirlMachine();
        record.setFindStrokebyMachine();
        record.setFindThumpwickMachine();
    } else if (step == "book") {
        record.setAlphabetBookTutorialComplete();
    } else if (step == "meter") {
        record.setMeterFull(true);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: e2e_makesave DATA-DIR [--profile FILE] STEP...\n", stderr);
        return 2;
    }
    platform::Config config;
    config.dataDir = argv[1];
    config.installDir = argv[1];
    // The run that follows writes the logs; this program leaves none behind.
    config.usageLogPath = "/dev/null";
    config.audioLogPath = "/dev/null";
    int first = 2;
    if (argc > 3 && std::strcmp(argv[2], "--profile") == 0) {
        config.profilePath = argv[3];
        first = 4;
    }
    std::string error;
    if (!platform::Configure(config, error)) {
        std::fprintf(stderr, "e2e_makesave: %s\n", error.c_str());
        return 1;
    }
    // The player's folder as the title finds it at start-up.
    CSystemData* system = CSystemData::Instance();
    const std::string docBase =
        system->GetLocalDataPath(system->GetCurrentPlayerID(), system->GetCurrentGamePackageID()).raw();
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s", docBase.c_str());
    DSLIBI_InitCRC();

    int status = 0;
    {
        save::Save record;
        record.loadGame();
        for (int i = first; i < argc && status == 0; ++i)
            if (!apply(record, argv[i])) {
                std::fprintf(stderr, "e2e_makesave: unknown step %s\n", argv[i]);
                status = 2;
            }
        if (status == 0) {
            record.saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
            std::printf("%s\n", dslib::Backup::getPath());
        }
    }
    platform::Shutdown();
    return status;
}
