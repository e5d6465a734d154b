#pragma once
// The question ids that tie an answer or a hint in free play to a point of the
// curriculum, per machine, in a default and a UK English table, and the ids of
// the tracking achievements the rounds count towards. On the assembly line
// every question id is 60 on assembly level 0 and 61 on the other.

#include <cstdint>

namespace game {

struct MinigameLoggingRow {
    std::uint32_t level;
    std::uint32_t subLevel;
    std::uint32_t questionID;
};

struct MinigameLoggingTable {
    const MinigameLoggingRow* rows;
    std::uint32_t count;
};

// Indexed by minigame; rows in level, then sublevel order.
extern const MinigameLoggingTable AllMinigameLoggingData[4];
extern const MinigameLoggingTable AllMinigameUKLoggingData[4];

constexpr std::uint32_t kAssemblyLineQuestionID[2] = {60, 61};

// Tracking achievements, by minigame.
extern const std::uint32_t IncorrectFifteenTimesAchievement[4];
extern const std::uint32_t ThirtyMinuteTimeAchievement[4];
// The catching, ball and tracing machines' assembly-line play together.
constexpr std::uint32_t kThirtyMinuteLALAchievement = 46;
// The play-time counters tick once per machine frame; the achievements fall
// on the tick that finds this count.
constexpr std::uint32_t kPlayTimeAchievementTicks = 54000;
constexpr std::uint32_t kIncorrectAchievementCount = 15;

} // namespace game
