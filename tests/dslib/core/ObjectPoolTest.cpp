#include "dslib/core/ObjectPool.h"
#include "dslib/core/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace object_pool_test {

using dslib::Object;
using dslib::ObjectPool;

namespace {

struct Counted : Object {
    explicit Counted(int priority = 0, int* alive = nullptr) : aliveCount(alive)
    {
        setPriority(priority);
        if (aliveCount) ++*aliveCount;
    }
    ~Counted() override
    {
        if (aliveCount) --*aliveCount;
    }
    int* aliveCount;
};

// Larger than any block the cache keeps.
struct Huge : Counted {
    using Counted::Counted;
    std::uint8_t payload[ObjectPool::maxPooledBlock] = {};
};

// Aligned beyond what the heap gives every block.
struct alignas(64) Aligned : Counted {
    using Counted::Counted;
};

// Negative priorities ascending, then non-negative ones descending, every
// child pointing back at its parent, and exactly the expected children.
::testing::AssertionResult holdsInOrder(const Object& parent, std::multiset<const Object*> expected)
{
    int last = INT32_MIN;
    bool inNegatives = true;
    for (const Object* child : parent.getChildren()) {
        if (child->getParent() != &parent) return ::testing::AssertionFailure() << "a child names another parent";
        const int p = child->getPriority();
        if (inNegatives && p >= 0) {
            inNegatives = false;
            last = INT32_MAX;
        }
        if (inNegatives ? p < last : (p < 0 || p > last))
            return ::testing::AssertionFailure() << "priority " << p << " out of order after " << last;
        last = p;
        const auto found = expected.find(child);
        if (found == expected.end()) return ::testing::AssertionFailure() << "an unexpected child";
        expected.erase(found);
    }
    if (!expected.empty()) return ::testing::AssertionFailure() << expected.size() << " children missing";
    return ::testing::AssertionSuccess();
}

} // namespace

// Child-list nodes dropped by one list are taken by the next child to join
// any list: whatever the order of joins, removals, re-sorts and whole trees
// destroyed, every list keeps exactly its children in priority order.
TEST(ObjectPool, ChildListsKeepTheirChildrenWhileNodesMoveBetweenThem)
{
    int alive = 0;
    constexpr int kParents = 4;
    std::vector<std::unique_ptr<Counted>> parents;
    std::vector<std::multiset<const Object*>> expected(kParents);
    for (int i = 0; i < kParents; ++i)
        parents.push_back(std::make_unique<Counted>(0, &alive));
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t which = next(kParents);
        Counted& parent = *parents[which];
        std::multiset<const Object*>& children = expected[which];
        switch (next(5)) {
        case 0:
        case 1: { // a new owned child, now and then with a subtree of its own
            auto* child = new Counted(static_cast<int>(next(9)) - 4, &alive);
            child->setFlag(Object::FLAG_OWNED, true);
            for (std::uint32_t n = next(3); n > 0; --n) {
                auto* grandchild = new Counted(static_cast<int>(next(3)), &alive);
                grandchild->setFlag(Object::FLAG_OWNED, true);
                child->add(grandchild);
            }
            parent.add(child);
            children.insert(child);
            break;
        }
        case 2: // an owned child removed (and so deleted with its subtree)
            if (!children.empty()) {
                Object* child = parent.getChildren().back();
                children.erase(children.find(child));
                parent.remove(child);
            }
            break;
        case 3: // a child re-sorted among its siblings
            if (!children.empty()) parent.getChildren().front()->setPriority(static_cast<int>(next(9)) - 4);
            break;
        case 4: // a whole parent destroyed now and then
            if (next(8) == 0) {
                parents[which] = std::make_unique<Counted>(0, &alive);
                children.clear();
            }
            break;
        }
        for (int i = 0; i < kParents; ++i)
            ASSERT_TRUE(holdsInOrder(*parents[i], expected[i])) << "parent " << i << " after step " << step;
    }
    parents.clear();
    EXPECT_EQ(alive, 0);
}

TEST(ObjectPool, ObjectsAlignedBeyondTheHeapKeepTheirAlignment)
{
    int alive = 0;
    std::vector<std::unique_ptr<Aligned>> made;
    for (int i = 0; i < 8; ++i) {
        made.push_back(std::make_unique<Aligned>(0, &alive));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made.back().get()) % 64, 0u);
    }
    made.clear();
    EXPECT_EQ(alive, 0);
}

TEST(ObjectPool, KeepsABoundedNumberOfSpareNodes)
{
    int alive = 0;
    {
        Counted parent(0, &alive);
        for (std::size_t i = 0; i < 3 * ObjectPool::maxSpareNodes; ++i) {
            auto* child = new Counted(0, &alive);
            child->setFlag(Object::FLAG_OWNED, true);
            parent.add(child);
        }
    }
    EXPECT_EQ(alive, 0);
    ASSERT_NE(ObjectPool::spareNodes(), nullptr);
    EXPECT_EQ(ObjectPool::spareNodes()->size(), ObjectPool::maxSpareNodes);
}

// Objects of every size, made on one thread and destroyed on another, and
// threads that end holding cached blocks and nodes (the leak check of the
// sanitizer build sees what they keep).
TEST(ObjectPool, ObjectsMayLeaveOnAnotherThread)
{
    int alive = 0;
    std::vector<Object*> made;
    std::thread maker([&] {
        for (int tree = 0; tree < 8; ++tree) {
            Object* parent = tree % 2 ? static_cast<Object*>(new Huge(0, &alive)) : new Counted(0, &alive);
            for (int i = 0; i < 16; ++i) {
                Object* child = i % 3 ? static_cast<Object*>(new Counted(i, &alive)) : new Huge(i, &alive);
                child->setFlag(Object::FLAG_OWNED, true);
                parent->add(child);
            }
            made.push_back(parent);
        }
        // Some freed here too, so that this thread ends holding blocks.
        delete made.back();
        made.pop_back();
    });
    maker.join();
    EXPECT_EQ(alive, 7 * 17);
    std::thread breaker([&] {
        for (Object* parent : made)
            delete parent;
    });
    breaker.join();
    EXPECT_EQ(alive, 0);

    // This thread's objects are unaffected by the others' caches.
    Counted parent(0, &alive);
    for (int i = 0; i < 4; ++i) {
        auto* child = new Counted(i, &alive);
        child->setFlag(Object::FLAG_OWNED, true);
        parent.add(child);
    }
    EXPECT_TRUE(holdsInOrder(parent, {parent.getChildren().begin(), parent.getChildren().end()}));
    EXPECT_EQ(parent.getChildren().front()->getPriority(), 3);
}

} // namespace object_pool_test
