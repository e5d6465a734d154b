#include "dslib/world/GameObjectSpawner.h"

#include "dslib/world/GameObject.h"
#include "dslib/world/LevelData.h"

namespace dslib {

GameObjectSpawner::~GameObjectSpawner()
{
    clearLevel();
}

void GameObjectSpawner::addGameObject(GameObject* object)
{
    if (object)
        m_objects.push_back(object);
}

void GameObjectSpawner::loadLevel(const LevelData* data)
{
    clearLevel();
    if (!data || !data->spawnGroups)
        return;
    for (std::uint16_t g = 0; g < data->spawnGroupCount; ++g) {
        const SpawnGroup& group = data->spawnGroups[g];
        if (!group.objects)
            continue;
        // The walk advances by the bytes the subclass consumed, in whole
        // native records.
        constexpr std::size_t record = sizeof(SpawnObject);
        for (std::uint64_t i = 0; i < group.count;) {
            const std::size_t used = spawnObject(&group.objects[i]);
            i += used == 0 ? 1 : (std::uint64_t(used) + record - 1) / record;
        }
    }
}

void GameObjectSpawner::clearLevel()
{
    std::list<GameObject*> doomed;
    doomed.swap(m_objects);
    for (GameObject* o : doomed)
        delete o;
}

} // namespace dslib
