#pragma once
// The title's save manager: the player's one record (save::Slot, 308 bytes)
// as the only area of the engine's persistence base, which keeps it at byte
// 1024 of "SAVE.DAT" behind a 12-byte header (magic "KLOM", version 102, the
// record's CRC-32). Everything the title remembers between runs is read and
// changed through the operations below, always on the current record.
//
// Out of range: a minigame index above 3 does nothing (getters answer 0, an
// empty set); a badge above 29 does nothing (locked and to-be-displayed
// answer true). A loaded record whose levels, assembly-line position or meter
// level lie outside their tables is treated like a damaged one: the file is
// kept aside and the record starts again from its defaults.
//
// Saves happen at the title's save points (saveGame) and once more at exit
// when the record changed since the last save (saveAtExit).

#include <cstdint>

#include "dslib/data/SaveSlotManager.h"
#include "game/foundation/Slot.h"

namespace save {

// Settings shared by every slot; the title keeps none.
struct CentralGameSettings {};

class Save : public dslib::SaveSlotManager<Slot, CentralGameSettings, 1u, 0u, (dslib::UseGlobalSettings)0> {
public:
    static constexpr std::uint32_t MAGIC =
        std::uint32_t('K') | std::uint32_t('L') << 8 | std::uint32_t('O') << 16 | std::uint32_t('M') << 24;
    static constexpr std::uint32_t VERSION = 102;
    // The player id whose records never follow the profile's grade.
    static constexpr std::uint8_t UNGRADED_PLAYER = 3;
    static constexpr std::uint8_t GRADE_UNKNOWN = 255;

    Save();

    // Engine hooks.
    bool loadGame() override;
    void saveGame(bool, SaveType, bool) override;
    std::uint32_t getMagicNumber() const override { return MAGIC; }
    std::uint32_t getBackupVersion() const override { return VERSION; }
    const char* getLoadingSpriteLocation() const override;
    bool getDialogButtonOkPosition(dslib::basic_sVector<int>& position) const override;
    void setCurrentSlot(unsigned index) override;
    void initGlobalSettings() override {}
    // A fresh record for the platform's current player: starting levels from
    // the player's grade and grade range.
    void initSlot(unsigned index) override;

    // Writes the record when it differs from what the file was last given.
    void saveAtExit();

    // Starting levels of a fresh record (0-2 and 0-1).
    static unsigned getStartingFreeplayLevel(std::uint8_t grade, std::uint8_t player);
    static unsigned getStartingAssemblyLineLevel(std::uint8_t grade, std::uint8_t player);

    // Once per start, after loading: follows a change of the player's grade
    // and raises levels to the floors of the recorded milestones.
    void checkAndUpdatePlayersGrade();
    void updateLevelWithMilestoneGradeLevel(std::uint8_t player);

    // Minigame progress.
    unsigned getMinigameLevel(unsigned m) const;
    unsigned getMinigameSubLevel(unsigned m) const;
    void incrementMinigameLevel(unsigned m);
    void decrementMinigameLevel(unsigned m);
    void incrementMinigameSublevel(unsigned m);
    void decrementMinigameSublevel(unsigned m);
    void resetMinigameSublevel(unsigned m);
    void setMinigameLevel(unsigned m, unsigned level, unsigned subLevel);
    void resetAllMinigameFlags(unsigned m);
    void resetLettersThatHaveBeenAsked(unsigned m);
    LetterStatusContainer GetCopyOfLettersAskedAlready(unsigned m) const;
    void setLettersThatHaveBeenAsked(unsigned m, unsigned letter);
    void setWordThatHasBeenAsked(unsigned word);
    std::uint32_t getCopyOfWordsAskedAlready() const;
    void setPlayerMasteredMinigame(unsigned m);
    bool hasPlayerMasteredMinigame(unsigned m) const;
    unsigned getNumRoundsPlayedFor(unsigned m) const;
    unsigned getNumRoundsCorrect(unsigned m) const;
    unsigned getNumRoundsIncorrect(unsigned m) const;
    unsigned increaseNumRoundsPlayedFor(unsigned m, unsigned n);
    unsigned increaseNumRoundsCorrect(unsigned m, unsigned n);
    unsigned increaseNumRoundsIncorrect(unsigned m, unsigned n);
    void resetNumRoundsPlayedFor(unsigned m);
    void resetNumRoundsCorrect(unsigned m);
    void resetNumRoundsIncorrect(unsigned m);
    void incrementNumLettersCorrectInMinigame(unsigned m);
    void incrementNumLettersIncorrectInMinigame(unsigned m);
    unsigned getTotalNumLettersCorrectForMinigame(unsigned m) const;
    unsigned getTotalNumLettersIncorrectInMinigame(unsigned m) const;
    unsigned getTimeInMinigame(unsigned m) const;
    void incrementTimeInMinigame(unsigned m);
    unsigned getLALTimeInMinigame(unsigned m) const;
    void incrementLALTimeInMinigame(unsigned m);

