#pragma once
// The two console sprite attribute tables (main and sub display). They are
// filled, hidden and queued for copying every frame as on the console, but
// the copy does nothing here, so no entry reaches a display.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Manager.h"

#include <cstdint>

namespace dslib {

struct OamEntry {
    std::uint32_t attr01 = 0; // attribute words 0 (low half) and 1 (high half)
    std::uint16_t attr2 = 0;

    // Fields of attribute words 0 and 1 (as attr01) and of word 2.
    static constexpr std::uint32_t Y_MASK = 0xFF;          // word 0 bits 0-7
    static constexpr std::uint32_t COLOURS_256 = 1u << 13; // word 0: one 256-colour palette
    static constexpr unsigned SHAPE_SHIFT = 14;            // word 0 bits 14-15
    static constexpr unsigned X_SHIFT = 16;                // word 1 bits 0-8
    static constexpr std::uint32_t X_MASK = 0x1FF;
    static constexpr unsigned SIZE_SHIFT = 30;        // word 1 bits 14-15
    static constexpr std::uint16_t TILE_MASK = 0x3FF; // word 2 bits 0-9
    static constexpr unsigned PALETTE_SHIFT = 12;     // word 2 bits 12-15

    unsigned y() const { return attr01 & Y_MASK; }
    unsigned x() const { return (attr01 >> X_SHIFT) & X_MASK; }
    unsigned shape() const { return (attr01 >> SHAPE_SHIFT) & 3; }
    unsigned size() const { return (attr01 >> SIZE_SHIFT) & 3; }
    bool colours256() const { return (attr01 & COLOURS_256) != 0; }
    unsigned tile() const { return attr2 & TILE_MASK; }
    unsigned palette() const { return attr2 >> PALETTE_SHIFT; }
};

class OamTable {
public:
    static constexpr unsigned ENTRY_COUNT = 128;
    static constexpr unsigned AFFINE_GROUPS = 32;
    static constexpr std::uint32_t TABLE_BYTES = ENTRY_COUNT * 8;

    // One entry: three attribute words, then the affine parameter word that
    // every fourth group of entries shares.
    struct Entry {
        std::uint16_t attr0;
        std::uint16_t attr1;
        std::uint16_t attr2;
        std::int16_t affine;
    };

    void init(std::uintptr_t address);
    void deinit();
    void clear();
    // Copies the entry into the next free slot; refused (false) once all 128 are used.
    bool add(const OamEntry& entry);
    // The lowest affine group not in use, now marked used; 32 when all are used.
    unsigned getFreeAffineEntry();
    void freeAffineEntry(unsigned group);
    void scale(unsigned group, X<int, 12u> sx, X<int, 12u> sy);
    // Hides the entries not used this frame, starts the next frame and queues
    // the table's copy to its target.
    void postFrame();

    bool isInitialized() const { return m_initialized != 0; }
    unsigned getUsed() const { return m_used; }
    unsigned getHideLimit() const { return m_hideLimit; }
    std::uintptr_t getAddress() const { return m_address; }
    std::uint32_t getAffineMask() const { return m_affineMask; }
    const Entry& getEntry(unsigned index) const { return m_entries[index]; }
    // The affine parameters a, b, c, d of a group.
    std::int16_t getAffineParam(unsigned group, unsigned which) const { return m_entries[group * 4 + which].affine; }

private:
    Entry m_entries[ENTRY_COUNT] = {};
    std::uint8_t m_initialized = 0;
    std::uint8_t m_used = 0;
    std::uint16_t m_hideLimit = ENTRY_COUNT;
    std::uint16_t m_counter = 0;
    std::uintptr_t m_address = 0;
    std::uint32_t m_affineMask = 0;
};

class OamManager : public Manager {
public:
    static constexpr std::uintptr_t MAIN_ADDRESS = 0x07000000;
    static constexpr std::uintptr_t SUB_ADDRESS = 0x07000400;

    void initMain();
    void initSub();
    void deinitMain();
    void deinitSub();
    void clear();
    bool addToMain(const OamEntry& entry) { return m_main.add(entry); }
    bool addToSub(const OamEntry& entry) { return m_sub.add(entry); }
    void postFrame();

    OamTable& getMain() { return m_main; }
    OamTable& getSub() { return m_sub; }

private:
    OamTable m_main;
    OamTable m_sub;
};

} // namespace dslib
