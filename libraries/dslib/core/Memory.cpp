/*
 * Serves general allocations from the C library and small fixed-size ones from pools with free
 * lists. The heap table only describes address ranges: it answers which heap a pointer belongs to,
 * and a heap id passed to alloc or free does not change where memory comes from. Memory::init has
 * to run before the heap queries can find anything. A FixedPoolAllocator is independent of that
 * table and reports a request it cannot serve by returning null or false.
 */
#include "dslib/core/Memory.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "port/Divider.h"
#include "port/Print.h"

namespace dslib {

namespace {
// A single static instance, so all of it starts as zero and mutexCreated is false before the first
// init.
struct MemoryState {
    uint32_t initialised;
    int32_t nesting;
    uint32_t unused;
    uint32_t heapCount;
    tagDMHeapId heapIds[3];
    Memory::HeapInfo heaps[8];
    pthread_mutexattr_t mutexAttr;
    pthread_mutex_t mutex;
    bool mutexCreated;
};
MemoryState s_memory;

// Counts the calls in progress; the destructor lowers the count on every return path.
struct Nesting {
    Nesting() { ++s_memory.nesting; }
    ~Nesting() { --s_memory.nesting; }
};

bool inHeap(const void* p, tagDMHeapId heap)
{
    if (heap < 0 || static_cast<uint32_t>(heap) >= s_memory.heapCount) return false;
    const Memory::HeapInfo& h = s_memory.heaps[heap];
    // One unsigned comparison checks both ends. For a heap at 1000 of length 100, address 1099
    // gives 99 and is inside, while 990 wraps to a huge number and is outside.
    return reinterpret_cast<uintptr_t>(p) - h.lowAddress < h.length;
}

// The block can be released with std::free whichever branch made it.
void* allocate(size_t size, uint32_t align)
{
    // A request for nothing still gets a block of its own, so null means failure only.
    if (size == 0) size = 1;
    // malloc already aligns for the basic types. Larger values go to posix_memalign, which accepts
    // only powers of two that are multiples of the pointer size; others give null.
    if (align < 5) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, align, size) == 0 ? p : nullptr;
}

// Free-list links are 32-bit element numbers (1-based, 0 ends the list): an
// element of 4 bytes cannot hold a host address.
uint32_t readLink(const unsigned char* element)
{
    uint32_t link;
    std::memcpy(&link, element, sizeof link);
    return link;
}
void writeLink(unsigned char* element, uint32_t link)
{
    std::memcpy(element, &link, sizeof link);
}
} // namespace

// Blocks are aligned to 32 bytes, the largest alignment FixedPoolAllocator::allocate accepts.
extern "C" void* dslibAllocShared(size_t size)
{
    void* p = nullptr;
    return posix_memalign(&p, 32, size ? size : 1) == 0 ? p : nullptr;
}

extern "C" void dslibFreeShared(void* p)
{
    if (p) std::free(p);
}

// With reset the heap table is emptied first; without it, each call appends another entry and
// points the three ids at it.
void Memory::init(bool reset)
{
    if (reset) {
        std::memset(s_memory.heaps, 0, sizeof s_memory.heaps);
        s_memory.heapCount = 0;
    }
    // Created once and not touched by a reset, since initialising a live mutex again is undefined.
    if (!s_memory.mutexCreated) {
        pthread_mutexattr_init(&s_memory.mutexAttr);
        pthread_mutexattr_settype(&s_memory.mutexAttr, PTHREAD_MUTEX_NORMAL);
        pthread_mutex_init(&s_memory.mutex, &s_memory.mutexAttr);
        s_memory.mutexCreated = true;
    }
    // A normal mutex cannot be taken twice by one thread, so nothing called before the unlock may
    // lock it; addHeap does not.
    pthread_mutex_lock(&s_memory.mutex);
    s_memory.initialised = 1;
    // One heap spanning every host address.
    const HeapInfo all = {0, nullptr, 0, UINTPTR_MAX, 0xFFFFFFFFu};
    const int id = addHeap(all);
    for (tagDMHeapId& heapId : s_memory.heapIds)
        heapId = id;
    pthread_mutex_unlock(&s_memory.mutex);
}

void* Memory::alloc(size_t size)
{
    Nesting n;
    return allocate(size, 0);
}

void* Memory::alloc(size_t size, uint32_t align)
{
    Nesting n;
    return allocate(size, align);
}

void* Memory::alloc(size_t size, uint32_t align, int)
{
    return alloc(size, align);
}

