#pragma once
// The progression manager. Every machine builds one for a visit: per round it
// chooses the target letter (or the word machine's word) and the wrong
// choices, then books the round with endRound, which counts the answer,
// judges the child's level, and saves the record. The hub builds one (context
// id 1) only to draw the letter of a run once the assembly line is mastered;
// the letter reveal calls incrementAssemblyLineLevel when the child confirms
// the learned letter.
//
// Choice follows the curriculum tables, the save record (levels, letters and
// words already asked) and the player's locale and debug switches. A UK
// English child sees every curriculum letter in the other case, and the first
// assembly level teaches lower case instead of upper case. Random draws go
// through progressRand().
//
// Free play levels each machine on its own (0-2, with sublevels from its
// table): answers are accumulated across visits in the record and judged at
// the end of each period of rounds. On the assembly line a run visits two
// machines on assembly level 0 and three on level 1; each grants its star
// when enough of its rounds were right, and a run with every star leads to
// the letter reveal.
//
// Without a save record or a player the manager reads level 0, US English and
// its debug switches at their defaults, and stores nothing. In free play a
// machine whose table has no levels (it failed to load) counts its answers,
// unlocks its badges and saves as usual, but is never judged: its level
// stays. Tables that are missing or short, an empty sublevel and an empty set of choices give letter
// 0 ('A'), the word "pig" or picture "" rather than reading outside a table
// or dividing by zero.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dslib/core/Flags.h"
#include "game/foundation/LetterStatusContainer.h"
#include "game/foundation/Leveling.h"
#include "game/foundation/Slot.h"
#include "game/progress/ImageInfoTable.h"
#include "game/progress/LetterInfoTable.h"
#include "game/progress/MinigameLevelData.h"
#include "game/progress/WordInfoTable.h"

namespace game {

// Whether the letter at pos of a machine's word makes the sound the title
// teaches for it there: a short vowel (not one opened by a vowel, w, y or r
// after it, nor one after another vowel), a consonant that is not the w, y or
// r closing a vowel (the voices say "car" with no r), a c or g that is hard. Fennet names that sound as the
// letter's when she asks for it, so a mastered child's gap is drawn among
// these letters only: the e of "tie" or the w of "cow" make no sound of their
// own.
bool letterMakesItsSound(const std::string& word, std::size_t pos);

class PlayerMinigameManager {
public:
    struct DistractorEnum {
        enum Enum : std::uint32_t { LETTER = 0, DIGIT = 1, SYMBOL = 2 };
    };
    // A free-play judgement's result, declared beneath the heads-up display
    // that shows it (game/foundation/Leveling.h).
    using enum game::Leveling::Enum;
    using Leveling = game::Leveling::Enum;

    // A machine's manager for one visit; on the assembly line it counts the
    // machine into the current run.
    PlayerMinigameManager(MinigamesEnum::Enum minigame, bool freePlay, bool tutorial);
    // The hub's manager (id 1): serves only getCorrectLetter on the assembly
    // line, with the catching machine's letter table.
    explicit PlayerMinigameManager(unsigned int id);
    virtual ~PlayerMinigameManager();
    PlayerMinigameManager(const PlayerMinigameManager&) = delete;
    PlayerMinigameManager& operator=(const PlayerMinigameManager&) = delete;

    // Letter and word choice.
    std::uint32_t getCorrectLetter();
    // A letter index, a digit 0-9 or a symbol index 0-2, by kind.
    std::uint32_t getDistractorLetter(DistractorEnum::Enum kind);
    std::uint32_t getRandomSameCaseDistractor(bool anyLetter);
    std::uint32_t getRandomNumberDistractor();
    std::uint32_t getRandomSymbolDistractor();
    // The word machine's word; missingPos receives the position of the letter
    // the child supplies, which becomes the target letter.
    std::string getCorrectWord(unsigned int& missingPos, unsigned int wordLength);
    // The target becomes the word's character at pos ('A' past its end).
    void setCorrectWord(const std::string& word, unsigned int pos);
    // A picture name for the letter (either case); "" when it has none.
    std::string getPinwhirlButtonResource(unsigned int letter);
    // The ball machine's pictures of every letter.
    const ImageInfoTable& getPinwhirlImages() const { return m_imageTable; }

