// Pairs of overlapping world objects in list and partition modes, and walks
// that survive callbacks removing or destroying objects.

#include "WorldFixture.h"

#include <functional>
#include <string>

namespace object_collision_test {

using namespace dslib;
using namespace worldtest;

namespace {

// Record of reported hits, shared by the tests and by the Named objects that write to it. An entry
// such as A>B means that collidedWith ran on A with B as the other object, and entries stand in
// call order. SetUp empties it, and tests that loop over modes clear it again for each round.
std::vector<std::string> g_log;

class Named : public GameObject {
public:
    Named(const char* name, double x, double y) : m_name(name)
    {
        setFlag(FLAG_OWNED, false);
        // Test positions differ by at most 5 pixels on either axis, so these 16-pixel boxes
        // overlap in every walk and a missing log entry comes from the walk's rules, not from
        // geometry.
        setBoundingBox(pxBox(0, 0, 16, 16));
        setPosition(px(x, y));
        // A moving object looks for collisions without being asked to do so at rest, so most tests
        // need not set the second switch of setCheckObjectCollision.
        setVelocity(px(1, 0));
    }
    void collidedWith(GameObject* other) override
    {
        // The entry is written before the handler runs, because a handler may delete either
        // object. The cast requires every object reported here to be a Named.
        g_log.push_back(m_name + ">" + static_cast<Named*>(other)->m_name);
        if (onHit) onHit(other);
    }
    std::string m_name;
    std::function<void(GameObject*)> onHit;
};

class ObjectCollisionTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_log.clear();
        sp().loadLevel(1024, 1024);
    }
    void partitionMode()
    {
        oc().m_usePartition = 1;
        oc().m_copyCells = 1;
    }
};

