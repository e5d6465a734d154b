#pragma once
// Lines, effects and tunes of names of the tests' own, which only the
// generated header <vo/Lines.h> makes in the title.

#include <cstddef>
#include <string>

#include "game/foundation/VoiceLine.h"

namespace testsupport {

struct MadeUpSounds {
    template <class V>
    static constexpr vo::VoiceLine<V> line(const char* name)
    {
        return vo::VoiceLine<V>(name);
    }
    template <class V, std::size_t N>
    static constexpr vo::VoiceFamily<V, N> family(const char* const (&names)[N])
    {
        return vo::VoiceFamily<V, N>(names);
    }
    static constexpr vo::Effect effect(const char* name) { return vo::Effect(name); }
    static constexpr vo::Tune tune(const char* name) { return vo::Tune(name); }
};

// The file an effect plays: its name, an ".ogg" file when it has no extension.
inline std::string fileOf(const vo::Effect& effect)
{
    const std::string name = effect.name();
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    return tail == ".wav" || tail == ".ogg" ? name : name + ".ogg";
}

} // namespace testsupport
