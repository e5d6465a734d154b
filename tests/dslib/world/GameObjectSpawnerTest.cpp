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
    const SpawnGroup groups[] = {{3, first}, {0, nullptr}, {1, second}};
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

TEST_F(SpawnerTest, AGroupOfThreeRecordsSpawnsAllThreeWhateverSizeTheMiddleOneReports)
{
    // The middle record reports `size` bytes and takes `slots` slots; type 1
    // follows it. A stray type 99 stands wherever the walk must not stop.
    constexpr int slot = int(sizeof(SpawnObject));
    struct Case {
        const char* what;
        int size;
        int slots;
    };
    const Case cases[] = {
        {"twice the record size", 2 * slot, 2},
        {"one record", slot, 1},
        {"part of a second record: all of it", slot + 8, 2},
        {"the 16 bytes of a file record: the whole slot", 16, 1},
        {"nothing consumed: moves on by one", 0, 1},
        {"three records", 3 * slot, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SpawnObject> slots = {{0, 0, 0, nullptr}, {7, 0, c.size, nullptr}};
        for (int i = 1; i < c.slots; ++i)
            slots.push_back({99, 0, 0, nullptr});
        slots.push_back({1, 0, 0, nullptr});
        slots.push_back({99, 0, 0, nullptr});
        const SpawnGroup group[] = {{3, slots.data()}};
        LevelData level;
        level.spawnGroupCount = 1;
        level.spawnGroups = group;
        Spawner spawner;
        spawner.loadLevel(&level);
        EXPECT_EQ(spawner.types, (std::vector<unsigned>{0, 7, 1}));
        EXPECT_EQ(spawner.getObjects().size(), 3u);
    }
}

} // namespace

} // namespace game_object_spawner_test
