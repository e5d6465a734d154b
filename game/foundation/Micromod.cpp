#include "game/foundation/Micromod.h"

#include "app/BaseUtils.h"
#include "title/CMetaInfo.h"
#include "title/CMicroDownloads.h"
#include "title/CSystem.h"

namespace game {

std::uint32_t Micromod::ms_availableMicromods = 0;

void Micromod::initAvailableMicromods()
{
    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    for (const Glib::ustring& folder : PXM::CMicroDownloads().get(player)) {
        if (!BaseUtils::FileExists(folder + "/meta.inf")) continue;
        const int kind = PXM::CMetaInfo(folder).GetMDLType();
        if (kind >= 1 && kind <= 9) ms_availableMicromods |= 1u << (kind - 1);
    }
}

} // namespace game
