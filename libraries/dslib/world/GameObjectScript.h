#pragma once
// The script player for world objects: the sprite-object script as it is.
// Position commands go through the world object's own setPosition, so a
// scripted move re-files the object in the space partition like any other.

#include "dslib/ui/script/ObjectScript.h"

namespace dslib {

class GameObjectScript : public SpriteObjectScript {
public:
    GameObjectScript() = default;
    explicit GameObjectScript(const ScriptProgram* program) : SpriteObjectScript(program) {}
    ~GameObjectScript() override;

    void evaluate(const ScriptCommand* command, Object* target) override;
};

} // namespace dslib
