#include "dslib/world/GameObjectSpawner.h"

#include "dslib/data/DataLog.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/LevelData.h"

namespace dslib {

GameObjectSpawner::~GameObjectSpawner()
{
    clearLevel();
}

void GameObjectSpawner::addGameObject(GameObject* object)
{
    if (object) m_objects.push_back(object);
}

void GameObjectSpawner::loadLevel(const LevelData* data)
{
    clearLevel();
    if (!data || !data->spawnGroups) return;
    for (std::uint16_t g = 0; g < data->spawnGroupCount; ++g) {
        const SpawnGroup& group = data->spawnGroups[g];
        if (!group.objects) continue;
        // The group's data is its count of native slots, one per record of
        // the file. A record may report that it used several: the walk goes
        // on after what it used, and ends at the group's end, whatever a
        // record reports.
        constexpr std::size_t slot = sizeof(SpawnObject);
        std::uint32_t at = 0;
        while (at < group.count) {
            const std::size_t used = spawnObject(group.objects + at);
            const std::size_t slots = used == 0 ? 1 : (used + slot - 1) / slot;
            if (slots > group.count - at) {
                DSLIB_DATA_LOG("GameObjectSpawner: group %u: the record in slot %u reports %zu bytes, past the "
                               "group's end (%u slots); the rest of the group is skipped\n",
                               static_cast<unsigned>(g), static_cast<unsigned>(at), used,
                               static_cast<unsigned>(group.count));
                break;
            }
            at += static_cast<std::uint32_t>(slots);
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
