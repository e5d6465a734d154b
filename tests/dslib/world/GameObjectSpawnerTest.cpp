// The level object spawner walks every spawn group and owns what it is given.

#include "WorldFixture.h"

#include "dslib/world/GameObjectSpawner.h"

namespace game_object_spawner_test {

using namespace dslib;
using namespace worldtest;

namespace {

class Spawner : public GameObjectSpawner {
public:
    // A 7 reports the size in bytes its y field holds; every other type one
    // record. Type 9 is bookkeeping only and makes no object.
    std::size_t spawnObject(const SpawnObject* record) override
    {
        types.push_back(record->type);
        if (record->type != 9) addGameObject(new GameObject());
        return record->type == 7 ? static_cast<std::size_t>(record->y) : sizeof(SpawnObject);
    }
    std::vector<unsigned> types;
};

class SpawnerTest : public WorldTest {};

TEST_F(SpawnerTest, EveryGroupIsWalkedRecordByRecord)
{
    constexpr int twoSlots = 2 * int(sizeof(SpawnObject));
    // Three records in four slots: the 7 spans two.
    const SpawnObject first[] = {
        {1, 0, 0, nullptr}, {7, 0, twoSlots, nullptr}, {99, 0, 0, nullptr}, {9, 0, 0, nullptr}};
    const SpawnObject second[] = {{2, 0, 0, nullptr}};
    const SpawnGroup groups[] = {{4, first}, {0, nullptr}, {1, second}};
    LevelData level;
    level.spawnGroupCount = 3;
    level.spawnGroups = groups;
    Spawner spawner;
    spawner.loadLevel(&level);
    EXPECT_EQ(spawner.types, (std::vector<unsigned>{1, 7, 9, 2}));
    EXPECT_EQ(spawner.getObjects().size(), 3u);
    LevelData empty;
    spawner.loadLevel(&empty); // only clears
    EXPECT_TRUE(spawner.getObjects().empty());
    spawner.clearLevel();
    EXPECT_TRUE(spawner.getObjects().empty());
}

TEST_F(SpawnerTest, TheWalkGoesOnAfterWhatEachRecordUsedAndNeverLeavesItsGroup)
{
    // A group of `slots` slots: a 0, then a 7 that reports `size` bytes,
    // then what the 7 did not use (a stray 99 in each slot it covers, then
    // a 1). The group's slots are all there is: a read past them is a read
    // past the vector.
    constexpr int slot = int(sizeof(SpawnObject));
    struct Case {
        const char* what;
        int size;
        unsigned covered; // slots the 7 takes
        unsigned slots;   // in the group
        std::vector<unsigned> types;
        bool logged;
    };
    const Case cases[] = {
        {"twice the record size", 2 * slot, 2, 4, {0, 7, 1}, false},
        {"one record", slot, 1, 3, {0, 7, 1}, false},
        {"part of a second record: all of it", slot + 8, 2, 4, {0, 7, 1}, false},
        {"the 16 bytes of a file record: the whole slot", 16, 1, 3, {0, 7, 1}, false},
        {"nothing consumed: moves on by one", 0, 1, 3, {0, 7, 1}, false},
        {"three records", 3 * slot, 3, 5, {0, 7, 1}, false},
        {"the rest of the group exactly", 2 * slot, 2, 3, {0, 7}, false},
        {"one slot past the group's end", 3 * slot, 3, 3, {0, 7}, true},
        {"far past it", 1 << 30, 3, 3, {0, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SpawnObject> slots = {{0, 0, 0, nullptr}, {7, 0, c.size, nullptr}};
        while (slots.size() < c.slots)
            slots.push_back({slots.size() == 1 + c.covered ? 1u : 99u, 0, 0, nullptr});
        slots.resize(c.slots);
        slots.shrink_to_fit();
        const SpawnGroup group[] = {{c.slots, slots.data()}};
        LevelData level;
        level.spawnGroupCount = 1;
        level.spawnGroups = group;
        Spawner spawner;
        testing::internal::CaptureStdout();
        spawner.loadLevel(&level);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(spawner.types, c.types);
        EXPECT_EQ(spawner.getObjects().size(), c.types.size());
        if (c.logged)
            EXPECT_NE(printed.find("GameObjectSpawner: group 0: the record in slot 1 reports"), std::string::npos)
                << printed;
        else
            EXPECT_EQ(printed, "");
    }
}

} // namespace

} // namespace game_object_spawner_test
