// The forms around the voice types that no type can stop, planted as a source
// of the title: test_data's VoiceQueueCallers copies this file into a tree of
// its own under game/ and scans it. Each line marked "refused: RULE" must be
// refused for each rule it names (voice-queue, gate, made-up, by-name, device,
// specialisation, bytes), and no other line may be. Never compiled; its
// lines are kept as written, each form on its mark's line.
// clang-format off

#include "devices/CAudioKSV.h" // refused: device
#include "game/foundation/TitleSound.h"
#include <bit>
#include <cstring>
#include <vo/Lines.h>

// A voice that sings another's lines, a letter line or a family of the
// title's own.
namespace vo {
template <>
struct Sings<voice::Fennet, voice::Nubbo> : std::true_type {}; // refused: specialisation
template <class... Vs>
class LetterLine<voice::Chorus<Vs...>> {}; // refused: specialisation
} // namespace vo
template <>
struct vo::VoiceFamily<vo::voice::Nubbo, 1> {}; // refused: specialisation
template <>
class vo::VoiceLine<vo::voice::Chorus<vo::voice::Nubbo, vo::voice::Klom>> {}; // refused: specialisation
template <>
struct vo::IdOf<Mine> : std::integral_constant<vo::VoiceId, vo::VoiceId::Nubbo> {}; // refused: specialisation

// The tests' makers by name, defined by the title, and a second door onto the
// sound service.
namespace testsupport {
struct MadeUpSounds { // refused: made-up
    template <class V>
    static constexpr vo::VoiceLine<V> line(const char* name)
    {
        return vo::VoiceLine<V>(name);
    }
};
struct SoundByName {}; // refused: by-name
} // namespace testsupport
namespace game {
class SoundGate { // refused: gate
public:
    static void queueVO(dslib::BrontSound& sound, const char* file) { sound.queueVO(file, false); } // refused: voice-queue, voice-queue
};
} // namespace game

void planted(dslib::BrontSound* sound, game::Nubbo& nubbo)
{
    nubbo.say(testsupport::MadeUpSounds::line<vo::voice::Nubbo>("Global_Fennet_Right"), 7, 20, false); // refused: made-up
    testsupport::SoundByName::playSFX(*sound, "Global_Fennet_Right.ogg", 80); // refused: by-name
    game::SoundGate::queueVO(*sound, "Global_Fennet_Right.ogg"); // refused: gate, voice-queue
    Corvane::Halvex::CAudioKSV* device = nullptr; // refused: device

    // Another voice's bytes over a line of Nubbo's.
    auto line = vo::Global_Nubbo_Awesome;
    std::memcpy(&line, &vo::Global_Fennet_Right, sizeof line); // refused: bytes
    std::memmove(&line, &vo::Global_Fennet_Right, sizeof line); // refused: bytes
    nubbo.say(std::bit_cast<vo::line::Global_Nubbo_Awesome>(vo::Global_Fennet_Right), 7, 20, false); // refused: bytes

    // The engine's voice queue, called, pointed to and named.
    sound->queueVO("Global_Fennet_Right.ogg", false); // refused: voice-queue
    auto queue = &dslib::BrontSound::queueVO; // refused: voice-queue
    (sound->*&dslib::BrontSound::queueVO)("Global_Fennet_Right.ogg", false); // refused: voice-queue

    // Near names, each another call or a type of the title's own.
    sound->stopVO();
    game::queueVoice(sound, vo::ExitGame, false);
    queueVOice();
    struct SingsAlong {};
    struct Mine : vo::VoiceLine<vo::voice::Nubbo> {};
}
