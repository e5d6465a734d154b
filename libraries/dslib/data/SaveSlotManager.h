#pragma once
// A persistence service made of save slots of one record type: the slot
// records are the areas of the save file. One slot is current at a time; a
// slot the base has cleared (damaged on loading, or a new file) gets its
// defaults from initSlot.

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

    // Gives every slot the base has cleared its defaults.
    void initializeDefaultsOfClearedSlots() override
    {
        for (unsigned i = 0; i < Slots; ++i)
            if (m_areaIndex[i] < getMaxAreas() && isAreaCleared(m_areaIndex[i])) initSlot(i);
    }

    // Makes slot i current (the first slot for an index out of range).
    virtual void setCurrentSlot(unsigned i)
    {
        m_currentIndex = i < Slots ? i : 0;
        m_current = &m_slots[m_currentIndex];
    }
    // Nothing to set up by default.
    virtual void initGlobalSettings() {}
    // A fresh record: all zero unless the title says otherwise.
    virtual void initSlot(unsigned i)
    {
        if (i < Slots) std::memset(&m_slots[i], 0, sizeof(Slot));
    }

    Slot& getSlot(unsigned i) { return m_slots[i < Slots ? i : 0]; }
    Slot* getCurrentSlot() { return m_current; }
    const Slot* getCurrentSlot() const { return m_current; }
    unsigned getCurrentSlotIndex() const { return m_currentIndex; }
    std::uint32_t getSlotArea(unsigned i) const { return m_areaIndex[i < Slots ? i : 0]; }

private:
    Slot m_slots[Slots];
    Slot* m_current = &m_slots[0];
    std::uint32_t m_areaIndex[Slots];
    unsigned m_currentIndex = 0;
};

} // namespace dslib
