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
        // Records are native and of one size here: the count the subclass
        // consumed advances the walk by that many records.
        for (std::uint32_t i = 0; i < group.count;) {
            const std::size_t used = spawnObject(&group.objects[i]);
            i += static_cast<std::uint32_t>(used == 0 ? 1 : used);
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