// The last two arguments are accepted for the callers' sake and ignored.
void* Memory::alloc(size_t size, uint32_t align, int, tagDMHeapId)
{
    return alloc(size, align);
}

void Memory::free(void* p)
{
    Nesting n;
    if (p) std::free(p);
}

void Memory::free(void* p, tagDMHeapId)
{
    free(p);
}

uint32_t Memory::size(void* p)
{
    return size(p, s_memory.heapIds[0]);
}

// Block sizes are not recorded, so the answer is 0 for every pointer and cannot be used to measure
// a block.
uint32_t Memory::size(void* p, tagDMHeapId heap)
{
    Nesting n;
    if (p && inHeap(p, heap)) OSi_Printf("dslibMSizeOnHeap returning 0 for %p", p);
    return 0;
}

bool Memory::isOnHeap(const void* p, tagDMHeapId heap)
{
    return inHeap(p, heap);
}

// Searches from the newest heap to the oldest, so a heap added after init is found before the
// first one, which spans everything.
int Memory::findHeapFor(const void* p)
{
    for (int i = static_cast<int>(s_memory.heapCount) - 1; i >= 0; --i)
        if (inHeap(p, i)) return i;
    return -1;
}

// Copies the description and returns its index, which is the heap's id from then on.
int Memory::addHeap(const HeapInfo& info)
{
    // The table holds eight heaps; a ninth replaces nothing and is refused.
    if (s_memory.heapCount >= 8) return -1;
    s_memory.heaps[s_memory.heapCount] = info;
    return static_cast<int>(s_memory.heapCount++);
}

const tagDMHeapId* Memory::getHeapIds()
{
    return s_memory.heapIds;
}
uint32_t Memory::getHeapCount()
{
    return s_memory.heapCount;
}

void* Memory::getHeapPools(tagDMHeapId heap)
{
    // Checked against the table's capacity, not the heaps in use; an unused slot is zero and so
    // gives null.
    return (heap >= 0 && heap < 8) ? s_memory.heaps[heap].pools : nullptr;
}

uintptr_t Memory::getHeapLowAddr(tagDMHeapId heap)
{
    return (heap >= 0 && heap < 8) ? s_memory.heaps[heap].lowAddress : 0;
}

// Rebuilds the chunk as a list of free elements. The old fields are read first, so they must be
// zeroed before the first call, and elements handed out earlier must no longer be in use. Memory
// passed in stays the caller's; only a block allocated here is marked owned.
bool Memory::PoolChunk::reinit(uint32_t size, uint32_t count, void* mem)
{
    if (owned) dslibFreeShared(memory);
    memory = nullptr;
    owned = 0;
    // Rounds up to a multiple of 4, so that an element has room for its link: 6 becomes 8.
    elementSize = static_cast<uint16_t>((size + 3) & ~3u);
    if (!mem && elementSize != 0 && count != 0) {
        mem = dslibAllocShared(size_t(count) * elementSize);
        owned = mem ? 1 : 0;
    }
    if (!mem || elementSize == 0) {
        memory = static_cast<unsigned char*>(mem);
        head = nullptr;
        length = 0;
        return false;
    }
    memory = static_cast<unsigned char*>(mem);
    head = memory;
    length = count * elementSize;
    // Links count from 1, so element i names its successor as i + 2. Three elements hold 2, 3 and
    // 0.
    for (uint32_t i = 0; i < count; ++i)
        writeLink(memory + size_t(i) * elementSize, i + 1 < count ? i + 2 : 0);
    return true;
}

// An empty chunk, or one with no free element left, passes.
bool Memory::PoolChunk::check() const
{
    if (elementSize == 0 || !head) return true;
    CP_SetDiv32_32(static_cast<int32_t>(length), elementSize);
    const uint32_t count = static_cast<uint32_t>(CP_GetDivResult32());
    auto inside = [this](const unsigned char* p) {
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(memory) < length;
    };
    if (!inside(head)) {
        OSi_Printf("PoolChunk: BAD FREE LIST @ 0x%08x: 0x%08x (pool for size %u)\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(&head)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(head)), unsigned(elementSize));
        return false;
    }
    const unsigned char* element = head;
    // An intact list visits each element at most once, so it must end within count steps; running
    // out of steps means a loop.
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t link = readLink(element);
        if (link == 0) return true;
        // Tested before the link is followed, so the walk cannot leave the chunk.
        if (link > count) {
            OSi_Printf("PoolChunk: BAD FREE LIST @ 0x%08x: 0x%08x (pool for size %u)\n",
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(element)), link, unsigned(elementSize));
            return false;
        }
        element = memory + size_t(link - 1) * elementSize;
    }
    OSi_Printf("PoolChunk: FREE LIST LOOP (pool for size %u)\n", unsigned(elementSize));
    return false;
}

