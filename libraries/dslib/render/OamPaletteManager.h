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
};

} // namespace dslib
