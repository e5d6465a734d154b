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
        // The count is the group's number of records, not of slots: a record
        // that spans several slots is still one spawn, and the ones after it
        // follow it. The walk advances by what each spawn consumed, in whole
        // native slots.
        constexpr std::size_t slot = sizeof(SpawnObject);
        const SpawnObject* next = group.objects;
        for (std::uint32_t i = 0; i < group.count; ++i) {
            const std::size_t used = spawnObject(next);
            next += used == 0 ? 1 : (used + slot - 1) / slot;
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