Memory::FixedPoolAllocator::FixedPoolAllocator()
{
    // reinit frees a chunk's memory when owned is set, so the flags must start at zero.
    std::memset(m_chunks, 0, sizeof m_chunks);
}

Memory::FixedPoolAllocator::~FixedPoolAllocator()
{
    // Chunks carved from a block in m_blocks are not marked owned, so that block is freed once, by
    // the second loop.
    for (PoolChunk& c : m_chunks)
        if (c.owned) dslibFreeShared(c.memory);
    for (void* block : m_blocks)
        dslibFreeShared(block);
}

bool Memory::FixedPoolAllocator::addPool(uint32_t size, uint32_t count, void* memory)
{
    if (count == 0 || size > 128) return false;
    // Chunk i serves sizes 4i + 1 to 4i + 4: 5 to 8 go to chunk 1, and 128 to chunk 31. A second
    // pool in the same class replaces the first.
    const int index = size == 0 ? 0 : static_cast<int>((size - 1) / 4);
    return m_chunks[index].reinit(size, count, memory);
}

// Returns how many pools were set up, which is 0 when the shared block cannot be allocated.
int Memory::FixedPoolAllocator::addPools(const PoolSpec* specs, int n, void* memory)
{
    if (n <= 0) return 0;
    auto span = [](const PoolSpec& s) { return (uint32_t(s.size) * s.count + 31u) & ~31u; };
    unsigned char* cursor = static_cast<unsigned char*>(memory);
    if (!cursor) {
        size_t total = 0;
        for (int i = 0; i < n; ++i)
            total += span(specs[i]);
        cursor = static_cast<unsigned char*>(dslibAllocShared(total));
        if (!cursor) return 0;
        m_blocks.push_back(cursor);
    }
    int made = 0;
    for (int i = 0; i < n; ++i) {
        if (addPool(specs[i].size, specs[i].count, cursor)) ++made;
        cursor += span(specs[i]);
    }
    return made;
}

// Null tells the caller to get the memory elsewhere: too large, too strictly aligned, or the one
// matching chunk has run out. Larger chunks are not tried.
void* Memory::FixedPoolAllocator::allocate(uint32_t size, uint32_t align, bool usePools)
{
    if (align > 32 || !usePools) return nullptr;
    // Rounds the size, not the address: 20 bytes at alignment 16 become 32. Elements then fall on
    // multiples of the alignment, provided it is a power of two and the chunk's memory is itself
    // aligned that far.
    if (align > 0) size = (size + align - 1) & (0u - align);
    if (size > 128) return nullptr;
    PoolChunk& c = m_chunks[size == 0 ? 0 : (size - 1) / 4];
    if (!c.head) return nullptr;
    unsigned char* p = c.head;
    // The link lives in the free element's own first bytes, so it must be read before the caller
    // gets the element.
    const uint32_t link = readLink(p);
    c.head = link ? c.memory + size_t(link - 1) * c.elementSize : nullptr;
    return p;
}

// Finds the chunk by address range alone, so p must be exactly what allocate returned. False means
// that no chunk holds it.
bool Memory::FixedPoolAllocator::deallocate(void* p)
{
    unsigned char* q = static_cast<unsigned char*>(p);
    for (PoolChunk& c : m_chunks) {
        if (c.memory && reinterpret_cast<uintptr_t>(q) - reinterpret_cast<uintptr_t>(c.memory) < c.length) {
            // Turns the old head back into a number: an offset of 32 in a chunk of 8-byte elements
            // is element 5. The freed element becomes the head and is the next one handed out.
            writeLink(q, c.head ? uint32_t((c.head - c.memory) / c.elementSize) + 1 : 0);
            c.head = q;
            return true;
        }
    }
    return false;
}

// Gives the size of the class, not of the request: a 10-byte element reports 12.
uint32_t Memory::FixedPoolAllocator::size(void* p) const
{
    if (!p) return 0;
    const unsigned char* q = static_cast<const unsigned char*>(p);
    for (int i = 0; i < CHUNKS; ++i) {
        const PoolChunk& c = m_chunks[i];
        if (c.memory && reinterpret_cast<uintptr_t>(q) - reinterpret_cast<uintptr_t>(c.memory) < c.length)
            return 4u * uint32_t(i + 1);
    }
    return 0;
}

} // namespace dslib
