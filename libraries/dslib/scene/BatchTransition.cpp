/*
 * Turns one request for a whole set of objects into effects queued on each object's own list.
 * transition() walks the objects, picks a start and a destination or an opacity target from the
 * flags, and pushes an optional delay ahead of the visible effect. Effects are wired to the finish
 * listener, when there is one, and to the stop event that cancelTransition() sends. The uniform
 * start and end positions must be set before a transition whose flags use them.
 */
#include "dslib/scene/BatchTransition.h"

#include "dslib/core/Math.h"
#include "dslib/core/Object.h"
#include "dslib/scene/effects/EffectMath.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"
#include "dslib/scene/effects/ShakeSpringEffects.h"
#include "port/Display.h"

#include <algorithm>

namespace dslib {

namespace {

// How far short of (or past) its destination a springing move glides.
constexpr int SPRING_OFFSET = fx::fromPixels(15);
constexpr int SPRING_STIFFNESS = 1638;
constexpr int SPRING_DAMPING = 2458;

} // namespace

// The delay range falls back to 1 when maxDelay does not exceed minDelay, so the unsigned
// subtraction cannot wrap: 10 to 30 gives a range of 20, while 30 to 10 gives 1.
BatchTransition::BatchTransition(unsigned duration, unsigned margin, unsigned maxDelay, unsigned minDelay,
                                 FinishListener* listener)
    : m_listener(listener), m_duration(duration), m_margin(margin), m_minDelay(minDelay),
      m_delayRange(minDelay < maxDelay ? maxDelay - minDelay : 1)
{}

BatchTransition::~BatchTransition() = default;

Object* BatchTransition::transition(std::vector<Object*>& objects, TransitionType type, Flags<unsigned> flags)
{
    std::vector<Object*> none;
    return transition(objects, none, type, flags);
}

Object* BatchTransition::transition(std::vector<Object*>& objects, std::vector<Object*>& excluded, TransitionType type,
                                    Flags<unsigned> flags)
{
    std::uint32_t latest = 0;
    Object* result = nullptr;
    for (Object* object : objects) {
        if (!object || std::find(excluded.begin(), excluded.end(), object) != excluded.end()) continue;
        std::uint32_t delay = 0;
        DelayEffect* delayEffect = nullptr;
        if (flags.isSet(FLAG_RANDOM_DELAY)) {
            delay = Math::rand(m_delayRange) + m_minDelay;
            delayEffect = new DelayEffect(delay);
            subscribeListenerToEffect(delayEffect);
            object->pushEffect(delayEffect);
        }
        switch (type) {
        case TRANSITION_MOVE_IN: {
            // The place is copied before setPosition() moves the object to its start; it serves
            // both as the base for that start and, without FLAG_UNIFORM_END, as the destination.
            const basic_sVector<int> place = object->getPosition();
            const basic_sVector<int> destination = flags.isSet(FLAG_UNIFORM_END) ? m_uniformEnd : place;
            object->setPosition(getModifiedPosition(place, flags, type));
            if (flags.isSet(FLAG_SPRING))
                springingMoveTransition(object, destination, flags);
            else
                moveTransition(object, destination);
            subscribeEffectToCancellationEvent(delayEffect);
            break;
        }
        case TRANSITION_MOVE_OUT:
            moveTransition(object, getModifiedPosition(object->getPosition(), flags, type));
            subscribeEffectToCancellationEvent(delayEffect);
            break;
        case TRANSITION_FADE_IN:
        case TRANSITION_FADE_OUT: {
            // Fading out keeps the target 0. For a fade-in the object's own opacity has to be read
            // here, before it is set to 0 below, or FLAG_FADE_TO_OWN_OPACITY would fade to
            // nothing.
            int target = 0;
            if (type == TRANSITION_FADE_IN)
                target = flags.isSet(FLAG_FADE_TO_OWN_OPACITY) ? object->getOpacity() : fx::ONE;
            FadeEffect* fade = new FadeEffect(m_duration, target, 0, -1);
            subscribeListenerToEffect(fade);
            if (type == TRANSITION_FADE_IN) object->setOpacity(0);
            object->pushEffect(fade);
            subscribeEffectToCancellationEvent(fade);
            break;
        }
        default: {
            const basic_uVector<int> half = basic_uVector<int>::fromRaw(fx::HALF, fx::HALF, 0);
            const basic_uVector<int> whole = basic_uVector<int>::fromRaw(fx::ONE, fx::ONE, 0);
            FadeScaleEffect* effect = flags.isSet(FLAG_GROW)
                                          ? new FadeScaleEffect(0, m_duration, half, whole, fx::ONE, 0)
                                          : new FadeScaleEffect(0, m_duration, whole, half, 0, -1);
            subscribeListenerToEffect(effect);
            object->pushEffect(effect);
            subscribeEffectToCancellationEvent(effect);
            break;
        }
        }
        // Only a strictly later end replaces the result, so the first of equals wins. With a
        // duration of 20 and delays 5, 9 and 9 the ends are 25, 29 and 29, and the second object
        // is returned.
        const std::uint32_t end = delay + m_duration;
        if (end > latest) {
            latest = end;
            result = object;
        } else if (!result) {
            result = object; // every end so far is 0: the first object stands for them
        }
    }
    return result;
}

// Shifts by a full screen side plus the margin, measured from the given position, so objects keep
// their spacing. The first matching flag decides alone: ABOVE together with RIGHT moves only up,
// and a direction flag beats the uniform positions. Without a match the position comes back
// unchanged.
basic_sVector<int> BatchTransition::getModifiedPosition(const basic_sVector<int>& position, Flags<unsigned> flags,
                                                        TransitionType type) const
{
    basic_sVector<int> p = position;
    const auto height = X<int, 12u>::fromRaw(fx::fromPixels(LCD_HEIGHT + m_margin));
    const auto width = X<int, 12u>::fromRaw(fx::fromPixels(LCD_WIDTH + m_margin));
    if (flags.isSet(FLAG_ABOVE))
        p.y = p.y - height;
    else if (flags.isSet(FLAG_RIGHT))
        p.x = p.x + width;
    else if (flags.isSet(FLAG_BELOW))
        p.y = p.y + height;
    else if (flags.isSet(FLAG_LEFT))
        p.x = p.x - width;
    else if (flags.isSet(FLAG_UNIFORM_START) && type == TRANSITION_MOVE_IN)
        p = m_uniformStart;
    else if (flags.isSet(FLAG_UNIFORM_END) && type == TRANSITION_MOVE_OUT)
        p = m_uniformEnd;
    return p;
}

void BatchTransition::moveTransition(Object* object, basic_sVector<int> destination)
{
    MoveLinearEffect* move = new MoveLinearEffect(destination, true, 0, m_duration);
    subscribeListenerToEffect(move);
    subscribeEffectToCancellationEvent(move);
    object->pushEffect(move);
}

// Splits the move in two halves: a straight glide to a point 15 pixels off the destination, then a
// spring onto it. Unlike in getModifiedPosition(), a vertical and a horizontal flag add up here.
void BatchTransition::springingMoveTransition(Object* object, basic_sVector<int> destination, Flags<unsigned> flags)
{
    int offset[3] = {0, 0, 0};
    if (flags.isSet(FLAG_ABOVE))
        offset[1] = -SPRING_OFFSET;
    else if (flags.isSet(FLAG_BELOW))
        offset[1] = SPRING_OFFSET;
    if (flags.isSet(FLAG_RIGHT))
        offset[0] = SPRING_OFFSET;
    else if (flags.isSet(FLAG_LEFT))
        offset[0] = -SPRING_OFFSET;
    basic_sVector<int> o = effectmath::vec(offset[0], offset[1], offset[2]);
    if (flags.isSet(FLAG_UNIFORM_START)) {
        // Along the travel, pointing past the destination. A destination on
        // the uniform start has no direction: no offset, and the object
        // already stands where it belongs.
        const basic_sVector<int> d = destination - m_uniformStart;
        // For a travel of (30, 40) pixels the length is 50, the factor 15/50 and the offset about
        // (9, 12). The test for 0 keeps the division from running on an empty travel.
        const int len = effectmath::length(d);
        o = len != 0 ? effectmath::scaled(d, fx::div64(SPRING_OFFSET, len)) : basic_sVector<int>();
    }
    // Without an offset neither effect is queued, and the object stays where transition() put it.
    if (effectmath::isZero(o)) return;
    const unsigned half = m_duration >> 1;
    MoveLinearEffect* glide = new MoveLinearEffect(destination + o, true, 0, half);
    glide->setBlocking(true);
    subscribeListenerToEffect(glide);
    subscribeEffectToCancellationEvent(glide);
    object->pushEffect(glide);
    SpringEffect* spring = new SpringEffect(destination, false, SPRING_STIFFNESS, SPRING_DAMPING, 0, half);
    subscribeListenerToEffect(spring);
    subscribeEffectToCancellationEvent(spring);
    object->pushEffect(spring);
}

void BatchTransition::subscribeListenerToEffect(EffectObject* effect)
{
    if (!effect || !m_listener || effect->isSubscribed(m_listener)) return;
    effect->subscribe(m_listener);
}

void BatchTransition::subscribeEffectToCancellationEvent(EffectObject* effect)
{
    // Here the effect is the listener and this object the sender. A null effect is accepted
    // because transition() passes its delay effect even when no delay was asked for.
    if (!effect || isSubscribed(effect)) return;
    subscribe(effect);
}

void BatchTransition::cancelTransition(bool finish)
{
    // Reaches effects of earlier transition() calls on this object too, since subscriptions are
    // not dropped between calls.
    send(TemplateEffectStopEvent<Object>{finish});
}

} // namespace dslib
