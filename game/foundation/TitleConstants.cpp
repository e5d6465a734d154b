#include "game/foundation/TitleConstants.h"

namespace game {

const char* const milestoneCodes[8] = {
    "ALPHA.UPPER.SHAPES", "ALPHA.LOWER.SHAPES", "ALPHA.UPPER.SOUNDS", "ALPHA.LOWER.SOUNDS",
    "ALPHA.MATCH.CASE",   "ALPHA.FIRST.WORDS",  "ALPHA.ORDER",        "ALPHA.PHONICS",
};

} // namespace game
