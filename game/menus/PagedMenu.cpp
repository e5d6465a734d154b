/*
 * Slides menu pages sideways and reports where they stand. A slide pushes a move effect onto an
 * object, and isStill tells when none is running or queued. That matters before another slide,
 * because slideBy measures its target from the object's current position, not from a pending one.
 * Null objects are accepted throughout.
 */
#include "game/menus/PagedMenu.h"

#include <cstdlib>

#include "dslib/core/Object.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/MoveEffects.h"

namespace game {
namespace paging {

void slideTo(dslib::Object* object, const dslib::basic_sVector<int>& target)
{
    if (!object) return;
    object->pushEffect(new dslib::MoveLinearEffect(dslib::basic_uVector<int>(target), true, 0, SLIDE_FRAMES));
}

void slideBy(dslib::Object* object, int dx)
{
    if (!object) return;
    dslib::basic_sVector<int> target = object->getPosition();
    target.x = target.x + dslib::basic_sVector<int>::value_type::fromRaw(fx::fromPixels(dx));
    slideTo(object, target);
}

unsigned pageOf(const dslib::NewSpriteObject* indicator)
{
    return indicator ? indicator->getFrame() : 0;
}

void showPage(dslib::NewSpriteObject* indicator, unsigned page)
{
    if (indicator) indicator->setFrame(page);
}

bool isStill(const dslib::Object* object)
{
    // A missing object counts as still, so a layout without it cannot hold up a caller that waits
    // for the slide.
    return !object || (object->getRunningEffects().empty() && object->getQueuedEffects().empty());
}

int pageWidth(const dslib::Object* first, const dslib::Object* firstOfNextPage)
{
    if (!first || !firstOfNextPage) return 0;
    return std::abs(first->getPosition().x.toInt() - firstOfNextPage->getPosition().x.toInt());
}

bool isNewTouchOn(const dslib::InputEvent& input, const dslib::Object* object)
{
    if (!object || !input.isNewPress()) return false;
    return object->getAbsBoundingBox().contains(input.getTouchPos());
}

} // namespace paging
} // namespace game
