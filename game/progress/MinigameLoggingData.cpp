/*
 * Maps a machine's free-play level and sublevel to the question id written in usage records, with
 * one set of tables per locale. The row arrays stay private to this unit; callers reach them
 * through two arrays of pointer and count, indexed by minigame. The tracking achievement ids at
 * the end use the same index.
 */
#include "game/progress/MinigameLoggingData.h"

#include <cstddef>

namespace game {

namespace {

const MinigameLoggingRow VaultrixLoggingData[] = {
    {0, 0, 1},  {0, 1, 5},  {0, 2, 6},  {0, 3, 7},  {1, 0, 15}, {1, 1, 16},  {1, 2, 17},
    {1, 3, 18}, {2, 0, 11}, {2, 1, 12}, {2, 2, 13}, {2, 3, 14}, {2, 4, 106},
};

// Only the four rows of level 0 differ from the default table; levels 1 and 2 share its ids.
const MinigameLoggingRow VaultrixUKLoggingData[] = {
    {0, 0, 101}, {0, 1, 102}, {0, 2, 103}, {0, 3, 104}, {1, 0, 15}, {1, 1, 16},  {1, 2, 17},
    {1, 3, 18},  {2, 0, 11},  {2, 1, 12},  {2, 2, 13},  {2, 3, 14}, {2, 4, 106},
};

const MinigameLoggingRow PinwhirlLoggingData[] = {
    {0, 0, 2},  {0, 1, 8},  {0, 2, 9},  {0, 3, 10}, {1, 0, 19}, {1, 1, 20},  {1, 2, 21},
    {1, 3, 22}, {2, 0, 23}, {2, 1, 24}, {2, 2, 25}, {2, 3, 26}, {2, 4, 108},
};

// Levels 0 and 1 have their own ids here, while level 2 shares the default ones.
const MinigameLoggingRow PinwhirlUKLoggingData[] = {
    {0, 0, 73}, {0, 1, 74}, {0, 2, 75}, {0, 3, 76}, {1, 0, 77}, {1, 1, 78},  {1, 2, 79},
    {1, 3, 80}, {2, 0, 23}, {2, 1, 24}, {2, 2, 25}, {2, 3, 26}, {2, 4, 108},
};

const MinigameLoggingRow StrokebyLoggingData[] = {
    {0, 0, 3},  {0, 1, 27}, {0, 2, 28}, {0, 3, 29}, {1, 0, 30}, {1, 1, 31}, {1, 2, 32}, {1, 3, 33},  {2, 0, 34},
    {2, 1, 35}, {2, 2, 36}, {2, 3, 37}, {2, 4, 38}, {2, 5, 39}, {2, 6, 40}, {2, 7, 41}, {2, 8, 105},
};

// All ids differ from the default table except the last row's 105.
const MinigameLoggingRow StrokebyUKLoggingData[] = {
    {0, 0, 85}, {0, 1, 86}, {0, 2, 87}, {0, 3, 88}, {1, 0, 89}, {1, 1, 90}, {1, 2, 91},  {1, 3, 92},  {2, 0, 93},
    {2, 1, 94}, {2, 2, 95}, {2, 3, 96}, {2, 4, 97}, {2, 5, 98}, {2, 6, 99}, {2, 7, 100}, {2, 8, 105},
};

// The ids jump from 59 to 62 because 60 and 61 belong to the assembly line.
const MinigameLoggingRow ThumpwickLoggingData[] = {
    {0, 0, 42}, {0, 1, 43}, {0, 2, 44}, {0, 3, 45}, {0, 4, 46},  {0, 5, 47},  {1, 0, 48},  {1, 1, 49},   {1, 2, 50},
    {1, 3, 51}, {1, 4, 52}, {1, 5, 53}, {2, 0, 54}, {2, 1, 55},  {2, 2, 56},  {2, 3, 57},  {2, 4, 58},   {2, 5, 59},
    {2, 6, 62}, {2, 7, 63}, {2, 8, 64}, {2, 9, 65}, {2, 10, 66}, {2, 11, 67}, {2, 12, 68}, {2, 13, 107},
};

// Takes the array by reference so that N comes from the array itself and the count follows when
// rows are added.
template <std::size_t N>
constexpr MinigameLoggingTable table(const MinigameLoggingRow (&rows)[N])
{
    return {rows, static_cast<std::uint32_t>(N)};
}

} // namespace

const MinigameLoggingTable AllMinigameLoggingData[4] = {table(VaultrixLoggingData), table(PinwhirlLoggingData),
                                                        table(StrokebyLoggingData), table(ThumpwickLoggingData)};

// The word machine asks the same questions in both locales.
const MinigameLoggingTable AllMinigameUKLoggingData[4] = {table(VaultrixUKLoggingData), table(PinwhirlUKLoggingData),
                                                          table(StrokebyUKLoggingData), table(ThumpwickLoggingData)};

// The order is by minigame, not by id: the word machine's 39 stands last, so sorting the values
// would credit the wrong machine.
const std::uint32_t IncorrectFifteenTimesAchievement[4] = {38, 40, 41, 39};
const std::uint32_t ThirtyMinuteTimeAchievement[4] = {42, 44, 45, 43};

} // namespace game
