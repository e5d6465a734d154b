/*
 * Ignores each command it is given and reads the wipe speed from the shared script variables.
 */
#include "dslib/ui/script/SlideShowScript.h"

namespace dslib {

SlideShowScript::~SlideShowScript() = default;

void SlideShowScript::evaluate(const ScriptCommand*, Object*)
{}

int SlideShowScript::getWipeSpeed() const
{
    return isGlobalVarSet("wipeSpeed") ? getGlobalVar("wipeSpeed") : fx::ONE;
}

} // namespace dslib
