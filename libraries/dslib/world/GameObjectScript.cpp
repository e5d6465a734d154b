/*
 * Passes each script command and its target unchanged to the sprite-object script.
 */
#include "dslib/world/GameObjectScript.h"

namespace dslib {

GameObjectScript::~GameObjectScript() = default;

void GameObjectScript::evaluate(const ScriptCommand* command, Object* target)
{
    SpriteObjectScript::evaluate(command, target);
}

} // namespace dslib
