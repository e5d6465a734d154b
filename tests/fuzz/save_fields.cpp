// The player's save record with any field values behind a valid checksum, so
// that the fields themselves reach the title (byte fuzzing of SAVE.DAT never
// gets past the check). The input's first 308 bytes are the record; the rest
// is a list of save operations, three bytes each (which operation, two
// arguments). The record is loaded, put through the grade check and the
// operations, saved and loaded again: a loaded record is always in range,
// and a record in range comes back byte for byte.

#include "FuzzHarness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dslib/core/Math.h"
#include "dslib/data/Backup.h"
#include "game/foundation/Save.h"
#include "port/Crc32.h"

namespace fuzz_save_fields {

namespace {

using save::Save;
using Op = void (*)(Save&, unsigned, unsigned);

// Every operation of the record, arguments taken as they come (minigame
// indices and badge numbers out of range included).
const Op kOps[] = {
    [](Save& s, unsigned a, unsigned) { s.incrementMinigameLevel(a); },
    [](Save& s, unsigned a, unsigned) { s.decrementMinigameLevel(a); },
    [](Save& s, unsigned a, unsigned) { s.incrementMinigameSublevel(a); },
    [](Save& s, unsigned a, unsigned) { s.decrementMinigameSublevel(a); },
    [](Save& s, unsigned a, unsigned) { s.resetMinigameSublevel(a); },
    [](Save& s, unsigned a, unsigned b) { s.setMinigameLevel(a & 7, b % 3, b >> 2); },
    [](Save& s, unsigned a, unsigned) { s.resetAllMinigameFlags(a); },
    [](Save& s, unsigned a, unsigned) { s.resetLettersThatHaveBeenAsked(a); },
    [](Save& s, unsigned a, unsigned b) { s.setLettersThatHaveBeenAsked(a & 7, b); },
    [](Save& s, unsigned, unsigned b) { s.setWordThatHasBeenAsked(b); },
    [](Save& s, unsigned a, unsigned) { s.setPlayerMasteredMinigame(a); },
    [](Save& s, unsigned a, unsigned b) { s.increaseNumRoundsPlayedFor(a, b); },
    [](Save& s, unsigned a, unsigned b) { s.increaseNumRoundsCorrect(a, b); },
    [](Save& s, unsigned a, unsigned b) { s.increaseNumRoundsIncorrect(a, b); },
    [](Save& s, unsigned a, unsigned) { s.resetNumRoundsPlayedFor(a); },
    [](Save& s, unsigned a, unsigned) { s.resetNumRoundsCorrect(a); },
    [](Save& s, unsigned a, unsigned) { s.resetNumRoundsIncorrect(a); },
    [](Save& s, unsigned a, unsigned) { s.incrementNumLettersCorrectInMinigame(a); },
    [](Save& s, unsigned a, unsigned) { s.incrementNumLettersIncorrectInMinigame(a); },
    [](Save& s, unsigned a, unsigned) { s.incrementTimeInMinigame(a); },
    [](Save& s, unsigned a, unsigned) { s.incrementLALTimeInMinigame(a); },
    [](Save& s, unsigned, unsigned) { s.incrementAssemblyLineLevel(); },
    [](Save& s, unsigned, unsigned) { s.decrementAssemblyLineLevel(); },
    [](Save& s, unsigned, unsigned) { s.incrementAssemblyLineLetterIdx(); },
    [](Save& s, unsigned, unsigned) { s.resetAssemblyLineLetterIdx(); },
    [](Save& s, unsigned, unsigned) { s.setPlayerMasteredAssemblyLine(); },
    [](Save& s, unsigned a, unsigned b) { s.setMeterPoints(a << 8 | b); },
    [](Save& s, unsigned, unsigned) { s.incrementDedavePlays(); },
    [](Save& s, unsigned a, unsigned) { s.setMeterFull(a & 1); },
    [](Save& s, unsigned, unsigned) { s.incrementNumTimesLeveledUp(); },
    [](Save& s, unsigned a, unsigned) { s.setHighestLevelProgressCutsceneHasBeenPlayedFor(a); },
    [](Save& s, unsigned a, unsigned) {
        // The remainder picks one of twelve one-way flags. The default branch is remainder 11, so
        // a = 23 sets both the end cutscene and the alphabet book flag.
        switch (a % 12) {
        case 0: s.setIntroCutsceneComplete(); break;
        case 1: s.setVaultrixTutorialComplete(); break;
        case 2: s.setPinwhirlTutorialComplete(); break;
        case 3: s.setStrokebyTutorialComplete(); break;
        case 4: s.setThumpwickTutorialComplete(); break;
        case 5: s.setMovementTutorialComplete(); break;
        case 6: s.setStarMeterIncreaseTutorialComplete(); break;
        case 7: s.setFindVaultrixMachine(); break;
        case 8: s.setFindPinwhirlMachine(); break;
        case 9: s.setFindStrokebyMachine(); break;
        case 10: s.setFindThumpwickMachine(); break;
        default:
            s.setEndCutsceneComplete();
            s.setAlphabetBookTutorialComplete();
            break;
        }
    },
    [](Save& s, unsigned a, unsigned) {
        switch (a % 4) {
        case 0: s.incrementNumBallsCaught(); break;
        case 1: s.incrementNumPinsHit(); break;
        case 2: s.incrementNumberInteractablesComplete(); break;
        default: s.incrementNumberClickablesComplete(); break;
        }
    },
    [](Save& s, unsigned a, unsigned) { s.unlockBadge(a); },
    [](Save& s, unsigned a, unsigned b) { s.setBadgeToDisplay(a, b & 1); },
    [](Save& s, unsigned, unsigned b) { s.updateLevelWithMilestoneGradeLevel(std::uint8_t(b)); },
    [](Save& s, unsigned, unsigned) { s.saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false); },
    [](Save& s, unsigned, unsigned) { s.saveAtExit(); },
    [](Save& s, unsigned, unsigned) { s.immediateSave(); },
};
// The operation byte is reduced by this count, so adding or reordering entries changes what inputs
// already kept in the corpus do. With the 39 entries here, byte 39 wraps round to the first one.
constexpr unsigned kOpCount = sizeof kOps / sizeof kOps[0];

// Every getter, so that each reads whatever the fields hold.
unsigned readAll(const Save& s)
{
    // The total has no meaning of its own and may wrap, which is well defined for unsigned. It
    // only ties the getters' results to a value the caller stores.
    unsigned sum = 0;
    // Unlike the operations, which pass raw bytes as indices, the getters are called only with
    // minigames 0 to 5 and, below, badges 0 to 33.
    for (unsigned m = 0; m < 6; ++m) {
        sum += s.getMinigameLevel(m) + s.getMinigameSubLevel(m) + s.hasPlayerMasteredMinigame(m) +
               s.getNumRoundsPlayedFor(m) + s.getNumRoundsCorrect(m) + s.getNumRoundsIncorrect(m) +
               s.getTotalNumLettersCorrectForMinigame(m) + s.getTotalNumLettersIncorrectInMinigame(m) +
               s.getTimeInMinigame(m) + s.getLALTimeInMinigame(m);
        // The getter hands back a copy, and both of its words go into the sum so that neither read
        // is idle.
        const LetterStatusContainer asked = s.GetCopyOfLettersAskedAlready(m);
        sum += asked.word(0) ^ asked.word(1);
    }
    for (unsigned b = 0; b < 34; ++b)
        sum += s.badgeIsLocked(b) + s.badgeIsToBeDisplayed(b) + s.getNumBadgesUnlocked(b);
    sum += s.getNumBadgesToDisplay() + s.getCopyOfWordsAskedAlready() + s.getAssemblyLineLevel() +
           s.getOriginalAssemblyLineLevel() + s.getCurAssemblyLineLetterIdx() + s.getMeterPoints() + s.getMeterLevel() +
           s.getNumTimesLeveledUp() + s.getIsMeterFull();
    return sum;
}

// Lays out a save file around the record: three header words at the start, zeros up to byte 1024,
// then the record. The checksum is computed from the very bytes that are stored, so any record
// passes it.
void writeSave(const std::string& path, const std::uint8_t* record)
{
    // The table has to be filled before MATH_CalcCRC32 takes it as an argument below.
    dslib::Math::initCRC32Table();
    std::vector<std::uint8_t> file(1024 + sizeof(save::Slot), 0);
    const std::uint32_t words[3] = {Save::MAGIC, Save::VERSION,
                                    MATH_CalcCRC32(dslib::Math::g_crc32Table, record, sizeof(save::Slot))};
    // Each word goes out low byte first, whatever the byte order of the host. For w = 1 and b = 2,
    // file[6] gets bits 16 to 23 of the version.
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            file[4 * w + b] = std::uint8_t(words[w] >> (8 * b));
    std::memcpy(file.data() + 1024, record, sizeof(save::Slot));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

} // namespace

// Each run rebuilds its files from the input, because the scratch folder and the static variables
// outlive a single call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Bounds the work per input: past a 308-byte record, 4096 bytes leave room for 1262
    // operations.
    if (size > 4096) return 0;
    static const std::string dir = fuzz::scratchFolder();
    // Volatile, so the compiler cannot drop the getter calls whose results end here.
    static volatile unsigned sink = 0;
    dslib::Backup::setSyncToDisk(false);
    // Zeroed first, so an input shorter than the record leaves the remaining fields at zero
    // instead of indeterminate.
    std::uint8_t record[sizeof(save::Slot)] = {};
    const std::size_t recordBytes = size < sizeof record ? size : sizeof record;
    std::memcpy(record, data, recordBytes);
    writeSave(dir + "/SAVE.DAT", record);
    // A backup left by an earlier input would make this run depend on more than its own bytes.
    std::remove((dir + "/SAVE.DAT.bak").c_str());
    // The trailing slash is part of the value. The folder has to be set before the first loadGame.
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", dir.c_str());

