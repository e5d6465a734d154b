/*
 * Linear scan from a sound's name to its number, comparing text, not pointers.
 */
#include "game/foundation/SoundNameTable.h"

namespace game {

int findSoundName(const char* const* table, std::size_t count, const std::string& name)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (name == table[i]) return int(i);
    }
    return -1;
}

} // namespace game
