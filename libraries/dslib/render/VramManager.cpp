/*
 * Keeps a hash table of video-memory blocks by key, together with a sorted list of free ranges
 * counted in 16-byte blocks. add finds or claims a slot, takes room through allocVram and queues
 * the copy; remove gives the room back through addFreeVram and closes the gap in the table. The
 * free list starts empty, so allocVram fails until addFreeVram has supplied a range. A dense list
 * of occupied slots runs beside the table and has to change with it, because postFrame ages only
 * the slots on that list.
 */
#include "dslib/render/VramManager.h"

#include "dslib/core/RootObject.h"
#include "port/Print.h"

#include <cstring>

namespace dslib {

VramManager::VramManager()
{
    std::memset(m_slots, 0, sizeof m_slots);
    std::memset(m_uploads, 0, sizeof m_uploads);
    std::memset(m_ranges, 0, sizeof m_ranges);
    // Filled backwards because nodes are popped from the end: the last entry is 0, so node 0 is
    // handed out first.
    for (unsigned i = 0; i < RANGE_NODES; ++i)
        m_freeNodes[i] = static_cast<std::int8_t>(RANGE_NODES - 1 - i);
    m_freeNodeCount = RANGE_NODES;
}

VramManager::~VramManager()
{
    for (VramSlot& s : m_slots)
        freeName(s);
}

void VramManager::freeName(VramSlot& slot)
{
    delete[] slot.name;
    slot.name = nullptr;
}

void VramManager::occupy(unsigned index)
{
    m_occupiedAt[index] = static_cast<std::uint16_t>(m_occupiedCount);
    m_occupied[m_occupiedCount++] = static_cast<std::uint16_t>(index);
}

// Removes in constant time by moving the last list entry into the gap: vacating 5 in [5, 9, 7]
// leaves [7, 9]. The list order therefore changes, which matters to a loop that vacates while
// walking it.
void VramManager::vacate(unsigned index)
{
    const unsigned at = m_occupiedAt[index];
    const std::uint16_t last = m_occupied[--m_occupiedCount];
    m_occupied[at] = last;
    m_occupiedAt[last] = static_cast<std::uint16_t>(at);
}

// The entry keeps its place in the list and only the slot number stored there changes, so the
// count stays the same.
void VramManager::moveSlot(unsigned from, unsigned to)
{
    const unsigned at = m_occupiedAt[from];
    m_occupied[at] = static_cast<std::uint16_t>(to);
    m_occupiedAt[to] = static_cast<std::uint16_t>(at);
}

void VramManager::init(std::uint32_t)
{}

// freeName leaves null behind, so the destructor's later pass over the same slots deletes nothing
// twice.
void VramManager::deinit()
{
    if (!isInitialized()) return;
    for (VramSlot& s : m_slots)
        freeName(s);
    setInitialized(false);
}

void VramManager::preFrame()
{
    optimizeGaps();
}

// m_failedAllocs covers one frame, while m_failingFrames counts consecutive frames with a failure
// and drops to 0 after a frame without one. A key requested during the frame had its age set to 0,
// so it leaves here with age 1.
void VramManager::postFrame()
{
    if (m_failedAllocs != 0) {
        ++m_failingFrames;
        m_failedAllocs = 0;
    } else {
        m_failingFrames = 0;
    }
    for (unsigned k = 0; k < m_occupiedCount; ++k)
        ++m_slots[m_occupied[k]].age;
}

// Linear probing from the home slot, wrapping at the table's end. Keys 0x20 and 0x10020 both have
// home 1, so the second one added lands in slot 2 if that is empty. Key 0 marks an empty slot and
// would match one here, so add and remove turn it away first.
bool VramManager::findBlock(std::uint32_t key, int& index) const
{
    const std::uint32_t home = homeSlot(key);
    std::uint32_t i = home;
    do {
        if (m_slots[i].key == key) {
            index = static_cast<int>(i);
            return true;
        }
        if (m_slots[i].key == 0) {
            index = static_cast<int>(i);
            return false;
        }
        i = (i + 1) & (SLOT_COUNT - 1);
    } while (i != home);
    index = -1;
    return false;
}

// A lookup stops at the first empty slot, so simply emptying one could hide keys stored after it.
// This walks the rest of the run and pulls back each entry that may move, the hole following it.
// Slot indices held from before the call may then name another key.
void VramManager::clearSlotAndRepair(int index)
{
    std::uint32_t hole = static_cast<std::uint32_t>(index);
    vacate(hole);
    freeName(m_slots[hole]);
    std::memset(&m_slots[hole], 0, sizeof m_slots[hole]);
    std::uint32_t j = hole;
    for (;;) {
        j = (j + 1) & (SLOT_COUNT - 1);
        // The run ends at an empty slot, or after one full turn when the table has none.
        if (j == static_cast<std::uint32_t>(index) || m_slots[j].key == 0) break;
        const std::uint32_t h = homeSlot(m_slots[j].key);
        // The entry stays when its home lies cyclically in (hole, j].
        const std::uint32_t distHome = (j - h) & (SLOT_COUNT - 1);
        const std::uint32_t distHole = (j - hole) & (SLOT_COUNT - 1);
        // With the hole at 10, an entry in slot 12 with home 11 has distances 1 and 2 and stays;
        // moved to 10 it would sit before its home and never be found. With home 10 the distances
        // are 2 and 2, so it moves.
        if (distHome < distHole) continue;
        m_slots[hole] = m_slots[j];
        // The copy took over the name pointer, so the old slot is zeroed without freeing it.
        std::memset(&m_slots[j], 0, sizeof m_slots[j]);
        moveSlot(j, hole);
        hole = j;
    }
}

std::uint32_t VramManager::add(std::uint32_t key, const void* data, std::uint32_t size, const char* name)
{
    if (key == 0) return 0;
    int index = -1;
    if (findBlock(key, index)) {
        VramSlot& s = m_slots[index];
        s.age = 0;
        // Only the pointer is compared: the same address queues no new copy, even if the bytes
        // there have changed.
        if (s.data == data) return s.handle;
        s.data = data;
        if (m_pendingUploads < UPLOAD_LIST_SIZE) m_uploads[m_pendingUploads++] = {s.handle, data};
        return s.handle;
    }
    if (index < 0) {
        ++m_failedAllocs;
        return 0;
    }
    // Room is taken before the slot is touched, so a failure leaves the slot empty and the table
    // unchanged.
    const std::uint32_t handle = allocVram(size);
    if (handle == 0) {
        ++m_failedAllocs;
        return 0;
    }
    if (m_usedSlots >= SLOT_COUNT - 1) print();
    VramSlot& s = m_slots[index];
    s.key = key;
    s.age = 0;
    s.data = data;
    s.handle = handle;
    // The shift leaves bit 0 clear for the dying flag; print shifts the size back.
    s.size = size << 1;
    if (name) {
        s.name = new char[std::strlen(name) + 1];
        std::strcpy(s.name, name);
    }
    ++m_usedSlots;
    occupy(static_cast<unsigned>(index));
    if (m_pendingUploads < UPLOAD_LIST_SIZE) m_uploads[m_pendingUploads++] = {handle, data};
    return handle;
}

void VramManager::remove(std::uint32_t key)
{
    if (key == 0) return;
    int index = -1;
    if (!findBlock(key, index)) return;
    const std::uint32_t handle = m_slots[index].handle;
    // Undoes the packing of allocVram: 0x70040 gives start 0x40 >> 1 = 32 and 7 blocks.
    if (handle != 0)
        addFreeVram(static_cast<std::uint16_t>((handle & 0xFFFF) >> 1), static_cast<std::uint16_t>(handle >> 16));
    clearSlotAndRepair(index);
    --m_usedSlots;
}

void VramManager::removeIndex(int index)
{
    if (index < 0 || index >= int(SLOT_COUNT) || m_slots[index].key == 0) return;
    const std::uint32_t handle = m_slots[index].handle;
    if (handle != 0)
        addFreeVram(static_cast<std::uint16_t>((handle & 0xFFFF) >> 1), static_cast<std::uint16_t>(handle >> 16));
    vacate(static_cast<unsigned>(index));
    freeName(m_slots[index]);
    std::memset(&m_slots[index], 0, sizeof m_slots[index]);
    --m_usedSlots;
}

std::uint32_t VramManager::getFreeBytes() const
{
    std::uint32_t total = 0;
    for (std::int8_t n = m_rangeHead; n >= 0; n = m_ranges[n].next)
        total += m_ranges[n].size * 16u;
    return total;
}

// Counts whole blocks from the handle, not the size asked for: a 100-byte request counts as 112.
std::uint32_t VramManager::getAllocBytes() const
{
    std::uint32_t total = 0;
    for (const VramSlot& s : m_slots)
        if (s.key != 0) total += (s.handle >> 16) * 16u;
    return total;
}

std::uint32_t VramManager::getUsedBytes() const
{
    std::uint32_t total = 0;
    // An age equal to the limit still counts as used.
    for (const VramSlot& s : m_slots)
        if (s.key != 0 && s.age <= static_cast<std::uint32_t>(m_ageLimit)) total += (s.handle >> 16) * 16u;
    return total;
}

void VramManager::print() const
{
    OSi_Printf("\nUsed VRAM, frame %u (%u blocks):\n-------------------------------------------\n",
               static_cast<unsigned>(RootObject::ms_frameCount), static_cast<unsigned>(m_usedSlots));
    unsigned shown = 0;
    for (const VramSlot& s : m_slots) {
        if (s.key == 0) continue;
        if (shown++ >= SLOT_COUNT - 1) break;
        OSi_Printf("KEY: 0x%08X fmt 0x%04X SIZE: %7uB %4u x %4u inactive: %5u frames (%s%s) -- %s\n", s.handle,
                   s.format, s.size >> 1, s.width, s.height, s.age,
                   s.age > static_cast<std::uint32_t>(m_ageLimit) ? "Unused" : "Used", (s.size & 1) ? " dying" : "",
                   s.name ? s.name : "NULL");
    }
    OSi_Printf("%s", "========================================\n");
}

// Best fit: an exact match ends the search, otherwise the smallest range that is large enough
// wins. 100 bytes round up to 7 blocks, and at start 32 the handle is 0x70040. The block count is
// at least 1, so a successful handle is never 0 and 0 can mean failure.
std::uint32_t VramManager::allocVram(std::uint32_t bytes)
{
    const std::uint32_t blocks = (bytes + 15) / 16;
    if (blocks == 0 || blocks > 0xFFFF) return 0;
    std::int8_t best = -1;
    for (std::int8_t n = m_rangeHead; n >= 0; n = m_ranges[n].next) {
        if (m_ranges[n].size == blocks) {
            best = n;
            break;
        }
        if (m_ranges[n].size > blocks && (best < 0 || m_ranges[n].size < m_ranges[best].size)) best = n;
    }
    if (best < 0) return 0;
    VramRange& r = m_ranges[best];
    const std::uint16_t start = r.start;
    r.start = static_cast<std::uint16_t>(r.start + blocks);
    r.size = static_cast<std::uint16_t>(r.size - blocks);
    // A used-up range is unlinked and its node goes back on the stack for addFreeVram to reuse.
    if (r.size == 0) {
        if (r.prev >= 0)
            m_ranges[r.prev].next = r.next;
        else
            m_rangeHead = r.next;
        if (r.next >= 0) m_ranges[r.next].prev = r.prev;
        m_freeNodes[m_freeNodeCount++] = best;
    }
    return (blocks << 16) | (std::uint32_t(start) << 1);
}

// Keeps the list sorted by start and merges ranges that touch. With 0-9 and 20-29 free, returning
// start 10, size 10 leaves one range of 30 blocks. Only touching ends are compared, so the range
// passed in must not already be free.
void VramManager::addFreeVram(std::uint16_t start, std::uint16_t size)
{
    if (size == 0) return;
    const std::uint32_t end = std::uint32_t(start) + size;
    // Find the neighbours: the last range starting before, the first after.
    std::int8_t before = -1, after = m_rangeHead;
    while (after >= 0 && m_ranges[after].start < start) {
        before = after;
        after = m_ranges[after].next;
    }
    const bool joinBefore = before >= 0 && std::uint32_t(m_ranges[before].start) + m_ranges[before].size == start;
    const bool joinAfter = after >= 0 && m_ranges[after].start == end;
    if (joinBefore && joinAfter) {
        m_ranges[before].size = static_cast<std::uint16_t>(m_ranges[before].size + size + m_ranges[after].size);
        m_ranges[before].next = m_ranges[after].next;
        if (m_ranges[after].next >= 0) m_ranges[m_ranges[after].next].prev = before;
        // Three ranges became one, so the node of the later neighbour is spare.
        m_freeNodes[m_freeNodeCount++] = after;
        return;
    }
    if (joinBefore) {
        m_ranges[before].size = static_cast<std::uint16_t>(m_ranges[before].size + size);
        return;
    }
    if (joinAfter) {
        // Growing downwards keeps the order, since no free range lies between the two.
        m_ranges[after].start = start;
        m_ranges[after].size = static_cast<std::uint16_t>(m_ranges[after].size + size);
        return;
    }
    if (m_freeNodeCount == 0) return; // no node left: the range stays lost rather than corrupting the list
    const std::int8_t node = m_freeNodes[--m_freeNodeCount];
    m_ranges[node] = {start, size, before, after};
    if (before >= 0)
        m_ranges[before].next = node;
    else
        m_rangeHead = node;
    if (after >= 0) m_ranges[after].prev = node;
}

} // namespace dslib
