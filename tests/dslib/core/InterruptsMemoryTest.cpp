/*
 * Pins down the vertical-blank handler table and the heap and pool allocators by calling them
 * directly and reading back what they report. The two handlers push the integer carried in their
 * data pointer into g_calls, so one vblankHandler call leaves the slot order behind as a list of
 * numbers. The handler table and the heaps are reached through static calls, so the tests for them
 * begin with an init call, while the pool tests build their own local objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dslib/core/Interrupts.h"
#include "dslib/core/Memory.h"

namespace interrupts_memory_test {

using namespace dslib;

namespace {
std::vector<int> g_calls;
bool keep(void* data)
{
    g_calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return true;
}
bool once(void* data)
{
    g_calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return false;
}
// tag(0) is a null pointer, so the 0 at the head of the expected call list also shows that null
// data does not stop a handler from running.
void* tag(int i)
{
    return reinterpret_cast<void*>(intptr_t(i));
}
} // namespace

TEST(Interrupts, TwelveSlotsLowestFreeFirst)
{
    Interrupts::init();
    g_calls.clear();
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(Interrupts::addVBlankHandler(keep, tag(i)));
    // This form takes the data first and the function second. It fills slot 11, the last one, with
    // the only handler that answers false.
    ASSERT_TRUE(Interrupts::addVBlankHandler(IntrCallback{tag(11), once}));
    EXPECT_FALSE(Interrupts::addVBlankHandler(keep, tag(12))); // the 13th is refused

    Interrupts::vblankHandler();
    EXPECT_EQ(g_calls, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Interrupts::vblankSlots()[11].function, nullptr);
    EXPECT_EQ(Interrupts::vblankSlots()[11].data, tag(11)); // the data stays

    // The slot freed by the answer false is taken by the next add.
    EXPECT_TRUE(Interrupts::addVBlankHandler(keep, tag(20)));
    EXPECT_EQ(Interrupts::vblankSlots()[11].data, tag(20));

    EXPECT_TRUE(Interrupts::removeVBlankHandler(keep, tag(3)));
    EXPECT_FALSE(Interrupts::removeVBlankHandler(keep, tag(3)));
    // The lowest free slot is 3, so keep with tag 20 now sits in slots 3 and 11. The single remove
    // below empties both, since it clears each matching pair and not just the first.
    EXPECT_TRUE(Interrupts::addVBlankHandler(keep, tag(20))); // the same pair twice
    EXPECT_TRUE(Interrupts::removeVBlankHandler(keep, tag(20)));
    EXPECT_EQ(Interrupts::vblankSlots()[3].function, nullptr);
    EXPECT_EQ(Interrupts::vblankSlots()[11].function, nullptr);

    Interrupts::removeAllVBlankHandlers();
    g_calls.clear();
    Interrupts::vblankHandler();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Interrupts::popHBlankHandler(), 0);
}

TEST(Memory, AllocationAlignmentAndRelease)
{
    Memory::init(true);
    EXPECT_EQ(Memory::getHeapCount(), 1u);
    EXPECT_EQ(Memory::getHeapIds()[0], 0);
    const struct {
        size_t size;
        uint32_t align;
    } cases[] = {{0, 0}, {10, 4}, {10, 8}, {100, 32}, {1, 64}, {3000, 4096}};
    for (const auto& c : cases) {
        void* p = Memory::alloc(c.size, c.align);
        ASSERT_NE(p, nullptr) << c.size;
        // Requests for an alignment below 5 are served without a promise that is checked here;
        // from 8 upwards the address must be a multiple of it.
        if (c.align >= 5) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u) << c.align;
        }
        static_cast<unsigned char*>(p)[c.size ? c.size - 1 : 0] = 1; // usable up to its size (1 for 0)
        EXPECT_TRUE(Memory::isOnHeap(p, 0));
        EXPECT_EQ(Memory::findHeapFor(p), 0);
        // Every block is freed whatever its address; LeakSanitizer checks it.
        Memory::free(p);
    }
    // Null counts as lying on heap 0 but not on heap 1.
    EXPECT_TRUE(Memory::isOnHeap(nullptr, 0));
    EXPECT_FALSE(Memory::isOnHeap(nullptr, 1));
    Memory::free(nullptr);

    void* shared = dslibAllocShared(0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shared) % 32, 0u);
    dslibFreeShared(shared);
    dslibFreeShared(nullptr);

    void* p = Memory::alloc(16);
    // The size query answers 0 even for a live block and says so on stdout, which is captured so
    // that the message can be matched.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Memory::size(p), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("dslibMSizeOnHeap returning 0 for"), std::string::npos);
    Memory::free(p, 0);
}

TEST(Memory, PoolAllocator)
{
    Memory::FixedPoolAllocator pools;
    const Memory::FixedPoolAllocator::PoolSpec specs[] = {{8, 3}, {4, 2}, {200, 1}};
    EXPECT_EQ(pools.addPools(specs, 3, nullptr), 2); // 200 bytes is above the largest pool
    EXPECT_EQ(pools.addPools(specs, 0, nullptr), 0);

    // Sizes 129 and 12 exceed the 8-byte elements, and 64 is too strict an alignment for them.
    // Size 5 fits an 8-byte element.
    const struct {
        uint32_t size, align;
        bool served;
    } cases[] = {{5, 4, true}, {129, 1, false}, {8, 64, false}, {3, 1, true}, {12, 1, false}};
    for (const auto& c : cases) {
        void* p = pools.allocate(c.size, c.align, true);
        EXPECT_EQ(p != nullptr, c.served) << c.size << "/" << c.align;
        if (p) {
            EXPECT_TRUE(pools.deallocate(p));
        }
    }
    // With false as the last argument nothing is handed out, although the loop has given its
    // elements back.
    EXPECT_EQ(pools.allocate(4, 4, false), nullptr);

    // The 8-byte chunk hands out its three elements, then runs dry; a freed
    // element comes back first.
    void* a = pools.allocate(8, 4, true);
    void* b = pools.allocate(8, 4, true);
    void* c = pools.allocate(8, 4, true);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 8);
    EXPECT_EQ(pools.allocate(8, 4, true), nullptr);
    EXPECT_EQ(pools.size(b), 8u);
    EXPECT_EQ(pools.size(nullptr), 0u);
    EXPECT_TRUE(pools.deallocate(b));
    // Seven bytes need the 8-byte chunk, whose only free element is b.
    EXPECT_EQ(pools.allocate(7, 1, true), b);
    int outside = 0;
    EXPECT_FALSE(pools.deallocate(&outside));
    EXPECT_EQ(pools.size(&outside), 0u);
    EXPECT_TRUE(pools.chunk(1).check());
}

TEST(Memory, PoolChunkCheckFindsBrokenLists)
{
    Memory::PoolChunk chunk = {};
    EXPECT_TRUE(chunk.check()); // element size 0
    ASSERT_TRUE(chunk.reinit(4, 4, nullptr));
    EXPECT_TRUE(chunk.check());
    // A link that points outside the chunk.
    const uint32_t bad = 99;
    // Four bytes in lies the link stored inside the second free element. 99 is out of range for a
    // chunk of four 4-byte elements.
    std::memcpy(chunk.memory + 4, &bad, 4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(chunk.check());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PoolChunk: BAD FREE LIST @ 0x"), std::string::npos);
    // A loop back to the first element.
    const uint32_t loop = 1;
    // A link of 1 is within range, so a range test alone would accept it; the walk has to notice
    // that it never ends.
    std::memcpy(chunk.memory + 4, &loop, 4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(chunk.check());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PoolChunk: FREE LIST LOOP (pool for size 4)\n");
    EXPECT_FALSE(chunk.reinit(0, 4, nullptr)); // frees the owned block, sets up nothing
}

} // namespace interrupts_memory_test
