#pragma once
// Turns a level's spawn record into the level object of its type, by a
// constant table of makers, and keeps every actor it made in a list per spawn
// type (0-246) so that the level can find and forget them by id. The lists do
// not own the actors.
//
// A type without a table record builds nothing. A type at or above the slot
// count names no list: look-ups answer null and removals do nothing.

#include <cstdint>
#include <list>

#include "dslib/world/LevelData.h"

namespace game {

class GameActor;

using GameObjectMaker = GameActor* (*)(const dslib::SpawnObject*);

struct GameObjectFactoryRecord {
    std::uint32_t type;
    GameObjectMaker maker;
    std::uint32_t sharedCamera; // non-zero: both camera indexes take the shared one
};

// The title's records, ended by a record of type SLOT_COUNT.
extern const GameObjectFactoryRecord GameObjectFactoryTable[];

class ObjectFactory {
public:
    static constexpr std::uint32_t SLOT_COUNT = 247;
    static constexpr unsigned ANY_TYPE = 0xFFFFFFFFu;
    using ActorList = std::list<GameActor*>;

    ObjectFactory(unsigned firstCamera, unsigned secondCamera, unsigned sharedCamera);
    ~ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // The new object, or null when the type has no record or its maker made
    // nothing.
    GameActor* spawnFromType(const dslib::SpawnObject* spawn);
    ActorList* getActorListByType(unsigned type) const;
    GameActor* findActorByID(unsigned type, unsigned id) const;
    // Forgets the first entry with the id, in the type's list or (ANY_TYPE)
    // in all of them; the actor is not deleted.
    void removeActorByID(unsigned type, unsigned id);

private:
    ActorList* m_lists[SLOT_COUNT] = {};
    std::uint32_t m_firstCamera;
    std::uint32_t m_secondCamera;
    std::uint32_t m_sharedCamera;
};

} // namespace game
