#pragma once
// Invisible boxes placed by a level: a box standing on the trigger's origin,
// centred horizontally, sized from the record's parameters, with a
// "triggered" flag that game code sets. A set camera trigger tells every
// standard level a new camera bias, once per setting; a checkpoint trigger
// does nothing by itself. Neither moves nor animates.

#include <cstdint>

#include "game/foundation/GameActor2D.h"

namespace game {

// The native parameter record of types 5 and 8 (LevelSchema.h).
struct TriggerParams {
    std::int32_t height; // whole pixels
    std::int32_t unused;
    std::int32_t width; // whole pixels
    std::uint8_t biasFlag1, biasFlag2, biasFlag3;
    std::uint8_t biasBits;
};

class GenericTrigger : public GameActor2D {
public:
    explicit GenericTrigger(const dslib::SpawnObject* spawn);
    void update() override {}
    void setAnimation(unsigned) override {}
    using GameActor2D::setAnimation;
    virtual void setTriggered(bool on) { m_triggered = on; }
    virtual bool isTriggered() const { return m_triggered; }

protected:
    bool m_triggered = false;
};

class CameraTrigger : public GenericTrigger {
public:
    explicit CameraTrigger(const dslib::SpawnObject* spawn);
    void init() {}
    // When triggered: one camera-bias message (bit 1, 2, 3 for the three
    // flags, ORed with the bias bits), then no longer triggered.
    void update() override;

private:
    // The message, read from the record at construction: the record's
    // parameters live in the level file, which may go before the trigger.
    std::uint8_t m_bias = 0;
};

class CheckpointTrigger : public GenericTrigger {
public:
    explicit CheckpointTrigger(const dslib::SpawnObject* spawn) : GenericTrigger(spawn) {}
    void update() override {}
};

GameActor* MakeCameraTrigger(const dslib::SpawnObject* spawn);
GameActor* MakeCheckpointTrigger(const dslib::SpawnObject* spawn);

} // namespace game
