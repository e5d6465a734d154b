#pragma once
// What a free-play judgement does to a machine's level: the progression
// manager answers it when it books a round (as PlayerMinigameManager::Leveling,
// whose names these are) and the heads-up display's level-up banner takes it.
// A machine becoming mastered reads as SUBLEVEL_UP; nothing is written when
// the level stays, so the machines preset NO_CHANGE.

#include <cstdint>

namespace game {

namespace Leveling {
enum Enum : std::uint32_t { LEVEL_UP = 0, SUBLEVEL_UP = 1, LEVEL_DOWN = 2, SUBLEVEL_DOWN = 3, NO_CHANGE = 4 };
} // namespace Leveling

} // namespace game
