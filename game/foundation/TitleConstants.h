#pragma once
// Header constants of the title shared by its source files.

// The companion's transformation puff.
#define KLOMPER_POOF_RESOURCE "vfx/micromod_transform"

namespace game {

// The curriculum milestones the title reports progress against.
extern const char* const milestoneCodes[8];

} // namespace game
