#pragma once
// The fixed numbers behind the machines' rounds: how long a visit lasts and
// how answers are judged in free play (per machine and free-play level), on
// the assembly line (per assembly level) and in the tutorials, the assembly
// line's teaching order, and the machines of one assembly-line run.

#include <cstdint>

namespace game {

struct LevelParameters {
    std::uint32_t roundsPerGame;        // rounds one visit lasts
    std::uint32_t roundsPerEvaluation;  // the period, in rounds, of a judgement
    std::uint32_t correctToLevelUp;     // right answers within a period to move up
    std::uint32_t incorrectToLevelDown; // wrong answers that, short of that, move down
};

constexpr std::uint32_t kFreePlayLevels = 3;
constexpr std::uint32_t kAssemblyLineLevels = 2;
constexpr std::uint32_t kAssemblyLineLettersPerLevel = 26;

// Row = minigame * 3 + free-play level.
extern const LevelParameters FreePlayData[4 * kFreePlayLevels];
// Row = assembly level; the fourth field is not read.
extern const LevelParameters AssemblyLineData[kAssemblyLineLevels];
// Row 1 serves the tutorials on the mixed assembly level (except the word
// machine's), row 0 all others; only the first two fields are read.
extern const LevelParameters TutorialData[2];

// The teaching order, once per assembly level: the letter of a run is the
// character at assembly level * 26 + letter position.
extern const char AssemblyLineLetters[kAssemblyLineLevels * kAssemblyLineLettersPerLevel + 1];

// Machines per assembly-line run, by assembly level.
extern const std::uint32_t NumGamesInAssemblyLine[kAssemblyLineLevels];

} // namespace game
