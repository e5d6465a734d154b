#pragma once
// Placeholder until the port layer's display part lands; replaced by the real one.
#include <cstdint>
extern "C" {
extern std::uint32_t DSLIBI_BGPriorities[4];
void DSLIBI_SetupGraphicsView();
}
namespace dslib {
extern std::int32_t LCD_WIDTH;
extern std::int32_t LCD_HEIGHT;
extern std::int32_t LCD_WIDTH_TILES;
extern std::int32_t LCD_HEIGHT_TILES;
}
