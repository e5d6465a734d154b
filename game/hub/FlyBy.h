#pragma once
// The fly-by: a flyer crosses the wrapping hub from right to left, towing a
// row of letters that spell TAP or WELCOME. A letter touched while it flies
// drops to the floor on a parachute; a landed letter touched again fades away
// with its parachute. Every touch pays stars (touch count twice the letters);
// the touch that fades the last letter completes the toy. The flyer goes on
// crossing the world after that.

#include <cstdint>
#include <vector>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"

namespace dslib {
struct SpawnObject;
}

namespace game {

class FlyBy : public Interactable {
public:
    static constexpr const char* RESOURCE_PATH = "objects/interactables/flyBy/";
    // The flight from the world's right end to its left, and the drop.
    static constexpr int FLIGHT_START_X = 1599;
    static constexpr unsigned FLIGHT_FRAMES = 3600;
    static constexpr int GROUND_Y = 230;
    static constexpr unsigned DROP_FRAMES = 90;
    static constexpr unsigned FADE_FRAMES = 90;

    // The spawn record's parameters hold the flyer's sprite name (WELCOME
    // flies its second picture, the name followed by "2").
    FlyBy(const dslib::SpawnObject* spawn, bool welcome);
    ~FlyBy() override;
    FlyBy(const FlyBy&) = delete;
    FlyBy& operator=(const FlyBy&) = delete;

    void update() override;
    // Whether the letter still rides at the row's height behind the flyer.
    bool isFlying(dslib::NewSpriteObject* letter) const;
    // Half the width of each, plus one pixel.
    static std::int32_t getSpacing(dslib::NewSpriteObject* a, dslib::NewSpriteObject* b);

    std::uint32_t getLettersDone() const { return m_lettersDone; }
    std::int32_t getRowOffset() const { return m_rowOffset; }
    FactoryWrapSpriteObject& getFlyer() { return m_flyer; }
    const std::vector<FactoryWrapSpriteObject*>& getLetters() const { return m_letters; }
    const std::vector<FactoryWrapSpriteObject*>& getParachutes() const { return m_parachutes; }

private:
    std::int32_t m_rowX = 0;
    std::int32_t m_rowOffset = 0;
    std::uint32_t m_lettersDone = 0;
    FactoryWrapSpriteObject m_flyer;
    std::vector<FactoryWrapSpriteObject*> m_letters;
    std::vector<FactoryWrapSpriteObject*> m_parachutes;
};

} // namespace game
