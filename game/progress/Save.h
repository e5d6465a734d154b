#pragma once
// The title's save manager: one slot record behind the engine's persistence
// header in the player's "SAVE.DAT".

#include <cstdint>

#include "dslib/data/SaveSlotManager.h"

namespace save {

// The per-player save record (308 bytes in the file).
struct Slot {
    std::uint8_t bytes[308];
};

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
};

} // namespace save
