#pragma once
// The native form of a compiled script: commands, their argument records and
// programs. They are built by ScriptData from checked program bytes and live
// as long as the ScriptData that made them; players only point into them.

#include <cstdint>

namespace dslib {

struct ScriptCommand;

// A record sent to a player's listeners by opcode 20; the first field is the
// event code (the slide show turns its pages on code 2).
struct ScriptEvent {
    int code = 0;
};

// One program: command pointers in order, the last one of opcode 0. A null
// entry is skipped.
struct ScriptProgram {
    const ScriptCommand* const* commands = nullptr;
    unsigned length = 0;
};

// The arguments of one command. Every opcode reads only the fields its
// layout names: up to three integer words, two expressions (the left and
// right operand of a condition, or the one expression of a set or wait), a
// name or text, a program or an event.
struct ScriptArguments {
    int value[3] = {0, 0, 0};
    const ScriptCommand* expr[2] = {nullptr, nullptr};
    const char* name = nullptr;
    const ScriptProgram* program = nullptr;
    const ScriptEvent* event = nullptr;
};

struct ScriptCommand {
    std::uint32_t opcode = 0;
    const ScriptArguments* arguments = nullptr; // never null in loaded data
};

// The argument word kinds of the program format, per opcode.
enum class ScriptArg : std::uint8_t { None, Int, Expr, Name, Program, Event };

struct ScriptLayout {
    ScriptArg word[3];
};

// The argument layout of an opcode. The object scripts' commands without a
// value take nothing; opcodes no player knows take three plain integers,
// which nothing reads.
ScriptLayout scriptLayout(std::uint32_t opcode);

// The opcodes every player understands. 33 and up belong to derived players.
enum ScriptOpcode : std::uint32_t {
    OP_END = 0,
    OP_IF = 1,
    OP_ELSE = 2,
    OP_PRINT = 3,
    OP_RANDOM = 4,
    OP_RESTART = 5,
    OP_GET_LOCAL = 6,
    OP_SET_LOCAL = 7,
    OP_ADD_LOCAL = 8,
    OP_GET_GLOBAL = 9,
    OP_SET_GLOBAL = 10,
    OP_ADD_GLOBAL = 11,
    OP_VALUE = 12,
    OP_WAIT = 13,
    OP_PUSH_COUNTER = 14,
    OP_POP_COUNTER = 15,
    OP_JUMP_SAVED = 16,
    OP_JUMP_RELATIVE = 17,
    OP_CALL = 18,
    OP_LOAD = 19,
    OP_SEND_EVENT = 20,
    OP_NOP_21 = 21,
    OP_NOP_22 = 22,
    OP_NOP_23 = 23,
    OP_KEYS_HELD = 24,
    OP_KEYS_PRESSED = 25,
    OP_TOUCHING = 26,
    OP_NEW_TOUCH = 27,
    OP_KEY_OR_TOUCH = 28,
    OP_SET_TIMER = 29,
    OP_TIMER_EXPIRED = 30,
    OP_DELETE_TIMER = 31,
    OP_CONDITION = 32,
    OP_BASE_COUNT = 33,
    // Object scripts
    OP_SET_X = 33,
    OP_GET_X = 34,
    OP_SET_Y = 35,
    OP_GET_Y = 36,
    OP_SHOW = 37,
    OP_HIDE = 38,
    OP_IS_VISIBLE = 39,
    // Sprite object scripts
    OP_SET_ANIMATION = 40,
    OP_PLAY = 41,
    OP_IS_PLAYING = 42,
    OP_SET_FLIP_X = 53,
    OP_IS_FLIP_X = 54,
    OP_SET_FLIP_Y = 55,
    OP_IS_FLIP_Y = 56,
    OP_SET_ROTATION_X = 57,
    OP_SET_ROTATION_Y = 58,
    OP_SET_ROTATION_Z = 59,
    OP_GET_ROTATION_X = 60,
    OP_GET_ROTATION_Y = 61,
    OP_GET_ROTATION_Z = 62,
    OP_SPRITE_FIRST = 40,
    OP_SPRITE_LAST = 66,
};

} // namespace dslib
