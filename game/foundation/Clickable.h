#pragma once
// The hub's touchable toys and the lever that drives one of them.
//
// A toy answers a new touch (touched now, not the frame before, no drag) with
// the next of its three click animations and that state's sound; its first
// touches send stars to the heads-up display (the points fall with the touch
// count and the letter-meter level), and its fourth touch counts the toy as
// completed in the save record and may grant the toy badge. Mode 0 takes
// touches only while idle, mode 1 at any time, mode 2 only through its lever.
//
// The spawn record's parameters point to a ClickableSpawnParams (the level
// reader builds it); its name must be valid while the toy is built. A name
// longer than MAX_NAME or holding '/', '\\', ':' or ".." is refused with one
// line, and the toy shows the placeholder art.

#include <cstddef>
#include <cstdint>

#include "game/foundation/GameActor2D.h"
#include "game/foundation/GenericStateHandler.h"

namespace game {

class Clickable;

// The parameters of a toy's spawn record.
struct ClickableSpawnParams {
    const char* name;  // art folder and file prefix under "objects/clickables/"
    std::int32_t mode; // 3 stands for 0
};

class ClickableStateHandler : public GenericStateHandler {
public:
    enum State : std::uint32_t { IDLE = 0, CLICKED_1 = 1, CLICKED_2 = 2, CLICKED_3 = 3 };

    ClickableStateHandler();
    ~ClickableStateHandler() override;

    void stateUpdate() override;
    void setNewState(unsigned state) override;
    std::uint32_t getDefaultState() const override { return IDLE; }
    using GenericStateHandler::setDefaultState;
    void setDefaultState() { setNewState(getDefaultState()); }

    // Picks the owner's row of the sound table (none when its type has none).
    void initAssociatedSounds();
    void playAssociatedSound(unsigned state);
    // One touch: does nothing unless the owner has a new touch or force is set.
    void handleTouch(bool force);
    void stateIdle();
    void stateClicked();

    int getClickCount() const { return m_clickCount; }
    int getSoundRow() const { return m_soundRow; }

private:
    Clickable* toy() const;

    std::int32_t m_clickCount = 0;
    std::int32_t m_soundRow = -1;
};

class Clickable : public GameActor2D {
public:
    static constexpr unsigned CLASS_ID = 1039;

    enum Mode : std::int32_t { TOUCH_WHEN_IDLE = 0, TOUCH_ALWAYS = 1, OPERATED_ONLY = 2 };

    // points of a touch by meter level (rows) and touch count (columns)
    static const std::int32_t CLICKABLE_POINTS[3][6];
    static constexpr const char* CLICKABLE_RESOURCE_PATH = "objects/clickables/";
    // The longest toy name taken from the level data.
    static constexpr std::size_t MAX_NAME = 64;

    explicit Clickable(const dslib::SpawnObject* spawn);
    ~Clickable() override;

    bool instanceOf(unsigned id) const override;
    // A toy never goes inactive, also when the space partition switches it off.
    void setActive(bool) override;
    void setAnimation(unsigned state) override { switchState(state); }
    using GameActor2D::setAnimation;
    void setAnimationData(std::uint32_t type);
    // A touch that needs no pen.
    void operate() { m_handler.handleTouch(true); }

    std::uint32_t getSpawnType() const { return m_spawnType; }
    std::int32_t getMode() const { return m_mode; }
    std::int32_t getTouchCount() const { return m_touchCount; }
    void countTouch() { ++m_touchCount; }
    ClickableStateHandler& getHandler() { return m_handler; }

    // Whether the object's touch flags show a touch that began this frame
    // and is no drag.
    static bool hasNewTouch(const dslib::Object& object);

private:
    std::uint32_t m_spawnType = 0;
    ClickableStateHandler m_handler;
    std::int32_t m_mode = TOUCH_WHEN_IDLE;
    std::int32_t m_touchCount = 0;
};

// The lever: each new touch operates the linked toy (whatever its mode, also
// while it animates) and flips between its up and down art. Without a toy it
// ignores touches.
class ClickableOperator : public GameActor2D {
public:
    static constexpr const char* OPERATOR_RESOURCE_PATH = "objects/clickables/frequency/";
    static constexpr const char* OPERATOR_SWITCH_UP = "switch_up";
    static constexpr const char* OPERATOR_SWITCH_DOWN = "switch_down";

    // The toy is not owned and may be null.
    ClickableOperator(const dslib::SpawnObject* spawn, Clickable* toy);

    void update() override;
    bool isSwitchUp() const { return m_switchUp != 0; }
    void setLinkedToy(Clickable* toy) { m_toy = toy; }
    Clickable* getLinkedToy() const { return m_toy; }

private:
    Clickable* m_toy;
    std::uint8_t m_switchUp = 1;
};

} // namespace game
