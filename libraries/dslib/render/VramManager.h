#pragma once
// A keyed slot table of video-memory blocks. On this device its textured
// subclass turns keys into GL textures; the console-style block placement
// (free ranges and the upload list) is kept for the engine's older paths.

#include "dslib/core/Manager.h"

#include <cstdint>

namespace dslib {

struct VramSlot {
    std::uint32_t key;    // 0: empty
    std::uint32_t age;    // frames since the key was last used
    const void* data;     // the pixel data last given for this key
    std::uint32_t handle; // GL texture name, or (blocks << 16) | (start << 1)
    std::uint32_t size;   // byte size << 1, bit 0 = dying
    std::uint32_t format; // GL pixel type of the upload
    std::uint32_t width;
    std::uint32_t height;
    char* name;   // owned label for the dump, or null
    bool changed; // pixels rewritten in place: upload on the next request
};

struct VramRange {
    std::uint16_t start; // in 16-byte blocks
    std::uint16_t size;
    std::int8_t prev;
    std::int8_t next;
};

class VramManager : public Manager {
public:
    static constexpr unsigned SLOT_COUNT = 2048;
    static constexpr unsigned UPLOAD_LIST_SIZE = 128;
    static constexpr unsigned RANGE_NODES = 64;
    static constexpr std::uint32_t AGE_LIMIT = 180;

    VramManager();
    ~VramManager() override;

    virtual void init(std::uint32_t banks);
    virtual void deinit();
    virtual void preFrame();
    virtual void postFrame();

    // Looks a key up. Found: index is its slot. Not found: index is the
    // empty slot where it would go, or -1 when the table is full.
    bool findBlock(std::uint32_t key, int& index) const;

    // Console path: places size bytes for the key and queues the copy.
    std::uint32_t add(std::uint32_t key, const void* data, std::uint32_t size, const char* name);
    void remove(std::uint32_t key);
    void removeIndex(int index);

    int optimizeGaps() { return 0; }
    int optimizeSpace() { return 0; }
    bool check() const { return true; }

    std::uint32_t getFreeBytes() const;
    std::uint32_t getAllocBytes() const;
    std::uint32_t getUsedBytes() const;

    // Dumps the table through the debug print.
    void print() const;

    // The free-range list (console path).
    std::uint32_t allocVram(std::uint32_t bytes);
    void addFreeVram(std::uint16_t start, std::uint16_t size);

    std::uint16_t getUsedSlots() const { return m_usedSlots; }
    std::uint16_t getPendingUploads() const { return m_pendingUploads; }
    const VramSlot& slot(unsigned index) const { return m_slots[index]; }
    std::int32_t getFailedAllocations() const { return m_failedAllocs; }
    std::int32_t getFailingFrames() const { return m_failingFrames; }

    static std::uint32_t homeSlot(std::uint32_t key) { return (key >> 5) & (SLOT_COUNT - 1); }

protected:
    // Empties slot index and moves later entries of its probe run back so
    // that every remaining key is found again.
    void clearSlotAndRepair(int index);
    static void freeName(VramSlot& slot);
    // The occupied slots, kept in a list so that the per-frame steps visit
    // only the keys in use, not the whole table. Every change of a slot's key
    // goes through these.
    void occupy(unsigned index);
    void vacate(unsigned index);
    void moveSlot(unsigned from, unsigned to);
    void clearOccupied() { m_occupiedCount = 0; }

    struct Upload {
        std::uint32_t handle;
        const void* data;
    };

    std::uint16_t m_usedSlots = 0;
    std::uint16_t m_pendingUploads = 0;
    std::int32_t m_failedAllocs = 0;
    std::int32_t m_failingFrames = 0;
    std::int32_t m_ageLimit = AGE_LIMIT;
    VramSlot m_slots[SLOT_COUNT];
    Upload m_uploads[UPLOAD_LIST_SIZE];
    VramRange m_ranges[RANGE_NODES];
    std::int8_t m_freeNodes[RANGE_NODES];
    int m_freeNodeCount = 0;
    std::int8_t m_rangeHead = -1;
    std::uint16_t m_occupied[SLOT_COUNT];   // indices of the occupied slots, in no order
    std::uint16_t m_occupiedAt[SLOT_COUNT]; // each occupied slot's place in m_occupied
    unsigned m_occupiedCount = 0;
};

} // namespace dslib
