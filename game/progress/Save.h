#pragma once
// The title's save manager: one slot record behind the engine's persistence
// header in the player's "SAVE.DAT".

#include <cstdint>

#include "dslib/data/SaveSlotManager.h"
#include "game/progress/Slot.h"

namespace save {

// Settings shared by every slot; the title keeps none.
struct CentralGameSettings {
};

class Save : public dslib::SaveSlotManager<Slot, CentralGameSettings, 1u, 0u, (dslib::UseGlobalSettings)0> {
public:
    Save();

    std::uint32_t getMagicNumber() const override;
    std::uint32_t getBackupVersion() const override { return 102; }
    const char* getLoadingSpriteLocation() const override;
    bool getDialogButtonOkPosition(dslib::basic_sVector<int>& position) const override;

    // The record in use (the one slot).
    Slot* getCurrentSlot() { return &getSlot(0); }
};

} // namespace save
