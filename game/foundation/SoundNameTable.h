#pragma once
// The title's sound-name table: the n-th name is sound number n of the
// numbered sound layer. Generated at build time from data/sound/soundnames.txt
// (by tools/mksoundtable), which checks the count and that no name repeats.

#include <cstddef>
#include <string>

namespace game {

constexpr std::size_t SOUND_NAME_COUNT = 675;

extern const char* const soundNameTable[SOUND_NAME_COUNT];

// The index of the first entry of table[0, count) equal to name (exact,
// case-sensitive), or -1.
int findSoundName(const char* const* table, std::size_t count, const std::string& name);

} // namespace game
