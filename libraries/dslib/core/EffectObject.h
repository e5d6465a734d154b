#pragma once

// Base of every effect on scene objects: an effect batch can stop any of them
// through its stop event.

#include "dslib/core/TemplateEffect.h"

namespace dslib {

class Object;

class EffectObject : public TemplateEffect<Object>, public Listener<TemplateEffectStopEvent<Object>> {
public:
    EffectObject(unsigned startFrame, unsigned endFrame);
    ~EffectObject() override;

    // Stop with finish false: just ends. With finish true: ends with the stop
    // hook and the finish event, as at a natural end (once).
    void receive(const Event<TemplateEffectStopEvent<Object>>& event) override;
};

} // namespace dslib
