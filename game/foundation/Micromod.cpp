/*
 * Works on two bit masks, with bit n for micromod n: availability, held in a static and filled
 * from the installed packages, and activation, held in the current save record. The scan must run
 * before the queries, since isActivated also requires the availability bit.
 */
#include "game/foundation/Micromod.h"

#include "app/BaseUtils.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "title/CMetaInfo.h"
#include "title/CMicroDownloads.h"
#include "title/CSystem.h"

namespace game {

std::uint32_t Micromod::m_sMicroModsAvailable = 0;

namespace {

constexpr std::uint32_t kMaskBits = 32;

save::Slot* currentRecord()
{
    return the.save ? the.save->getCurrentSlot() : nullptr;
}

} // namespace

void Micromod::initAvailableMicromods()
{
    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    const std::vector<Glib::ustring> packages = PXM::CMicroDownloads().get(player);
    for (const Glib::ustring& folder : packages) {
        // The folder is only ever read through the platform's file services.
        if (!BaseUtils::Instance()->FileExists(folder + "/meta.inf")) continue;
        const int type = PXM::CMetaInfo(folder).GetMDLType();
        // Type 1 sets bit 0 and type 9 sets bit 8 (0x100); other types are skipped, and a
        // duplicate package sets the same bit again.
        if (type >= 1 && type <= int(COUNT)) m_sMicroModsAvailable |= 1u << (type - 1);
    }
}

bool Micromod::isAvailable(std::uint32_t id)
{
    // Shifting a 32-bit value by 32 or more is undefined, so the range test comes first.
    return id < kMaskBits && ((m_sMicroModsAvailable >> id) & 1u);
}

bool Micromod::isActivated(std::uint32_t id)
{
    const save::Slot* record = currentRecord();
    return record && isAvailable(id) && ((record->micromodsActivated >> id) & 1u);
}

void Micromod::setActivated(std::uint32_t id, bool on)
{
    save::Slot* record = currentRecord();
    if (!record || id >= kMaskBits) return;
    if (on)
        record->micromodsActivated |= 1u << id;
    else
        record->micromodsActivated &= ~(1u << id);
}

} // namespace game
