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
        return record->type == 7 ? 2 : (record->type == 8 ? 0 : 1);  // a 7 carries the next record along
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

} // namespace
