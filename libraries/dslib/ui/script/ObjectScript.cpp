/*
 * Runs script commands against a scene object, in layers chosen by opcode. SpriteObjectScript
 * handles its own range and passes the rest to ObjectScript, which does the same towards
 * ScriptPlayer. Queries give their answer through setResult, and setters change the target
 * directly.
 */
#include "dslib/ui/script/ObjectScript.h"

#include "dslib/core/Object.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"

namespace dslib {

namespace {

using Fx = X<int, 12u>;

// One component of a vector: 0 is x, 1 is y, 2 is z.
Fx& component(basic_sVector<int>& v, unsigned axis)
{
    // Answers a reference, so the same call serves to read an axis and to assign it.
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The sprite keeps rotations at 256 times the script's units.
constexpr int ROTATION_FACTOR = 256;

} // namespace

ObjectScript::~ObjectScript() = default;

void ObjectScript::evaluate(const ScriptCommand* command, Object* target)
{
    // The null tests come first so that the opcode and arguments are read only from a complete
    // command.
    if (!command || !command->arguments || command->opcode < OP_SET_X || command->opcode > OP_IS_VISIBLE) {
        ScriptPlayer::evaluate(command, target);
        return;
    }
    // With no target even a setter leaves 0 as the result.
    if (!target) {
        setResult(0);
        return;
    }
    const int value = command->arguments->value[0];
    const basic_sVector<int>& position = target->getPosition();
    switch (command->opcode) {
    // The whole vector is replaced: the other axis is rebuilt from its toInt value and z from a
    // default Fx. The argument is complete before setPosition runs, so reading through the
    // position reference is still valid here.
    case OP_SET_X: target->setPosition(basic_sVector<int>(Fx(value), Fx(position.y.toInt()), Fx())); break;
    case OP_GET_X: setResult(position.x.toInt()); break;
    case OP_SET_Y: target->setPosition(basic_sVector<int>(Fx(position.x.toInt()), Fx(value), Fx())); break;
    case OP_GET_Y: setResult(position.y.toInt()); break;
    case OP_SHOW: target->setVisible(true); break;
    case OP_HIDE: target->setVisible(false); break;
    default: // OP_IS_VISIBLE
        // Visible answers 2, unlike the sprite's yes-or-no queries, which answer 1.
        setResult(target->hasFlag(Object::FLAG_VISIBLE) ? 2 : 0);
        break;
    }
}

SpriteObjectScript::~SpriteObjectScript() = default;

void SpriteObjectScript::evaluate(const ScriptCommand* command, Object* target)
{
    // Opcode 37 therefore goes down one level, and opcode 13 goes down two.
    if (!command || !command->arguments || command->opcode < OP_SPRITE_FIRST || command->opcode > OP_SPRITE_LAST) {
        ObjectScript::evaluate(command, target);
        return;
    }
    // The cast gives null for a null target as well as for another kind of object, so one sprite
    // test further down covers both.
    auto* spriteObject = dynamic_cast<SpriteObject*>(target);
    Sprite* sprite = spriteObject ? spriteObject->getSprite() : nullptr;
    const int value = command->arguments->value[0];
    switch (command->opcode) {
    case 43:
    case 44:
    case 48:
    case 52:
        // Not sprite commands after all: the object script's (none of them does anything).
        ObjectScript::evaluate(command, target);
        return;
    case OP_IS_PLAYING:
    case OP_IS_FLIP_X:
    case OP_IS_FLIP_Y:
    case OP_GET_ROTATION_X:
    case OP_GET_ROTATION_Y:
    case OP_GET_ROTATION_Z:
    case 47:
    case 51:
    case 66:
        // Set before the sprite test. The queries with a real answer overwrite it in the second
        // switch, while 47, 51 and 66 keep the 0.
        setResult(0); // also the answer without a sprite
        break;
    default: break;
    }
    if (!sprite) return;
    // A copy, so changing one axis and writing the vector back keeps the other two.
    basic_sVector<int> rotation = sprite->getRotation();
    switch (command->opcode) {
    case OP_SET_ANIMATION: sprite->setAnimation(static_cast<unsigned>(value)); break;
    case OP_PLAY: sprite->play(false); break;
    case OP_IS_PLAYING: setResult(sprite->isPaused() ? 0 : 1); break;
    case OP_SET_FLIP_X: sprite->setFlag(Sprite::FLAG_MIRROR_X, value != 0); break;
    case OP_IS_FLIP_X: setResult((sprite->getFlags() & Sprite::FLAG_MIRROR_X) ? 1 : 0); break;
    case OP_SET_FLIP_Y: sprite->setFlag(Sprite::FLAG_MIRROR_Y, value != 0); break;
    case OP_IS_FLIP_Y: setResult((sprite->getFlags() & Sprite::FLAG_MIRROR_Y) ? 1 : 0); break;
    case OP_SET_ROTATION_X:
    case OP_SET_ROTATION_Y:
    case OP_SET_ROTATION_Z: {
        // The opcode's distance from the X opcode picks the axis: 58 - 57 = 1 is y. A value of 90
        // is stored as raw 23040. The product is taken unsigned so that a large value wraps
        // instead of overflowing a signed int.
        component(rotation, command->opcode - OP_SET_ROTATION_X) =
            Fx::fromRaw(static_cast<int>(static_cast<std::uint32_t>(value) * ROTATION_FACTOR));
        sprite->setRotation(rotation);
        break;
    }
    // A raw value of -300 reads as -2 here, where a division would give -1.
    case OP_GET_ROTATION_X:
    case OP_GET_ROTATION_Y:
    case OP_GET_ROTATION_Z:
        // Divided by 256 rounded down: an arithmetic shift, not a division.
        setResult(component(rotation, command->opcode - OP_GET_ROTATION_X).raw() >> 8);
        break;
    default: break; // 45, 46, 49, 50, 63, 64, 65 and the constant answers above
    }
}

} // namespace dslib