    // Assembly line, meter, scenes and hub.
    unsigned getAssemblyLineLevel() const { return record().assemblyLineLevel; }
    void incrementAssemblyLineLevel() { ++record().assemblyLineLevel; }
    void decrementAssemblyLineLevel() { --record().assemblyLineLevel; }
    unsigned getOriginalAssemblyLineLevel() const { return record().originalAssemblyLineLevel; }
    unsigned getCurAssemblyLineLetterIdx() const { return record().curAssemblyLineLetterIdx; }
    void incrementAssemblyLineLetterIdx() { ++record().curAssemblyLineLetterIdx; }
    void resetAssemblyLineLetterIdx() { record().curAssemblyLineLetterIdx = 0; }
    void setPlayerMasteredAssemblyLine() { record().masteredAssemblyLine = 1; }
    bool hasPlayerMasteredAssemblyLine() const { return record().masteredAssemblyLine; }
    void setMeterPoints(unsigned points) { record().meterPoints = points; }
    unsigned getMeterPoints() const { return record().meterPoints; }
    unsigned getMeterLevel() const { return record().meterLevel; }
    // One more letter-transformation run; the tenth since the meter level
    // last rose raises it (up to 2) and starts the count again.
    void incrementDedavePlays();
    void setMeterFull(bool full) { record().meterFull = full; }
    bool getIsMeterFull() const { return record().meterFull; }
    void incrementNumTimesLeveledUp() { ++record().numTimesLeveledUp; }
    unsigned getNumTimesLeveledUp() const { return record().numTimesLeveledUp; }
    void setHighestLevelProgressCutsceneHasBeenPlayedFor(unsigned n) { record().highestProgressCutscene = n; }
    unsigned getHighestLevelProgressCutsceneHasBeenPlayedFor() const { return record().highestProgressCutscene; }
    void setIntroCutsceneComplete() { record().introCutsceneComplete = 1; }
    bool isIntroCutsceneComplete() const { return record().introCutsceneComplete; }
    void setVaultrixTutorialComplete() { record().tutorialComplete[MinigamesEnum::VAULTRIX] = 1; }
    bool isVaultrixTutorialComplete() const { return record().tutorialComplete[MinigamesEnum::VAULTRIX]; }
    void setPinwhirlTutorialComplete() { record().tutorialComplete[MinigamesEnum::PINWHIRL] = 1; }
    bool isPinwhirlTutorialComplete() const { return record().tutorialComplete[MinigamesEnum::PINWHIRL]; }
    void setStrokebyTutorialComplete() { record().tutorialComplete[MinigamesEnum::STROKEBY] = 1; }
    bool isStrokebyTutorialComplete() const { return record().tutorialComplete[MinigamesEnum::STROKEBY]; }
    void setThumpwickTutorialComplete() { record().tutorialComplete[MinigamesEnum::THUMPWICK] = 1; }
    bool isThumpwickTutorialComplete() const { return record().tutorialComplete[MinigamesEnum::THUMPWICK]; }
    void setMovementTutorialComplete() { record().movementTutorialComplete = 1; }
    bool isMovementTutorialComplete() const { return record().movementTutorialComplete; }
    void setStarMeterIncreaseTutorialComplete() { record().starMeterIncreaseTutorialComplete = 1; }
    bool isStarMeterIncreaseTutorialComplete() const { return record().starMeterIncreaseTutorialComplete; }
    void setFindVaultrixMachine() { record().foundMachine[MinigamesEnum::VAULTRIX] = 1; }
    bool hasFoundVaultrixMachine() const { return record().foundMachine[MinigamesEnum::VAULTRIX]; }
    void setFindPinwhirlMachine() { record().foundMachine[MinigamesEnum::PINWHIRL] = 1; }
    bool hasFoundPinwhirlMachine() const { return record().foundMachine[MinigamesEnum::PINWHIRL]; }
    void setFindStrokebyMachine() { record().foundMachine[MinigamesEnum::STROKEBY] = 1; }
    bool hasFoundStrokebyMachine() const { return record().foundMachine[MinigamesEnum::STROKEBY]; }
    void setFindThumpwickMachine() { record().foundMachine[MinigamesEnum::THUMPWICK] = 1; }
    bool hasFoundThumpwickMachine() const { return record().foundMachine[MinigamesEnum::THUMPWICK]; }
    void setEndCutsceneComplete() { record().endCutsceneComplete = 1; }
    bool isEndCutsceneComplete() const { return record().endCutsceneComplete; }
    void setAlphabetBookTutorialComplete() { record().alphabetBookTutorialComplete = 1; }
    bool isAlphabetBookTutorialComplete() const { return record().alphabetBookTutorialComplete; }
    void incrementNumBallsCaught() { ++record().numBallsCaught; }
    unsigned getNumBallsCaught() const { return record().numBallsCaught; }
    void incrementNumPinsHit() { ++record().numPinsHit; }
    unsigned getNumPinsHit() const { return record().numPinsHit; }
    void incrementNumberInteractablesComplete() { ++record().numberInteractablesComplete; }
    unsigned getNumberInteractablesComplete() const { return record().numberInteractablesComplete; }
    void incrementNumberClickablesComplete() { ++record().numberClickablesComplete; }
    unsigned getNumberClickablesComplete() const { return record().numberClickablesComplete; }

    // Badges (0-29).
    void unlockBadge(unsigned badge);
    bool badgeIsLocked(unsigned badge) const;
    unsigned getNumBadgesUnlocked(unsigned badge) const;
    void setBadgeToDisplay(unsigned badge, bool on);
    bool badgeIsToBeDisplayed(unsigned badge) const;
    unsigned getNumBadgesToDisplay() const;

    // Whether every value that later indexes a fixed table is in range.
    static bool isInRange(const Slot& slot);

private:
    Slot& record() { return *getCurrentSlot(); }
    const Slot& record() const { return *getCurrentSlot(); }
    MinigameProgress* minigame(unsigned m);
    const MinigameProgress* minigame(unsigned m) const;
    // Sets a minigame to a level and sublevel with its round counters and
    // asked sets cleared (the grade reset and the milestone floors).
    static void restartAt(MinigameProgress& progress, unsigned level, unsigned subLevel);

    // The record as the file was last given it (or as it was loaded).
    Slot m_lastSaved;
};

} // namespace save
