/*
 * Creates actors from spawn records and keeps them in one list per spawn type. spawnFromType looks
 * up the maker in a table, files the new actor under its type and gives it its camera indices; the
 * find and remove methods then search those lists by unique id.
 */
#include "game/foundation/ObjectFactory.h"

#include "game/foundation/GameActor.h"
#include "game/foundation/LevelObjects.h"
#include "game/foundation/LevelTriggers.h"

namespace game {

// The row with type SLOT_COUNT ends both loops over the table, so it must stay last; the other
// types must be below SLOT_COUNT because they index m_lists.
const GameObjectFactoryRecord GameObjectFactoryTable[] = {
    {5, MakeCameraTrigger, 0},     {8, MakeCheckpointTrigger, 0},           {24, MakeInteractiveBGItem, 0},
    {27, MakePersistentBGItem, 0}, {50, MakeForegroundObject, 0},           {135, MakeSwitchBasic, 0},
    {136, MakeDoorBasic, 0},       {ObjectFactory::SLOT_COUNT, nullptr, 0},
};

ObjectFactory::ObjectFactory(unsigned firstCamera, unsigned secondCamera, unsigned sharedCamera)
    : m_firstCamera(firstCamera), m_secondCamera(secondCamera), m_sharedCamera(sharedCamera)
{
    for (const GameObjectFactoryRecord* r = GameObjectFactoryTable; r->type != SLOT_COUNT; ++r)
        if (!m_lists[r->type]) m_lists[r->type] = new ActorList();
}

ObjectFactory::~ObjectFactory()
{
    for (ActorList*& list : m_lists) {
        delete list;
        list = nullptr;
    }
}

GameActor* ObjectFactory::spawnFromType(const dslib::SpawnObject* spawn)
{
    if (!spawn) return nullptr;
    const GameObjectFactoryRecord* record = GameObjectFactoryTable;
    while (record->type != SLOT_COUNT && record->type != spawn->type)
        ++record;
    // An unlisted type stops at the end row and yields null: 24 is found in the third row, while
    // 121 runs to the end.
    if (record->type == SLOT_COUNT || !record->maker) return nullptr;
    GameActor* actor = record->maker(spawn);
    if (!actor) return nullptr;
    if (!m_lists[record->type]) m_lists[record->type] = new ActorList();
    m_lists[record->type]->push_back(actor);
    const std::uint32_t first = record->sharedCamera ? m_sharedCamera : m_firstCamera;
    const std::uint32_t second = record->sharedCamera ? m_sharedCamera : m_secondCamera;
    // Only the low byte is kept and read as signed, so 0xFFFFFFFF becomes -1.
    actor->setCameraIndex(static_cast<std::int8_t>(first & 0xFF));
    actor->setSwappedCameraIndex(static_cast<std::int8_t>(second & 0xFF));
    return actor;
}

ObjectFactory::ActorList* ObjectFactory::getActorListByType(unsigned type) const
{
    return type < SLOT_COUNT ? m_lists[type] : nullptr;
}

GameActor* ObjectFactory::findActorByID(unsigned type, unsigned id) const
{
    if (const ActorList* list = getActorListByType(type))
        for (GameActor* actor : *list)
            if (actor->getUniqueId() == id) return actor;
    return nullptr;
}

void ObjectFactory::removeActorByID(unsigned type, unsigned id)
{
    // A single type becomes a range of one slot: type 24 scans from 24 to 24.
    const unsigned first = type == ANY_TYPE ? 0 : type;
    const unsigned last = type == ANY_TYPE ? SLOT_COUNT - 1 : type;
    if (first >= SLOT_COUNT) return;
    for (unsigned t = first; t <= last; ++t) {
        ActorList* list = m_lists[t];
        if (!list) continue;
        for (auto it = list->begin(); it != list->end(); ++it)
            if ((*it)->getUniqueId() == id) {
                // Erasing invalidates the iterator, so the method returns at once; a second actor
                // with the same id would stay listed.
                list->erase(it);
                return;
            }
    }
}

} // namespace game
