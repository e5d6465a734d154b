/*
 * Gives the machines and the assembly line their fixed figures as constant tables, which callers
 * index by machine and level or by assembly level.
 */
#include "game/progress/MinigameLevelData.h"

namespace game {

// In the first row a visit is one round, and every sixth round is judged: five right move up,
// three wrong move down.
const LevelParameters FreePlayData[4 * kFreePlayLevels] = {
    {1, 6, 5, 3}, {2, 12, 10, 6}, {3, 12, 10, 6}, // catching machine
    {1, 6, 5, 3}, {2, 6, 5, 3},   {3, 12, 10, 6}, // ball machine
    {1, 6, 5, 3}, {2, 6, 5, 3},   {3, 6, 5, 3},   // tracing machine
    {1, 6, 5, 3}, {2, 6, 5, 3},   {3, 6, 5, 3},   // word machine
};

const LevelParameters AssemblyLineData[kAssemblyLineLevels] = {{1, 1, 1, 1}, {2, 2, 2, 1}};

const LevelParameters TutorialData[2] = {{1, 1, 1, 1}, {2, 2, 2, 1}};

// The two literals join into 52 letters, so index 26 is the mixed level's T; the extra element
// holds the closing NUL.
const char AssemblyLineLetters[kAssemblyLineLevels * kAssemblyLineLettersPerLevel + 1] = "THXVOSCLUZADFNWPKYJEIBMRQG"
                                                                                         "THXVOSCLUZADFNWPKYJEIBMRQG";

const std::uint32_t NumGamesInAssemblyLine[kAssemblyLineLevels] = {2, 3};

} // namespace game
