#pragma once
// A persistence service made of save slots of one record type: the slot
// records are the areas of the save file.

#include <cstdint>
#include <cstring>

#include "dslib/data/Persistence.h"

namespace dslib {

enum UseGlobalSettings { DONT_USE_GLOBAL_SETTINGS = 0, USE_GLOBAL_SETTINGS = 1 };

template <class Slot, class Settings, unsigned Slots, unsigned Extra, UseGlobalSettings Global>
class SaveSlotManager : public Persistence {
public:
    SaveSlotManager(std::uint32_t alignment, std::uint32_t slots) : Persistence(alignment, slots + 1)
    {
        std::memset(&m_slots, 0, sizeof m_slots);
        for (unsigned i = 0; i < Slots; ++i)
            m_areaIndex[i] = registerMemAreaHelper(&m_slots[i], sizeof(Slot), AUTOMATIC_OFFSET, true);
    }

    bool loadGame() override { return Persistence::loadGame(); }

    // Gives every slot the base has cleared its defaults (all zero).
    void initializeDefaultsOfClearedSlots() override
    {
        for (unsigned i = 0; i < Slots; ++i)
            if (isAreaCleared(m_areaIndex[i])) std::memset(&m_slots[i], 0, sizeof(Slot));
    }

    Slot& getSlot(unsigned i) { return m_slots[i]; }

private:
    Slot m_slots[Slots];
    std::uint32_t m_areaIndex[Slots];
};

} // namespace dslib