    // The set rules; the bool results are true on failure.
    void applyLocalityLetterRules(LetterStatusContainer& set) const;
    bool applyCorrectLetterRules(LetterStatusContainer& set);
    bool applyCorrectLetterRulesHelper(LetterStatusContainer& set) const;
    bool applyDistractorRules(LetterStatusContainer& set);
    bool applyDistractorRulesHelper(LetterStatusContainer& set) const;
    bool applyCorrectWordRules(dslib::Flags<unsigned int>& positions);
    bool applyCorrectWordRulesHelper(dslib::Flags<unsigned int>& positions) const;

    // Rounds and levelling. starFlags (three, one per machine of the run: 0
    // catching, 1 ball, 2 tracing) and leveling may be null.
    void endRound(bool correct, bool* starFlags, Leveling* leveling);
    void markRoundCorrectOrIncorrect(bool correct);
    bool isMinigameOver() const { return m_roundsPlayed >= m_roundsPerGame; }
    // This visit plays the machine's tutorial (set for the whole visit, while
    // the save record's flag is set at its first round's end).
    bool isTutorial() const { return m_tutorial; }
    std::uint32_t getNumRoundsPlayedFor() const { return m_roundsPlayed; }
    std::uint32_t incrementNumRoundsPlayedFor() { return ++m_roundsPlayed; }
    std::uint32_t incrementNumRoundsCorrect();
    std::uint32_t incrementNumRoundsIncorrect();
    // Free play: the machine's counts accumulated in the record; the assembly
    // line: this visit's.
    std::uint32_t getNumRoundsCorrect() const;
    std::uint32_t getNumRoundsIncorrect() const;
    void resetNumRoundsCorrect();
    void resetNumRoundsIncorrect();
    void evalFreePlayScore(Leveling* leveling);
    void evalAssemblyLineSuccess(bool* starFlags);
    bool isAssemblyLineOver() const;
    bool shouldGoToDedave(const bool* starFlags) const;
    void endAssemblyLine(bool* starFlags);
    // Advances the assembly line after a confirmed letter, and saves.
    static void incrementAssemblyLineLevel();

    // Usage records.
    std::uint32_t getQuestionID() const;
    void logRoundData(bool correct, std::string answer);
    void logRoundData(bool correct, unsigned int answer);
    void logHintRequest();
    void logThirtyMinuteTimeAchievement();
    void logThirtyMinuteLALAchievement();

    std::uint32_t getRoundsPerGame() const { return m_roundsPerGame; }
    MinigamesEnum::Enum getMinigame() const { return m_minigame; }
    const LetterStatusContainer& getUsedDistractors() const { return m_usedDistractors; }

    // The current target letter (0-25 upper case, 26-51 lower case).
    static std::uint32_t m_correctLetter;
    // Machines entered during the current assembly-line run.
    static std::uint32_t m_numMinigamesPlayedSinceEnteringForAssemblyLine;
    // The word index drawn last in mastered word play.
    static std::uint32_t ms_correctWordIDX;

private:
    // The letter in the case the assembly line asks for this round; mixedOnly
    // applies the mixed level's alternation whatever the assembly level.
    std::uint32_t assemblyLineCase(std::uint32_t letter, bool mixedOnly) const;
    const LevelParameters& freePlayParameters() const;
    // The levels of the table free play judges by (the word machine's words,
    // the others' letters); 0 when the table did not load.
    std::uint32_t freePlayTableLevels() const;
    const LevelParameters& tutorialParameters() const;
    const LevelParameters& assemblyLineParameters() const;

    std::uint32_t m_roundsPlayed = 0;
    std::uint32_t m_freePlayCorrect = 0;
    std::uint32_t m_freePlayIncorrect = 0;
    std::uint32_t m_assemblyCorrect = 0;
    std::uint32_t m_assemblyIncorrect = 0;
    std::uint32_t m_roundsPerGame = 0;
    std::int32_t m_contextID = -1;
    bool m_freePlay = false;
    bool m_tutorial = false;
    LetterStatusContainer m_usedDistractors{};
    MinigamesEnum::Enum m_minigame;
    LetterInfoTable m_letterTable;
    ImageInfoTable m_imageTable;
    WordInfoTable m_wordTable;
};

} // namespace game
