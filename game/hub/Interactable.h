#pragma once
// The hub's letter toys share one small interface, through which the hub
// level keeps them in one list, steps them once per frame and deletes them,
// and one reward rule by which every toy pays stars into the letter meter.
//
// The points of a touch fall with the letter-meter level and are split over
// the touches of one play of the toy; the completing touch pays double,
// counts a completed toy in the save record and asks for the toy badges.

#include <cstdint>
#include <string>

#include "dslib/core/Vector.h"
#include "game/foundation/VoiceLine.h"

namespace dslib {
class Object;
}

namespace game {

class Interactable {
public:
    static constexpr unsigned CLASS_ID = 1040;
    // Points of one play by letter-meter level.
    static const std::uint32_t INTERACTABLE_POINTS[3];

    virtual ~Interactable() = default;
    virtual void update() = 0;
    virtual bool instanceOf(unsigned id) const { return id == CLASS_ID; }

    void broadcastStarEvent(dslib::basic_sVector<int> position, std::uint32_t touches, bool completed);

    // The reward rule itself, shared with toys that are no interactable.
    static void payStars(const std::uint32_t (&table)[3], dslib::basic_sVector<int> position, std::uint32_t touches,
                         bool completed);
    // A touch that began on the object this frame: touching, and neither
    // touched before nor a drag.
    static bool isNewTouch(const dslib::Object& object);
    // The object's position minus the 2D camera's top-left corner.
    static dslib::basic_sVector<int> screenPosition(const dslib::Object& object);
    // Every toy sound: an effect at volume 80, marked, not looping; a toy that
    // says a letter plays the speaking letters' line for it as its sound.
    static void playToySound(const vo::Effect& effect);
    static void playToySound(const vo::LetterLine<vo::voice::QF>& letter);
    // Puts a toy sprite in the first screen root, drawn by screen camera 1.
    static void addToScreen(dslib::Object& object);
};

} // namespace game
