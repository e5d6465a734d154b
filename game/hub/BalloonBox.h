#pragma once
// The balloon box: a present tied to a balloon that bobs gently in the air.
// A touch pops the balloon and the present drops to the floor; a touch on the
// landed present opens it and a random capital letter comes out; a touch on
// the letter says its name and fades it away. Each of the three touches pays
// stars (touch count 3), the last one completing the toy.

#include <cstdint>
#include <memory>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/foundation/GameActor2D.h"
#include "game/foundation/GenericStateHandler.h"
#include "game/hub/Interactable.h"

namespace game {

class BalloonBox;

class BalloonBoxStateHandler : public GenericStateHandler {
public:
    enum State : std::uint32_t {
        BALLOON_IDLE = 0,
        BALLOON_POP = 1,
        PRESENT_IDLE = 2,
        PRESENT_OPEN = 3,
        LETTER_SPAWNED = 4,
        LETTER_TOUCHED = 5
    };
    static const std::uint32_t INTERACTABLE_POINTS[3];

    BalloonBoxStateHandler();
    ~BalloonBoxStateHandler() override;

    void stateUpdate() override;
    void setNewState(unsigned state) override;
    std::uint32_t getDefaultState() const override { return BALLOON_IDLE; }
    using GenericStateHandler::setDefaultState;
    void setDefaultState() { setNewState(getDefaultState()); }

    void balloonIdle();
    void balloonPop();
    void presentIdle();
    void presentOpen();
    void letterSpawned();
    void letterTouched() {}
    void setBalloonIdle();
    void setBalloonPop();
    void setPresentIdle() {}
    void setPresentOpen() {}
    void setLetterSpawned() {}
    void setLetterTouched() {}

    bool balloonBoxWasTouched() const;
    bool letterWasTouched() const;
    void broadcastStarEvent(dslib::basic_sVector<int> position, std::uint32_t touches, bool completed);

    std::uint32_t getLetter() const { return m_letter; }
    FactoryWrapSpriteObject* getLetterSprite() const { return m_letterSprite; }

private:
    BalloonBox* box() const;

    std::uint32_t m_letter = 0;
    FactoryWrapSpriteObject* m_letterSprite = nullptr;
};

class BalloonBox : public GameActor2D {
public:
    BalloonBox(const dslib::SpawnObject* spawn, const char* folder);
    ~BalloonBox() override;

    // Stays active out of view: it keeps bobbing, falling and animating.
    void setActive(bool) override;
    void setAnimation(unsigned state) override { switchState(state); }
    using GameActor2D::setAnimation;

    BalloonBoxStateHandler& getHandler() { return m_handler; }

private:
    BalloonBoxStateHandler m_handler;
};

class BalloonBoxInteractable : public Interactable {
public:
    BalloonBoxInteractable(const dslib::SpawnObject* spawn, const char* folder) : m_box(spawn, folder) {}
    // The box stands in the scene tree, which steps it.
    void update() override {}
    BalloonBox& getBox() { return m_box; }

private:
    BalloonBox m_box;
};

} // namespace game
