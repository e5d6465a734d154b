#pragma once
// The opacity of sprites and text: 20.12, 4096 opaque, turned into a quad's
// alpha byte as (opacity >> 4) - 1. A sprite, a text or a glyph at this
// opacity or below is not drawn at all: it is what a layout's faintest step
// of 31 (1 * 4096 / 31) comes to, so that step hides an item.

namespace dslib {

inline constexpr int MAX_UNDRAWN_OPACITY = 132;

} // namespace dslib
