/*
 * Turns spawn records into trigger actors: the makers construct one and move it to the record's
 * pixel position, while the base constructor sizes its box from the record's parameters. A camera
 * trigger folds its parameters into one bias byte at construction. Its update sends that byte when
 * the triggered flag is set, then clears the flag.
 */
#include "game/foundation/LevelTriggers.h"

#include "dslib/world/WorldMath.h"
#include "game/foundation/GameLevelStandard.h"

namespace game {

namespace {

const TriggerParams* paramsOf(const dslib::SpawnObject* spawn)
{
    return spawn ? static_cast<const TriggerParams*>(spawn->params) : nullptr;
}

GameActor* placedAtSpawn(GameActor* object, const dslib::SpawnObject* spawn)
{
    if (spawn) object->setPosition(dslib::worldfx::vec(fx::fromPixels(spawn->x), fx::fromPixels(spawn->y)));
    return object;
}

} // namespace

GenericTrigger::GenericTrigger(const dslib::SpawnObject* spawn) : GameActor2D(spawn, "trigger", 0)
{
    const TriggerParams* p = paramsOf(spawn);
    const std::int32_t w = p ? p->width : 0, h = p ? p->height : 0;
    // The box is relative to the origin, with its bottom edge at 0. Halving drops an odd pixel:
    // width 65 and height 40 give x -32 to 32 and y -40 to 0.
    setBoundingBox(dslib::basic_sBox<int>(dslib::worldfx::vec(fx::fromPixels(-(w >> 1)), fx::fromPixels(-h), 0),
                                          dslib::worldfx::vec(fx::fromPixels(w >> 1), 0, 0)));
    setResource(Handle());
}

CameraTrigger::CameraTrigger(const dslib::SpawnObject* spawn) : GenericTrigger(spawn)
{
    // Flags 1 and 3 with bias bits 0x10 give 0x02 | 0x08 | 0x10 = 0x1A; null parameters leave 0.
    if (const TriggerParams* p = paramsOf(spawn)) {
        if (p->biasFlag1) m_bias |= 0x2;
        if (p->biasFlag2) m_bias |= 0x4;
        if (p->biasFlag3) m_bias |= 0x8;
        m_bias |= p->biasBits;
    }
    init();
}

void CameraTrigger::update()
{
    if (!m_triggered) return;
    dslib::BroadcastMember<CameraBiasMsg>::broadcast(CameraBiasMsg{m_bias});
    m_triggered = false;
}

GameActor* MakeCameraTrigger(const dslib::SpawnObject* spawn)
{
    return placedAtSpawn(new CameraTrigger(spawn), spawn);
}
GameActor* MakeCheckpointTrigger(const dslib::SpawnObject* spawn)
{
    return placedAtSpawn(new CheckpointTrigger(spawn), spawn);
}

} // namespace game