    // Declared outside the block because it has to outlive the first Save and be compared with the
    // second.
    save::Slot kept{};
    {
        Save s;
        s.loadGame();
        // Checked before any operation runs, so a failure here is down to the load alone.
        if (!Save::isInRange(*s.getCurrentSlot())) std::abort();
        s.checkAndUpdatePlayersGrade();
        sink = sink + readAll(s);
        // When the input ends within the record, recordBytes equals size and no operation runs.
        // One or two bytes left at the end are ignored: with size 315, operations start at 308 and
        // 311, and byte 314 is dropped.
        for (std::size_t at = recordBytes; at + 3 <= size; at += 3) {
            kOps[data[at] % kOpCount](s, data[at + 1], data[at + 2]);
            // The getters run after every operation, so a field value that a later operation would
            // overwrite is still read.
            sink = sink + readAll(s);
        }
        s.saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
        // Copied after the save, so that anything saveGame itself changes in the slot is part of
        // what the reload is compared with.
        kept = *s.getCurrentSlot();
    }
    Save again;
    again.loadGame();
    if (!Save::isInRange(*again.getCurrentSlot())) std::abort();
    // Raw operation arguments may leave the record out of range, and then the load need not return
    // it unchanged. The comparison therefore applies only when the kept record was in range, while
    // the check above holds in either case.
    if (Save::isInRange(kept) && std::memcmp(&kept, again.getCurrentSlot(), sizeof kept) != 0) std::abort();
    return 0;
}

} // namespace fuzz_save_fields
