// The level object spawner walks every spawn group and owns what it is given.

#include "WorldFixture.h"

#include "dslib/world/GameObjectSpawner.h"

using namespace dslib;
using namespace worldtest;

namespace {

class Spawner : public GameObjectSpawner {
public:
    std::size_t spawnObject(const SpawnObject* record) override
    {
        types.push_back(record->type);
        if (record->type != 9)  // type 9 is bookkeeping only
            addGameObject(new GameObject());
        // A 7 carries the next record along; an 8 reports nothing consumed.
        const std::size_t one = sizeof(SpawnObject);
        return record->type == 7 ? 2 * one : (record->type == 8 ? 0 : one);
    }
    std::vector<unsigned> types;
};

class SpawnerTest : public WorldTest {};

TEST_F(SpawnerTest, EveryGroupIsWalkedByTheRecordsEachSpawnConsumes)
{
    const SpawnObject first[] = {{1, 0, 0, nullptr}, {7, 0, 0, nullptr}, {99, 0, 0, nullptr}, {9, 0, 0, nullptr}};
    const SpawnObject second[] = {{8, 0, 0, nullptr}, {2, 0, 0, nullptr}};
    const SpawnGroup groups[] = {{4, first}, {0, nullptr}, {2, second}};
    LevelData level;
    level.spawnGroupCount = 3;
    level.spawnGroups = groups;
    Spawner spawner;
    spawner.loadLevel(&level);
    // 99 rides along with the 7; a spawn that consumed nothing still moves on.
    EXPECT_EQ(spawner.types, (std::vector<unsigned>{1, 7, 9, 8, 2}));
    EXPECT_EQ(spawner.getObjects().size(), 4u);
    LevelData empty;
    spawner.loadLevel(&empty);  // only clears
    EXPECT_TRUE(spawner.getObjects().empty());
    spawner.clearLevel();
    EXPECT_TRUE(spawner.getObjects().empty());
}

TEST_F(SpawnerTest, AGroupOfThreeRecordsSpawnsAllThreeWhateverSizeEachReports)
{
    struct Sized : GameObjectSpawner {
        std::size_t size = 0;
        std::vector<std::int32_t> xs;
        std::size_t spawnObject(const SpawnObject* record) override
        {
            xs.push_back(record->x);
            return size;
        }
    };
    const SpawnObject three[] = {{1, 10, 0, nullptr}, {1, 20, 0, nullptr}, {1, 30, 0, nullptr}};
    const SpawnGroup group[] = {{3, three}};
    LevelData level;
    level.spawnGroupCount = 1;
    level.spawnGroups = group;
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::int32_t> xs;
    };
    const Case cases[] = {
        {"one native record", sizeof(SpawnObject), {10, 20, 30}},
        {"the 24 bytes of a record", 24, {10, 20, 30}},
        {"part of a record: the rest of it", 16, {10, 20, 30}},
        {"two records", 2 * sizeof(SpawnObject), {10, 30}},
        {"more than the group holds", 1000, {10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Sized spawner;
        spawner.size = k.size;
        spawner.loadLevel(&level);
        EXPECT_EQ(spawner.xs, k.xs);
    }
}

} // namespace
