#pragma once
// Console sprite palette banks. Palettes never reach a display here: the
// manager only keeps its initialised flag and the banks hand out nothing.

#include "dslib/core/Manager.h"

#include <cstdint>

namespace dslib {

class PaletteBank {
public:
    void init(std::uintptr_t, unsigned) {}
    std::uintptr_t getAddress(unsigned) const { return 0; }
    std::uintptr_t addPalette(const void*) { return 0; }
};

class OamPaletteManager : public Manager {
public:
    void init(PaletteBank* main, PaletteBank* sub);
    void deinit();
    void clear() {}

    // The normal (16-colour) or extended (256-colour) palette bank of the
    // main or the sub engine.
    PaletteBank& getBank(bool mainEngine, bool extended) { return m_banks[(mainEngine ? 0 : 2) + (extended ? 1 : 0)]; }

private:
    PaletteBank m_banks[4];
};

} // namespace dslib
