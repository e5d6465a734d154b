#pragma once
// One screen transition applied to a whole set of scene objects: move in,
// move out, fade in, fade out, or fade and scale. For each object the needed
// effects are built (behind a random delay when asked) and queued on the
// object's own effect list, so the objects animate on their own afterwards.
// One optional listener hears every effect finish; cancelTransition stops the
// subscribed effects at once; transition() answers the object whose effects
// end last, so a caller can wait for the whole set by watching one object.
//
// The transition object may be destroyed right after the call: the effects
// keep running, only the cancellation path goes with it. The finish listener
// must outlive the effects.

#include "dslib/core/EffectObject.h"
#include "dslib/core/Flags.h"
#include "dslib/core/Vector.h"

#include <cstdint>
#include <vector>

namespace dslib {

class Object;

class BatchTransition : public Sender<TemplateEffectStopEvent<Object>> {
public:
    enum TransitionType {
        TRANSITION_MOVE_IN = 0,
        TRANSITION_MOVE_OUT = 1,
        TRANSITION_FADE_IN = 2,
        TRANSITION_FADE_OUT = 3,
        TRANSITION_FADE_SCALE = 4, // and any other value
    };
    enum : unsigned {
        FLAG_ABOVE = 0x8,
        FLAG_RIGHT = 0x10,
        FLAG_BELOW = 0x20,
        FLAG_LEFT = 0x40,
        FLAG_UNIFORM_START = 0x80,
        FLAG_UNIFORM_END = 0x100,
        FLAG_SPRING = 0x200,
        FLAG_RANDOM_DELAY = 0x400,
        FLAG_FADE_TO_OWN_OPACITY = 0x800,
        FLAG_GROW = 0x1000,
    };
    using FinishListener = Listener<TemplateEffectFinishEvent<Object>>;

    BatchTransition(unsigned duration, unsigned margin, unsigned maxDelay, unsigned minDelay, FinishListener* listener);
    ~BatchTransition() override;

    void setUniformStartPos(const basic_sVector<int>& position) { m_uniformStart = position; }
    void setUniformEndPos(const basic_sVector<int>& position) { m_uniformEnd = position; }

    // Runs the transition on every non-null object not in the exclusion
    // list; answers the object that finishes last (the first of equals), or null.
    Object* transition(std::vector<Object*>& objects, std::vector<Object*>& excluded, TransitionType type,
                       Flags<unsigned> flags);
    Object* transition(std::vector<Object*>& objects, TransitionType type, Flags<unsigned> flags);

    // Stops every effect subscribed to cancellation; with finish true each
    // still-alive effect ends as at its natural end (moves snap onto their
    // destinations) and the finish listener hears it.
    void cancelTransition(bool finish);

    // The off-screen (or uniform) place for a position.
    basic_sVector<int> getModifiedPosition(const basic_sVector<int>& position, Flags<unsigned> flags,
                                           TransitionType type) const;
    void moveTransition(Object* object, basic_sVector<int> destination);
    void springingMoveTransition(Object* object, basic_sVector<int> destination, Flags<unsigned> flags);

    void subscribeListenerToEffect(EffectObject* effect);
    void subscribeEffectToCancellationEvent(EffectObject* effect);

private:
    FinishListener* m_listener;
    basic_sVector<int> m_uniformStart;
    basic_sVector<int> m_uniformEnd;
    std::uint32_t m_duration;
    std::uint32_t m_margin;
    std::uint32_t m_minDelay;
    std::uint32_t m_delayRange;
};

} // namespace dslib
