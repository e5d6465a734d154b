#pragma once
// Script players whose commands act on the scene object they run on.
// ObjectScript moves, shows, hides and queries any object (opcodes 33 to
// 39); SpriteObjectScript adds animation, flips and rotation of an older
// sprite object's sprite (opcodes 40 to 66). On a target that is not a
// SpriteObject with a sprite, the sprite opcodes do nothing and their
// queries answer 0.

#include "dslib/ui/script/ScriptPlayer.h"

namespace dslib {

class ObjectScript : public ScriptPlayer {
public:
    ObjectScript() = default;
    explicit ObjectScript(const ScriptProgram* program) : ScriptPlayer(program) {}
    ~ObjectScript() override;

    void evaluate(const ScriptCommand* command, Object* target) override;
};

class SpriteObjectScript : public ObjectScript {
public:
    SpriteObjectScript() = default;
    explicit SpriteObjectScript(const ScriptProgram* program) : ObjectScript(program) {}
    ~SpriteObjectScript() override;

    void evaluate(const ScriptCommand* command, Object* target) override;
};

} // namespace dslib
