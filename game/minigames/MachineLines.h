#pragma once
// Voice lines that more than one machine draws from.

namespace game {

// The companion's lines when the assembly line ends without every star.
extern const char* const KLOMPER_FAILED_LAL[3];
// Nubbo's encouragement after a missed round or star.
extern const char* const NUBBO_ENCOURAGE_VO[3];

} // namespace game
