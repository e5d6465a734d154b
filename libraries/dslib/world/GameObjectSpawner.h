#pragma once
// Base of a level's object spawner: walks every spawn group of the level
// data, asks the subclass to create what each record describes, and owns the
// world objects it is handed until the level is cleared.

#include <cstddef>
#include <list>

namespace dslib {

class GameObject;
struct LevelData;
struct SpawnObject;

class GameObjectSpawner {
public:
    GameObjectSpawner() = default;
    GameObjectSpawner(const GameObjectSpawner&) = delete;
    GameObjectSpawner& operator=(const GameObjectSpawner&) = delete;
    virtual ~GameObjectSpawner();

    // Creates what the record describes; answers the size in bytes of what
    // it consumed, so records of different sizes can follow each other. The
    // slots here are native SpawnObject records: a size that is not a whole
    // number of them is rounded up to the next slot boundary, and 0 moves on
    // by one slot, so a walk never stalls and never reads between slots.
    // A group holds its count of slots, and the walk never leaves them: a
    // record that reports more than is left ends the group's walk, with one
    // log line.
    virtual std::size_t spawnObject(const SpawnObject* record) = 0;

    // The spawner owns the object from now on.
    void addGameObject(GameObject* object);
    // Clears the previous level, then spawns every record of every group.
    void loadLevel(const LevelData* data);
    // Deletes every owned object.
    void clearLevel();

    const std::list<GameObject*>& getObjects() const { return m_objects; }

private:
    std::list<GameObject*> m_objects;
};

} // namespace dslib
