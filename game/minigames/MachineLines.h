#pragma once

#include "game/foundation/VoiceLine.h"
// Voice lines that more than one machine draws from.

namespace game {

// The companion's lines when the assembly line ends without every star.
extern const vo::VoiceLine<vo::voice::Klom> KLOMPER_FAILED_LAL[3];
// Nubbo's encouragement after a missed round or star.
extern const vo::VoiceLine<vo::voice::Nubbo> NUBBO_ENCOURAGE_VO[3];

} // namespace game
