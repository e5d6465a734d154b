#pragma once
// The font resource of a name, asked of the resource manager without its
// placeholder fallback; empty when nothing supplies it.

#include "dslib/render/FontOverlay.h"

namespace dslib {

FontOverlay::FontRef fontByName(const char* name);

} // namespace dslib