TEST_F(ObjectCollisionTest, BoxesOverlapInWholePixelsWithTouchingEdges)
{
    struct Case {
        const char* name;
        basic_sBox<int> other;
        bool overlaps;
    };
    // Edges count as part of a box. The right edge at 20 meets a box starting at 20, and also one
    // starting at 20.5, which falls in pixel 20; a box starting at 21 misses. The last case covers
    // the same rectangle at depth 5 to 6 and misses, so z counts too.
    const basic_sBox<int> box = pxBox(10, 10, 20, 20);
    const Case cases[] = {
        {"edges meet", pxBox(20, 10, 30, 20), true},
        {"a pixel apart", pxBox(21, 10, 30, 20), false},
        {"apart by a fraction within the same pixel", pxBox(20.5, 10, 30, 20), true},
        {"inside", pxBox(12, 12, 14, 14), true},
        {"below", pxBox(10, 21, 20, 30), false},
        {"other depth", basic_sBox<int>(px(10, 10, 5), px(20, 20, 6)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectCollision::overlaps(box, c.other), c.overlaps);
        EXPECT_EQ(ObjectCollision::overlaps(c.other, box), c.overlaps);
    }
}

TEST_F(ObjectCollisionTest, AnObjectAtRestLooksOnlyWhenAsked)
{
    Named a("A", 10, 10), b("B", 15, 15);
    a.setVelocity(VECTOR_ZERO);
    // The first switch makes the object a checker, the second lets it check while at rest, and the
    // third lets others find it although it does not check itself.
    a.setCheckObjectCollision(true, false, false);
    b.setCheckObjectCollision(false, false, true);
    oc().handleCollision(&a);
    EXPECT_TRUE(g_log.empty());
    a.setCheckObjectCollision(true, true, false);
    oc().handleCollision(&a);
    // One call on the checker tells both sides, the checker first, although B never looks for
    // itself.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A>B", "B>A"}));
}

// Handling A reports B and P to it, four entries with the replies. Handling B then adds only the
// pair with P in list mode, six in total, but meets A again in partition mode, which makes eight.
TEST_F(ObjectCollisionTest, ReportsPerFrameByMode)
{
    struct Case {
        const char* name;
        bool partition;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // The first to check marks itself; the second skips it.
        {"list mode: a pair of checkers once, the passive one by each",
         false,
         {"A>B", "B>A", "A>P", "P>A", "B>P", "P>B"}},
        {"partition mode: each side reports the pair", true, {"A>B", "B>A", "A>P", "P>A", "B>A", "A>B", "B>P", "P>B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        oc().m_usePartition = c.partition;
        oc().m_copyCells = c.partition;
        Named a("A", 10, 10), b("B", 12, 12), p("P", 14, 14), idle("I", 11, 11);
        a.setCheckObjectCollision(true, false, false);
        b.setCheckObjectCollision(true, false, false);
        p.setCheckObjectCollision(false, false, true);
        // The idle object is neither checking nor passive: never reported in
        // partition mode, and never registered in list mode.
        oc().handleCollision(&a);
        oc().handleCollision(&b);
        std::vector<std::string> sorted = g_log;
        // Partition walks visit a cell's objects by address: compare as sets of runs.
        std::vector<std::string> expected = c.log;
        // Sorting keeps repeated entries, so a pair reported once too often or too rarely still
        // fails the comparison.
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        // The list walk has a fixed order, so here the exact sequence is compared as well.
        if (!c.partition) {
            EXPECT_EQ(g_log, c.log);
            g_log.clear();
            oc().update(); // marks cleared: the next frame reports again
            oc().handleCollision(&a);
            EXPECT_EQ(g_log.front(), "A>B");
        }
        // Runs while the four objects still exist, so no entry of this case is left for the next
        // one.
        oc().clearEntries();
    }
}

// A's handler runs during A>B and removes C while the walk still has it ahead. No A>C follows, B
// still gets its reply, and the entry is gone from the list once the walk has ended, which leaves
// two.
TEST_F(ObjectCollisionTest, RemovingAnObjectInsideAListWalkOnlyMarksIt)
{
    Named a("A", 10, 10), b("B", 12, 12), c("C", 14, 14);
    for (Named* o : {&a, &b, &c})
        o->setCheckObjectCollision(true, false, false);
    a.onHit = [&](GameObject* other) {
        if (other == &b) oc().remove(&c);
    };
    oc().handleCollision(&a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A>B", "B>A"}));
    EXPECT_EQ(oc().getEntries().size(), 2u);
}

// With B met first, A>B deletes B, so B>A must not follow. A>C then deletes A itself, so C>A must
// not follow either, and the log ends with two entries.
TEST_F(ObjectCollisionTest, DestroyingObjectsInsideAWalkNeverReachesThem)
{
    for (bool partition : {false, true}) {
        SCOPED_TRACE(partition ? "partition" : "list");
        g_log.clear();
        oc().m_usePartition = partition;
        oc().m_copyCells = partition;
        auto* a = new Named("A", 10, 10);
        auto* b = new Named("B", 12, 12);
        Named c("C", 14, 14);
        for (Named* o : {a, b, &c})
            o->setCheckObjectCollision(true, false, false);
        // The checker destroys the first one it meets, then itself.
        a->onHit = [&](GameObject* other) {
            // Nothing captured is touched after a destroys itself.
            Named* doomed = other == b ? b : a;
            (other == b ? b : a) = nullptr;
            // The test's pointer is already null here. That must come first, since deleting A also
            // destroys the handler that holds the captured references.
            delete doomed;
        };
        oc().handleCollision(a);
        EXPECT_EQ(a, nullptr);
        // An assert, because the next line indexes the log.
        ASSERT_EQ(g_log.size(), 2u); // one hit each, no second call on either
        EXPECT_EQ(g_log[0].substr(0, 2), "A>");
        // Null if the handler destroyed B, and deleting null does nothing.
        delete b;
        oc().clearEntries();
    }
}

} // namespace

} // namespace object_collision_test
