/*
 * A stop event without finish only clears m_alive, skipping the work that finish() does for the
 * other kind.
 */
#include "dslib/core/EffectObject.h"

namespace dslib {

EffectObject::EffectObject(unsigned startFrame, unsigned endFrame) : TemplateEffect<Object>(startFrame, endFrame)
{}

EffectObject::~EffectObject() = default;

void EffectObject::receive(const Event<TemplateEffectStopEvent<Object>>& event)
{
    if (!event.getData().finish) {
        m_alive = false;
        return;
    }
    finish();
}

} // namespace dslib
