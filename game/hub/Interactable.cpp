/*
 * Holds what the hub toys share: the star payment, the test for a fresh touch, sounds, and placing
 * sprites on the screen. A toy calls broadcastStarEvent(), which hands the standard point table to
 * payStars(); that scales the points by the save's meter level and broadcasts them. No state is
 * kept here between calls.
 */
#include "game/hub/Interactable.h"

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Camera2D.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

const std::uint32_t Interactable::INTERACTABLE_POINTS[3] = {75, 40, 30};

void Interactable::broadcastStarEvent(dslib::basic_sVector<int> position, std::uint32_t touches, bool completed)
{
    payStars(INTERACTABLE_POINTS, position, touches, completed);
}

void Interactable::payStars(const std::uint32_t (&table)[3], dslib::basic_sVector<int> position, std::uint32_t touches,
                            bool completed)
{
    // A save without a current slot is treated as no save: the level is 0 and no completion is
    // counted, but stars are still broadcast.
    save::Save* s = the.save && the.save->getCurrentSlot() ? the.save : nullptr;
    const unsigned level = s ? s->getMeterLevel() : 0;
    // The extra share is for the completing touch, which pays double, and also keeps the divisor
    // above 0 when touches is 0. At level 0 with 6 touches, 75 / 7 gives 10; five touches pay 10
    // and the last 20, 70 in all. Levels above 2 use the last entry.
    std::uint32_t points = table[level < 3 ? level : 2] / (touches + 1);
    if (completed) {
        if (s) s->incrementNumberInteractablesComplete();
        BadgeRuleBook::unlockInteractablesBadges();
        points *= 2;
    }
    dslib::BroadcastMember<StarEvent>::broadcast(StarEvent{position, points});
}

bool Interactable::isNewTouch(const dslib::Object& object)
{
    constexpr std::uint32_t TOUCH_BITS = dslib::Object::FLAG_TOUCHING | dslib::Object::FLAG_WAS_TOUCHING |
                                         dslib::Object::FLAG_DRAG_CANDIDATE | dslib::Object::FLAG_DRAGGING;
    // The whole mask is compared, so a held touch, with FLAG_WAS_TOUCHING also set, fails.
    return (object.getFlags() & TOUCH_BITS) == dslib::Object::FLAG_TOUCHING;
}

dslib::basic_sVector<int> Interactable::screenPosition(const dslib::Object& object)
{
    dslib::basic_sVector<int> where = object.getPosition();
    if (theDSLib && theDSLib->camera2D) where -= theDSLib->camera2D->m_topLeft;
    return where;
}

void Interactable::playToySound(const vo::Effect& effect)
{
    playEffect(engineSound(), effect);
}

void Interactable::playToySound(const vo::LetterLine<vo::voice::QF>& letter)
{
    playEffect(engineSound(), letter);
}

void Interactable::addToScreen(dslib::Object& object)
{
    object.setCameraIndex(1);
    object.setSwappedCameraIndex(1);
    // Without a root the object stays outside the tree, and its toy has to step it.
    if (theDSLib && theDSLib->screens && theDSLib->screens->getTopRoot()) theDSLib->screens->getTopRoot()->add(&object);
}

} // namespace game
