// The pyramid of cells: sizes, filing, activation around a region, the
// collision walk, and keys that outlive their pyramid.

#include "WorldFixture.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace space_partition_test {

using namespace dslib;
using namespace worldtest;

namespace {

using Key = SpacePartition::PositionKey;

// Counts how often the partition switches it.
class Probe : public Object {
public:
    // Sets the flag directly instead of calling setActive, so the starting state is not counted as
    // a switch.
    explicit Probe(bool active = false) { setFlag(FLAG_ACTIVE, active); }
    void setActive(bool active) override
    {
        // Counts calls, including those that repeat the current state, so a test can tell a cell
        // left alone from one switched to the same value.
        ++switches;
        Object::setActive(active);
    }
    int switches = 0;
};

// The tests share the pyramid behind sp(). A key reads column, row, level and a last value that is
// 1 for a filed object. Level 0 is the finest, with 128-pixel cells, and cells double in size with
// each level. Callers keep the key moveObject returns and pass it to the next move; an empty Key()
// stands for an object not yet filed.
class SpacePartitionTest : public WorldTest {};

TEST_F(SpacePartitionTest, CellSizesRoundDownToPowersOfTwo)
{
    // 100 lies between 64 and 128 and 200 between 128 and 256, so each drops to the lower power. A
    // width of 0 has no such power and becomes 1.
    SpacePartition p(100, 200);
    EXPECT_EQ(p.getCellWidth(), 64u);
    EXPECT_EQ(p.getCellHeight(), 128u);
    EXPECT_EQ(SpacePartition(0, -5).getCellWidth(), 1u);
}

TEST_F(SpacePartitionTest, PyramidLevelsHalveDownToOneCell)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::pair<int, int>> levels;
    };
    // Counts round up, at level 0 and at each halving: 300 pixels need 3 columns, then 2, then 1.
    // 65535 pixels would need 512 columns but stop at 255, which fits the 8-bit column of a key. A
    // level without width has no cells at all.
    const Case cases[] = {
        {"300 x 200", 300, 200, {{3, 2}, {2, 1}, {1, 1}}},
        {"2048 x 480", 2048, 480, {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {"one cell", 128, 128, {{1, 1}}},
        {"no width", 0, 480, {}},
        {"wider than 255 cells",
         65535,
         128,
         {{255, 1}, {128, 1}, {64, 1}, {32, 1}, {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sp().loadLevel(c.width, c.height);
        std::vector<std::pair<int, int>> levels;
        for (std::size_t i = 0; i < sp().getLevelCount(); ++i)
            levels.emplace_back(sp().getLevel(i).m_columns, sp().getLevel(i).m_rows);
        EXPECT_EQ(levels, c.levels);
    }
}

TEST_F(SpacePartitionTest, AnObjectIsFiledAtTheFinestLevelThatHoldsItsBox)
{
    sp().loadLevel(1024, 512);
    struct Case {
        const char* name;
        basic_sBox<int> box;
        Key key;
    };
    // A box climbs until both its corners fall in one cell. From 200 to 300 it touches columns 1
    // and 2, which become 0 and 1 on level 1 and meet in column 0 on level 2. An edge at 128
    // already belongs to column 1, while one at 127 still belongs to column 0. Positions outside
    // the level are clamped to the border cells, here column 0 and row 3.
    const Case cases[] = {
        {"inside one cell", pxBox(10, 10, 30, 30), {0, 0, 0, 1}},
        {"across columns 0 and 1", pxBox(120, 10, 140, 30), {0, 0, 1, 1}},
        {"across columns 1 and 2", pxBox(200, 10, 300, 30), {0, 0, 2, 1}},
        {"right edge exactly on a border", pxBox(100, 10, 128, 30), {0, 0, 1, 1}},
        {"right edge just before a border",
         basic_sBox<int>(px(100, 10), basic_sVector<int>::fromRaw(128 * PX - 4096, 30 * PX)),
         {0, 0, 0, 1}},
        {"lower right", pxBox(900, 400, 910, 410), {7, 3, 0, 1}},
        {"far outside", pxBox(-50000, 90000, -49990, 90010), {0, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe o;
        EXPECT_EQ(sp().registerObject(&o, c.box), c.key);
        sp().unregisterObject(&o);
    }
}

// Filing is itself a switch: an inactive object put into an active cell is turned on, and an
// active one put into a cell outside the region, here column 2 and row 2, is turned off, without
// any move of the region.
TEST_F(SpacePartitionTest, FilingMatchesTheObjectToItsCell)
{
    sp().loadLevel(512, 512);
    sp().activate(pxBox(0, 0, 10, 10));
    Probe parked(false), running(true);
    sp().moveObject(&parked, Key(), pxBox(10, 10, 20, 20), false);
    EXPECT_TRUE(parked.isActive());
    sp().moveObject(&running, Key(), pxBox(300, 300, 310, 310), false);
    EXPECT_FALSE(running.isActive());
    // With the visibility switch the visible flag follows too.
    Probe shown(true);
    sp().moveObject(&shown, Key(), pxBox(300, 300, 310, 310), true);
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(SpacePartitionTest, MovingTheActiveRegionSwitchesOnlyTheCellsThatChange)
{
    sp().loadLevel(1024, 256); // 8 x 2, 4 x 1, 2 x 1, 1 x 1
    Probe left, middle, right, wide;
    sp().moveObject(&left, Key(), pxBox(10, 10, 20, 20), false);     // cell 0
    sp().moveObject(&middle, Key(), pxBox(140, 10, 150, 20), false); // cell 1
    sp().moveObject(&right, Key(), pxBox(270, 10, 280, 20), false);  // cell 2
    sp().moveObject(&wide, Key(), pxBox(10, 10, 200, 20), false);    // level 1, cell 0

    sp().moveActivation(pxBox(0, 0, 250, 100)); // cells 0-1
    EXPECT_TRUE(left.isActive());
    EXPECT_TRUE(middle.isActive());
    EXPECT_FALSE(right.isActive());
    EXPECT_TRUE(wide.isActive());
    // The sum of all calls so far. Comparing it after the next move shows that setActive was not
    // called at all, which checking the flags alone would not.
    const int before = left.switches + middle.switches + right.switches + wide.switches;
    sp().moveActivation(pxBox(5, 5, 250, 100)); // the same cells
    EXPECT_EQ(left.switches + middle.switches + right.switches + wide.switches, before);

    sp().moveActivation(pxBox(130, 0, 380, 100)); // one cell right: cells 1-2
    EXPECT_FALSE(left.isActive());
    EXPECT_TRUE(middle.isActive());
    EXPECT_TRUE(right.isActive());
    // Level 1 now covers cells 0-1 there: 130 >> 1 and 380 >> 1 cells... (0..1)
    EXPECT_TRUE(wide.isActive());
    // Columns 4 and 5 halve to 2, so the wide object, filed in column 0 of level 1, is left behind
    // as well.
    sp().moveActivation(pxBox(600, 0, 700, 100)); // cells 4-5: level 1 cell 2 only
    EXPECT_FALSE(middle.isActive());
    EXPECT_FALSE(right.isActive());
    EXPECT_FALSE(wide.isActive());
    // The box is kept as given, not widened to the borders of the cells it covers.
    EXPECT_EQ(sp().getActivationBox(), pxBox(600, 0, 700, 100));
}

// A region within the first cell has a cell range of nothing but zeros. It must not pass for
// unchanged just after loading, or objects at the origin would stay off until the region moved
// elsewhere.
TEST_F(SpacePartitionTest, TheFirstActivationOfTheOriginCellSwitchesItOn)
{
    sp().loadLevel(512, 512);
    Probe o;
    sp().moveObject(&o, Key(), pxBox(10, 10, 20, 20), false);
    sp().moveActivation(pxBox(0, 0, 100, 100));
    EXPECT_TRUE(o.isActive());
}

TEST_F(SpacePartitionTest, AKeyForTheTargetCellLeavesTheSetsAlone)
{
    sp().loadLevel(512, 512);
    Probe o;
    const Key key = sp().moveObject(&o, Key(), pxBox(10, 10, 20, 20), false);
    const int switches = o.switches;
    // Both boxes lie in column 0 and row 0, so the key is unchanged and the object receives no
    // setActive call.
    EXPECT_EQ(sp().moveObject(&o, key, pxBox(12, 12, 22, 22), false), key);
    EXPECT_EQ(o.switches, switches);
    const Key moved = sp().moveObject(&o, key, pxBox(300, 12, 310, 22), false);
    EXPECT_EQ(moved, (Key{2, 0, 0, 1}));
    // The old key still leads to its cell, which is now empty: a move has to take the object out
    // of the old set as well as put it into the new one.
    EXPECT_TRUE(sp().getCell(key)->empty());
    EXPECT_EQ(sp().getCell(moved)->count(&o), 1u);
}

TEST_F(SpacePartitionTest, AKeyFromAnEarlierPyramidNeverLeavesTheObjectUnfiled)
{
    sp().loadLevel(512, 512);
    Probe o;
    const Key key = sp().moveObject(&o, Key(), pxBox(300, 300, 310, 310), false);
    // Unloading empties the pyramid, but the caller's key stays as it was and again names an
    // existing cell after the reload.
    sp().unloadLevel();
    sp().loadLevel(512, 512);
    // The old key names an empty cell; so does the target cell.
    const Key next = sp().moveObject(&o, key, pxBox(10, 10, 20, 20), false);
    EXPECT_EQ(sp().getCell(next)->count(&o), 1u);
    // And a key naming the target cell where the object is missing files it too.
    sp().unloadLevel();
    sp().loadLevel(512, 512);
    // The key equals the target cell here, so comparing keys alone would take the object for
    // filed. Its presence in the cell has to be checked too.
    EXPECT_EQ(sp().getCell(sp().moveObject(&o, next, pxBox(10, 10, 20, 20), false))->count(&o), 1u);
}

TEST_F(SpacePartitionTest, TheCollisionWalkFreezesTheCellsAndSkipsObjectsDestroyedOnTheWay)
{
    sp().loadLevel(512, 512);
    Probe a, c;
    auto* b = new Probe();
    sp().moveObject(&a, Key(), pxBox(10, 10, 20, 20), false);
    sp().moveObject(b, Key(), pxBox(30, 10, 40, 20), false);
    sp().moveObject(&c, Key(), pxBox(50, 10, 60, 20), false);
    // A second filing with an empty key lands in the same cell, and the object is still held there
    // once, as the last line checks.
    const Key aKey = sp().moveObject(&a, Key(), pxBox(10, 10, 20, 20), false);
    Object* gone = nullptr;
    bool bVisited = false;
    int visits = 0;
    sp().applySafe(pxBox(0, 0, 100, 100), [&](std::vector<Object*>& slots, std::size_t i) {
        // gone is null until B is destroyed, so this also rejects null slots at first. A failed
        // assert leaves only the lambda; the walk goes on.
        ASSERT_NE(slots[i], gone);
        ++visits;
        bVisited = bVisited || slots[i] == b;
        EXPECT_TRUE(sp().isFrozen());
        // While frozen a move changes nothing and answers its key.
        EXPECT_EQ(sp().moveObject(slots[i], aKey, pxBox(400, 400, 410, 410), false), aKey);
        if (!gone && slots[i] != b) {
            gone = b; // the address stays a marker once the object is gone
            // Taking an object out works while the cells are frozen, unlike a move, and the walk
            // must then pass over its slot.
            sp().unregisterObject(b);
            delete b;
        }
    });
    EXPECT_FALSE(sp().isFrozen());
    // A or C, whichever is met first, destroys B. If B came before it there are three visits,
    // otherwise two.
    EXPECT_EQ(visits, bVisited ? 3 : 2);
    EXPECT_EQ(sp().getCell(aKey)->count(&a), 1u);
}

// Every object the walk hands over whose box overlaps the walked one, in the
// order met: the cells of each level, finest first, row by row, each cell in
// address order.
std::vector<Object*> overlapsMet(SpacePartition& p, const basic_sBox<int>& box,
                                 const std::map<Object*, basic_sBox<int>>& boxes, int* visits = nullptr)
{
    std::vector<Object*> met;
    p.applySafe(box, [&](std::vector<Object*>& slots, std::size_t i) {
        // Counts every object handed over, before the overlap test, so a caller can measure how
        // much the walk reads and not just what it finds.
        if (visits) ++*visits;
        // at() throws for an object missing from the map, so a stray pointer from the walk cannot
        // pass unnoticed.
        if (ObjectCollision::overlaps(box, boxes.at(slots[i]))) met.push_back(slots[i]);
    });
    return met;
}

// The same by reading every object of every cell the box reaches.
std::vector<Object*> overlapsFiled(SpacePartition& p, const basic_sBox<int>& box,
                                   const std::map<Object*, basic_sBox<int>>& boxes)
{
    std::vector<Object*> filed;
    SpacePartition::Region r = p.cellRange(box);
    // The range is found once for the finest level and halved on the way up: columns 1 to 2 become
    // 0 to 1 and then 0. Levels, rows and columns run in the same order as in the walk, because
    // the results are compared as sequences.
    for (std::size_t level = 0; level < p.getLevelCount(); ++level, r = r.halved())
        for (std::int32_t y = r.y1; y <= r.y2; ++y)
            for (std::int32_t x = r.x1; x <= r.x2; ++x)
                if (const SpacePartition::Cell* cell =
                        p.getCell(Key{std::uint8_t(x), std::uint8_t(y), std::uint8_t(level), 1}))
                    for (const auto& [object, range] : *cell)
                        if (ObjectCollision::overlaps(box, boxes.at(object))) filed.push_back(object);
    return filed;
}

TEST_F(SpacePartitionTest, TheCollisionWalkMeetsEveryOverlappingObjectInCellOrder)
{
    sp().loadLevel(1000, 600); // levels of 8 x 5, 4 x 3, 2 x 2 and 1 x 1 cells
    // A fixed seed repeats the same number stream on each run, so a failing round and query can be
    // reproduced.
    std::mt19937 random(20);
    auto coordinate = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo * PX, hi * PX)(random); };
    // About a quarter of the sides may reach 400 pixels, so the coarse levels get objects as well
    // as the fine ones.
    auto size = [&]() { return random() % 4 == 0 ? coordinate(0, 400) : coordinate(0, 40); };
    auto anyBox = [&]() {
        // Reaches 100 pixels beyond the level on each side, so clamping to the border cells is
        // exercised too.
        const int x = coordinate(-100, 1100), y = coordinate(-100, 700);
        basic_sBox<int> b(basic_sVector<int>::fromRaw(x, y, 0), basic_sVector<int>::fromRaw(x + size(), y + size(), 0));
        // About one box in fifty has its corners swapped; both ways of searching must agree on
        // those as well.
        if (random() % 50 == 0) std::swap(b.min, b.max);
        return b;
    };
    std::vector<std::unique_ptr<Object>> objects(300);
    std::map<Object*, basic_sBox<int>> boxes;
    std::map<Object*, Key> keys;
    for (auto& o : objects)
        o = std::make_unique<Object>();
    for (int round = 0; round < 4; ++round) {
        for (auto& o : objects) {
            const basic_sBox<int> next = anyBox();
            const unsigned how = random() % 20;
            if (how == 0) {
                // Leaves the object out of all cells for this round. Its box is still updated
                // below, which does no harm since neither search can come across it, and the empty
                // key files it afresh next time.
                sp().unregisterObject(o.get());
                keys[o.get()] = Key();
            } else if (how == 1 && boxes.count(o.get())) {
                // The variant that finds the old cell from the old box instead of a key. It needs
                // an earlier box, so it is not taken in the first round.
                keys[o.get()] = sp().moveObject(o.get(), boxes[o.get()], next);
            } else {
                keys[o.get()] = sp().moveObject(o.get(), keys[o.get()], next, false);
            }
            boxes[o.get()] = next;
        }
        for (int query = 0; query < 60; ++query) {
            const basic_sBox<int> box = anyBox();
            SCOPED_TRACE("round " + std::to_string(round) + ", query " + std::to_string(query));
            // Comparing whole vectors checks the order and the absence of duplicates, not just
            // which objects were found.
            EXPECT_EQ(overlapsMet(sp(), box, boxes), overlapsFiled(sp(), box, boxes));
        }
    }
}

TEST_F(SpacePartitionTest, AWalkReadsOnlyTheNearbyObjectsOfACoarseCell)
{
    struct Case {
        const char* name;
        bool alongY; // objects lie across the middle column border, spread down it
    };
    const Case cases[] = {{"across the middle column border", true}, {"across the middle row border", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sp().loadLevel(4096, 4096); // 32 x 32 cells: the border at 2048 lies in the 1 x 1 level
        std::vector<std::unique_ptr<Object>> objects(200);
        std::map<Object*, basic_sBox<int>> boxes;
        for (int i = 0; i < 200; ++i) {
            objects[i] = std::make_unique<Object>();
            const double along = 20.0 * i, across = 2040;
            const basic_sBox<int> box = c.alongY ? pxBox(across, along, across + 16, along + 16)
                                                 : pxBox(along, across, along + 16, across + 16);
            // Makes sure of the setup: 2040 to 2056 straddles 2048, so columns 15 and 16 halve to
            // 7 and 8, 3 and 4, 1 and 2, 0 and 1, and meet only on level 5. All 200 objects thus
            // share the single top cell.
            ASSERT_EQ(sp().moveObject(objects[i].get(), Key(), box, false).level, 5);
            boxes[objects[i].get()] = box;
        }
        const basic_sBox<int> near = c.alongY ? pxBox(2044, 1005, 2052, 1012) : pxBox(1005, 2044, 1012, 2052);
        int visits = 0;
        const std::vector<Object*> met = overlapsMet(sp(), near, boxes, &visits);
        // Object 50 covers 1000 to 1016. Its neighbours end at 996 and begin at 1020, so they miss
        // the query from 1005 to 1012.
        EXPECT_EQ(met, (std::vector<Object*>{objects[50].get()}));
        // Only the objects of the cells around 1005 are read, not all 200.
        EXPECT_LE(visits, 16);
    }
}

TEST_F(SpacePartitionTest, AnObjectMovedDuringAWalkIsFoundAtItsNewPlaceLater)
{
    sp().loadLevel(4096, 4096);
    // The checker is never filed; its box merely starts the walk, so the mover is the one object
    // to be met.
    Object mover, checker;
    std::map<Object*, basic_sBox<int>> boxes{{&mover, pxBox(2040, 100, 2056, 116)},
                                             {&checker, pxBox(2040, 100, 2056, 116)}};
    const Key key = sp().moveObject(&mover, Key(), boxes[&mover], false);
    ASSERT_EQ(key.level, 5);
    sp().applySafe(boxes[&checker], [&](std::vector<Object*>& slots, std::size_t i) {
        ASSERT_EQ(slots[i], &mover);
        // Far down the same border: frozen, so the object keeps its cell.
        boxes[&mover] = pxBox(2040, 3000, 2056, 3016);
        // The new box straddles the same border, so the key would be the same even without the
        // freeze. What must change is where in the cell the walk expects the object, or the search
        // near 3010 below would pass it by.
        EXPECT_EQ(sp().moveObject(&mover, key, boxes[&mover], false), key);
    });
    EXPECT_EQ(sp().getCell(key)->count(&mover), 1u);
    EXPECT_EQ(overlapsMet(sp(), pxBox(2050, 3010, 2060, 3020), boxes), (std::vector<Object*>{&mover}));
    EXPECT_TRUE(overlapsMet(sp(), pxBox(2040, 100, 2056, 116), boxes).empty());
}

} // namespace

} // namespace space_partition_test
