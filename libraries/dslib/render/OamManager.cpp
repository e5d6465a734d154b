/*
 * Collects sprite entries for two tables, one per display, over a frame. add appends to a table
 * until postFrame hides the rest, restarts the count and queues the whole table for copying.
 * Affine groups live apart from that cycle: they stay reserved across frames until they are freed
 * or the table is cleared.
 */
#include "dslib/render/OamManager.h"

#include "dslib/core/FX.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/DmaList.h"
#include "port/Print.h"

#include <cstring>

namespace dslib {

void OamTable::init(std::uintptr_t address)
{
    m_address = address;
    clear();
    m_initialized = 1;
}

void OamTable::deinit()
{
    clear();
    m_initialized = 0;
    m_address = 0;
}

// Resets the bookkeeping only. Old entries keep their contents until they are overwritten or
// hidden by postFrame.
void OamTable::clear()
{
    m_affineMask = 0;
    m_hideLimit = ENTRY_COUNT;
    m_counter = 0;
    m_used = 0;
}

bool OamTable::add(const OamEntry& entry)
{
    if (m_used >= ENTRY_COUNT) {
        OSi_Printf("OamTable: all %u entries are used this frame; entry refused\n", ENTRY_COUNT);
        return false;
    }
    // The affine word of the slot is left alone, because it belongs to a group and not to this
    // entry.
    Entry& e = m_entries[m_used++];
    e.attr0 = static_cast<std::uint16_t>(entry.attr01);
    e.attr1 = static_cast<std::uint16_t>(entry.attr01 >> 16);
    e.attr2 = entry.attr2;
    return true;
}

unsigned OamTable::getFreeAffineEntry()
{
    // Bit g of the mask stands for group g: with groups 0, 1 and 3 taken, group 2 is returned.
    for (unsigned g = 0; g < AFFINE_GROUPS; ++g)
        if (!(m_affineMask & (1u << g))) {
            m_affineMask |= 1u << g;
            return g;
        }
    return AFFINE_GROUPS;
}

void OamTable::freeAffineEntry(unsigned group)
{
    if (group < AFFINE_GROUPS) m_affineMask &= ~(1u << group);
}

void OamTable::scale(unsigned group, X<int, 12u> sx, X<int, 12u> sy)
{
    if (group >= AFFINE_GROUPS) return;
    // Group g spreads its four parameters over entries 4g to 4g + 3, so group 2 uses entries 8 to
    // 11. The middle two are zero, as scaling alone has no rotation or shear.
    Entry* e = &m_entries[group * 4];
    e[0].affine = static_cast<std::int16_t>(FX_Div(0x10000, sx.raw()));
    e[1].affine = 0;
    e[2].affine = 0;
    e[3].affine = static_cast<std::int16_t>(FX_Div(0x10000, sy.raw()));
}

void OamTable::postFrame()
{
    // Bits 8 and 9 of attribute word 0 become binary 10, the hidden state. After three adds,
    // entries 3 to 127 are hidden. This has to come before m_used is reset.
    for (unsigned i = m_used; i < m_hideLimit && i < ENTRY_COUNT; ++i)
        m_entries[i].attr0 = static_cast<std::uint16_t>((m_entries[i].attr0 & ~0x0300u) | 0x0200u);
    m_used = 0;
    m_counter = 0;
    m_hideLimit = ENTRY_COUNT;
    if (theDSLib && theDSLib->dmaList)
        theDSLib->dmaList->add(m_entries, m_address, TABLE_BYTES,
                               m_address == OamManager::SUB_ADDRESS ? DmaList::TRANSFER_OAM_SUB
                                                                    : DmaList::TRANSFER_OAM_MAIN);
}

void OamManager::initMain()
{
    setInitialized(true);
    m_main.init(MAIN_ADDRESS);
}

void OamManager::initSub()
{
    setInitialized(true);
    m_sub.init(SUB_ADDRESS);
}

void OamManager::deinitMain()
{
    m_main.deinit();
}
void OamManager::deinitSub()
{
    m_sub.deinit();
}

void OamManager::clear()
{
    m_main.clear();
    m_sub.clear();
}

void OamManager::postFrame()
{
    // A table that was never set up, or was shut down, has address 0 and must not be queued for
    // copying.
    if (m_main.isInitialized()) m_main.postFrame();
    if (m_sub.isInitialized()) m_sub.postFrame();
}

} // namespace dslib
