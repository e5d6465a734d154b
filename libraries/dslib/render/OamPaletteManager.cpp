/*
 * Turns the initialised flag on and off; init ignores both banks.
 */
#include "dslib/render/OamPaletteManager.h"

namespace dslib {

void OamPaletteManager::init(PaletteBank*, PaletteBank*)
{
    setInitialized(true);
}
void OamPaletteManager::deinit()
{
    setInitialized(false);
}

} // namespace dslib
