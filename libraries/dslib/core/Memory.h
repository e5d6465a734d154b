#pragma once
// A thin allocation layer over the C library with a heap table that holds one
// heap spanning all memory, and a fixed-size pool allocator.

#include <cstddef>
#include <cstdint>
#include <vector>

typedef int tagDMHeapId;

extern "C" {
// 32-byte aligned; a size of 0 is taken as 1.
void* dslibAllocShared(size_t size);
void dslibFreeShared(void* p);
}

namespace dslib {

class Memory {
public:
    struct HeapInfo {
        uint32_t reserved0;
        void* pools;
        uintptr_t lowAddress;
        uintptr_t length;
        uint32_t reserved1;
    };

    struct PoolChunk {
        unsigned char* memory;
        unsigned char* head; // first free element, null when none is free
        uint32_t length;     // bytes
        uint16_t elementSize;
        uint8_t owned;

        // Element size (size + 3) rounded down to a multiple of 4; allocates
        // count elements with dslibAllocShared when memory is null.
        bool reinit(uint32_t size, uint32_t count, void* memory);
        // Walks the free list; false (with a report) when it leaves the chunk
        // or loops.
        bool check() const;
    };

    class FixedPoolAllocator {
    public:
        struct PoolSpec {
            uint16_t size;
            uint16_t count;
        };
        static const int CHUNKS = 32;

        FixedPoolAllocator();
        ~FixedPoolAllocator();
        FixedPoolAllocator(const FixedPoolAllocator&) = delete;
        FixedPoolAllocator& operator=(const FixedPoolAllocator&) = delete;

        void init() {}
        void printMemStats() {}
        void printMemStatsFast() {}
        unsigned getTotalPoolMisses() const { return 0; }

        bool addPool(uint32_t size, uint32_t count, void* memory);
        int addPools(const PoolSpec* specs, int n, void* memory);
        void* allocate(uint32_t size, uint32_t align, bool usePools);
        bool deallocate(void* p);
        uint32_t size(void* p) const;
        const PoolChunk& chunk(int i) const { return m_chunks[i]; }

    private:
        PoolChunk m_chunks[CHUNKS];
        std::vector<void*> m_blocks; // blocks addPools allocated, released with the allocator
    };

    static void init(bool reset);
    static void* alloc(size_t size);
    static void* alloc(size_t size, uint32_t align);
    static void* alloc(size_t size, uint32_t align, int x);
    static void* alloc(size_t size, uint32_t align, int x, tagDMHeapId heap);
    // Every non-null block from alloc is handed back to the C library.
    static void free(void* p);
    static void free(void* p, tagDMHeapId heap);
    // Always 0.
    static uint32_t size(void* p);
    static uint32_t size(void* p, tagDMHeapId heap);
    static bool isOnHeap(const void* p, tagDMHeapId heap);
    static int findHeapFor(const void* p);
    static int addHeap(const HeapInfo& info);
    static const tagDMHeapId* getHeapIds();
    static uint32_t getHeapCount();
    static void* getHeapPools(tagDMHeapId heap);
    static uintptr_t getHeapLowAddr(tagDMHeapId heap);
    static void oom(size_t, tagDMHeapId, tagDMHeapId) {}
    static void printMemStats(bool) {}
};

} // namespace dslib
