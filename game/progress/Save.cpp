#include "game/progress/Save.h"

namespace save {

Save::Save() : SaveSlotManager(256, 0) {}

std::uint32_t Save::getMagicNumber() const
{
    // The file starts with the letters K L O M.
    return std::uint32_t('K') | std::uint32_t('L') << 8 | std::uint32_t('O') << 16 | std::uint32_t('M') << 24;
}

const char* Save::getLoadingSpriteLocation() const
{
    return "ui/save/loading";
}

bool Save::getDialogButtonOkPosition(dslib::basic_sVector<int>& position) const
{
    position = dslib::basic_sVector<int>(X<int, 12u>::fromRaw(160 << 12), X<int, 12u>::fromRaw(180 << 12),
                                         X<int, 12u>());
    return true;
}

} // namespace save
