// A line given to a character of another voice, or played with no speaker,
// planted in each way the title says lines and in each way around the types,
// in code no run reaches: each must fail to compile, the compiler naming the
// planted line, while its twin, the same line said in its right voice just
// above it, compiles (tests/data/planted/PlantedVoices.cmake compiles the
// file once per PLANT with the title's compiler, gcc, and flags: no error may
// lie in the twin, after "// right", and each planted line naming the line,
// after "// planted", must hold an error for the case's reason naming it).
// Each case plants one statement, so that each door around the types (a
// private call, constructor or step, a missing overload taking a name) is
// watched by a case of its own. A line missing from lines.txt fails its
// twin, so it fails the case. PLANT 0 holds every form with the right voices
// and must compile.

#include "dslib/core/BrontSound.h"
#include "game/foundation/Cast.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include <bit>
#include <vo/Lines.h>

namespace planted_voices {

using game::ics::NO_WAIT;
using game::ics::WAIT;

#if PLANT == 0
// Every form, each with its own voice.
void rightVoices(game::Nubbo& nubbo, game::Klomper& klomper, game::ics::Cutscene& cutscene, game::CVActor* host)
{
    cutscene.dialog(&nubbo, vo::Global_Nubbo_Awesome, 7, WAIT, 20, false);
    nubbo.say(vo::VX_Nubbo_Catch, 7, 20, false);
    const auto nubboSays = [&](const auto& line) { nubbo.say(line, 7, 20, false); };
    nubboSays(vo::VX_Nubbo_TapLetter);
    static const vo::VoiceLine<vo::voice::Nubbo> encourage[] = {vo::Global_Nubbo_NextTime_1,
                                                                vo::Global_Nubbo_NextTime_2};
    nubbo.say(encourage[1], 7, 20, false);
    const auto line = vo::Global_Klom_Awesome;
    klomper.say(line, 7, 20, false);
    unsigned last = 0;
    cutscene.chooseAndPlayVO(&nubbo, vo::VX_Nubbo_NewLetter_, &last);
    cutscene.dialog(vo::voice::Klom{}, vo::Global_Klom_LettersFun, NO_WAIT, 0);
    cutscene.dialog(vo::Dedave_Nar_Help_WipeSmoke, WAIT, 20);
    game::Cast{host}.say(vo::Factory_Nubbo_Vaultrix_Yes, 7, 20, false);
    nubbo.say(vo::Intro_NubboFennet_5, 6, 0, false);
}

// What the voice queue plays with no character talking.
void rightOnTheVoiceQueue(dslib::BrontSound* sound, unsigned pick)
{
    game::queueVoice(sound, vo::ExitGame, true);
    game::queueVoice(sound, vo::Badge_Nar_Name_(pick), false);
    static const vo::VoiceLine<vo::voice::Nar> inactive[] = {vo::Factory_Nar_LAL_Inactive2,
                                                             vo::Factory_Nar_LAL_Inactive3};
    game::queueVoice(sound, inactive[pick % 2], false);
    game::queueVoice(sound, vo::fx::h_KROM_MenuSelectSfx_6, true);
    game::queueVoice(sound, vo::fx::Global_SFX_Meter_Drain, false);
    game::queueVoice(sound, vo::letterLine<vo::voice::QF>(pick, 0), true);
    game::queueVoice(sound, vo::letterLine<vo::voice::Fennet>(pick, 0), false);
    game::queueVoice(sound, vo::wordLine("cat", vo::WORD_MACHINE), false);
    game::queueVoice(sound, vo::letterSong(pick), false);
}
#elif PLANT == 1
// A direct call of the cutscene queue's dialog.
void direct(game::Fennet& fennet, game::Nubbo& nubbo, game::ics::Cutscene& cutscene)
{
    // right
    cutscene.dialog(&fennet, vo::Global_Fennet_Right, 7, WAIT, 20, false);
    // planted
    cutscene.dialog(&nubbo, vo::Global_Fennet_Right, 7, WAIT, 20, false);
}
#elif PLANT == 2
// A new helper: the line passes through it to the character.
struct Machine {
    game::Fennet& m_fennet;
    game::Nubbo& m_nubbo;
    template <class Line>
    void fennetSays(const Line& line)
    {
        m_fennet.say(line, 7, 20, false);
    }
    template <class Line>
    void nubboSays(const Line& line)
    {
        m_nubbo.say(line, 7, 20, false);
    }
    // right
    void rightVoice() { fennetSays(vo::Global_Fennet_Right); }
    // planted
    void neverReached() { nubboSays(vo::Global_Fennet_Right); }
};
#elif PLANT == 3
// A table a line is picked from at run time.
void table(game::Fennet& fennet, game::Nubbo& nubbo, unsigned pick)
{
    // right
    static const vo::VoiceLine<vo::voice::Fennet> praise[] = {vo::Global_Fennet_Right, vo::Global_Fennet_GreatJob};
    fennet.say(praise[pick % 2], 7, 20, false);
    // planted
    static const vo::VoiceLine<vo::voice::Nubbo> encourage[] = {vo::Global_Nubbo_NextTime_1, vo::Global_Fennet_Right,
                                                                vo::Global_Nubbo_NextTime_3};
    nubbo.say(encourage[pick % 3], 7, 20, false);
}
#elif PLANT == 4
// A variable holding the line.
void variable(game::Fennet& fennet, game::Nubbo& nubbo)
{
    const auto line = vo::Global_Fennet_Right;
    // right
    fennet.say(line, 7, 20, false);
    // planted
    nubbo.say(line, 7, 20, false);
}
#elif PLANT == 5
// The companion's cheer after the letter reveal, where it is a sprite: a
// line of another voice queued in his.
void reveal(game::ics::Cutscene& cutscene)
{
    // right
    cutscene.dialog(vo::voice::Nubbo{}, vo::Global_Nubbo_Awesome, NO_WAIT, 0);
    // planted
    static const vo::VoiceLine<vo::voice::Klom> cheers[] = {vo::Global_Klom_Awesome, vo::Global_Nubbo_Awesome};
    cutscene.dialog(vo::voice::Klom{}, cheers[1], NO_WAIT, 0);
}
#elif PLANT == 6
// The companion's line queued with no voice at all, as the narrator's are.
void revealWithoutAVoice(game::ics::Cutscene& cutscene)
{
    // right
    cutscene.dialog(vo::voice::Klom{}, vo::Global_Klom_LettersFun, NO_WAIT, 0);
    // planted
    cutscene.dialog(vo::Global_Klom_LettersFun, NO_WAIT, 0);
}
#elif PLANT == 7
// A character's line put on the voice queue, where no character says it.
void onTheVoiceQueue(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::queueVoice(sound, vo::Global_Fennet_Right, false);
}
#elif PLANT == 8
// A character's line queued by file name, as only the cutscene queue may.
void byName(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::queueVoice(sound, "Global_Fennet_Right.ogg", {});
}
#elif PLANT == 9
// A family of the title's own, filled with another voice's line.
void familyFromNames(game::Fennet& fennet, game::Nubbo& nubbo)
{
    // right
    fennet.say(vo::Global_Fennet_Right, 7, 20, false);
    // planted
    nubbo.say(vo::VoiceFamily<vo::voice::Nubbo, 1>{{"Global_Fennet_Right"}}(1), 7, 20, false);
}
#elif PLANT == 10
// A line type of the title's own, in Nubbo's voice with Fennet's file.
void lineOfItsOwn(game::Fennet& fennet, game::Nubbo& nubbo)
{
    // right
    fennet.say(vo::Global_Fennet_Right, 7, 20, false);
    // planted
    struct Mine : vo::VoiceLine<vo::voice::Nubbo> {
        constexpr Mine() : VoiceLine("Global_Fennet_Right") {}
    };
    nubbo.say(Mine{}, 7, 20, false);
}
#elif PLANT == 11
// A step of the cutscene queue made by hand, with no speaker.
void madeByHand(game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    delete new Cutscene::SoundSegment(Cutscene::SEGMENT_DIALOG, "Global_Fennet_Right", NO_WAIT);
}
#elif PLANT == 12
// The line played as the cutscene queue's effect.
void asTheQueuesEffect(game::ics::Cutscene& cutscene)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    cutscene.playSFX("Global_Fennet_Right");
}
#elif PLANT == 13
// The line played as an effect by the title's sound calls.
void asAnEffect(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::playEffect(sound, "Global_Fennet_Right.ogg");
}
#elif PLANT == 14
// The line handed to the sound service's inner call by file name.
void throughTheEngine(game::ics::Cutscene& cutscene, dslib::BrontSound& sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    sound.playSoundInternal("Global_Fennet_Right.ogg", 80, 1, false);
}
#elif PLANT == 15
// The line played as an effect at a volume of its own, by file name.
void asAnEffectAtAVolume(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::playEffect(sound, "Global_Fennet_Right.ogg", 60);
}
#elif PLANT == 16
// The line played as the music by the title's sound calls.
void asTheMusic(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::playMusic(sound, "Global_Fennet_Right.ogg", 51, false);
}
#elif PLANT == 17
// The line handed to the sound service as an effect.
void throughTheEnginesEffects(game::ics::Cutscene& cutscene, dslib::BrontSound& sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    sound.playSFX("Global_Fennet_Right.ogg", 80);
}
#elif PLANT == 18
// The line put on the sound service's voice queue.
void throughTheEnginesVoiceQueue(game::ics::Cutscene& cutscene, dslib::BrontSound& sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    sound.queueVO("Global_Fennet_Right.ogg", false);
}
#elif PLANT == 19
// The line handed to the sound service as the music.
void throughTheEnginesMusic(game::ics::Cutscene& cutscene, dslib::BrontSound& sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    sound.playMusic("Global_Fennet_Right.ogg", 51, false);
}
#elif PLANT == 20
// An actor's step made by hand: Nubbo saying Fennet's line.
void actorStepByHand(game::Nubbo& nubbo, game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    delete new Cutscene::ActorDialogSegment(&nubbo, nullptr, "Global_Fennet_Right", 7, NO_WAIT, "Nubbo");
}
#elif PLANT == 21
// A character's step made by hand.
void characterStepByHand(game::Nubbo& nubbo, game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    delete new Cutscene::CharacterDialogSegment(&nubbo, nullptr, "Global_Fennet_Right", {}, NO_WAIT);
}
#elif PLANT == 22
// A queued step copied, given another file and queued by hand.
game::ics::Cutscene::SoundSegment* renamed(const game::ics::Cutscene& cutscene, const char* name)
{
    using game::ics::Cutscene;
    auto* step = new Cutscene::SoundSegment(*static_cast<const Cutscene::SoundSegment*>(cutscene.getFrontSegment()));
    step->name = name;
    return step;
}
void queuedByHand(game::ics::Cutscene& cutscene)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    cutscene.queueSegment(renamed(cutscene, "Global_Fennet_Right"), false);
}
#elif PLANT == 23
// A queued step copied, given another file and started by hand.
void startedByHand(game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    Cutscene::SoundSegment step(*static_cast<const Cutscene::SoundSegment*>(cutscene.getFrontSegment()));
    Cutscene::startDialogSegment((step.name = "Global_Fennet_Right", &step));
}
#elif PLANT == 24
// The cutscene queue's key made of a byte, to queue a file by name.
void keyOfAByte(game::ics::Cutscene& cutscene, dslib::BrontSound* sound)
{
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    game::queueVoice(sound, "Global_Fennet_Right.ogg", std::bit_cast<game::CutsceneVoiceKey>('\0'));
}
#elif PLANT == 25
// A queued step copied, given a line's file and started as an effect.
void effectStartedByHand(game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    Cutscene::SoundSegment step(*static_cast<const Cutscene::SoundSegment*>(cutscene.getFrontSegment()));
    Cutscene::startSFXSegment((step.name = "Global_Fennet_Right", &step));
}
#elif PLANT == 26
// An actor's queued step copied, given another voice's file and started by
// hand.
void actorStepStartedByHand(game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    Cutscene::ActorDialogSegment step(*static_cast<const Cutscene::ActorDialogSegment*>(cutscene.getFrontSegment()));
    Cutscene::startActorDialogSegment((step.line = "Global_Fennet_Right", &step));
}
#elif PLANT == 27
// A character's queued step copied, given another voice's file and started
// by hand.
void characterStepStartedByHand(game::ics::Cutscene& cutscene)
{
    using game::ics::Cutscene;
    // right
    cutscene.dialog(vo::voice::Fennet{}, vo::Global_Fennet_Right, NO_WAIT, 0);
    // planted
    Cutscene::CharacterDialogSegment step(
        *static_cast<const Cutscene::CharacterDialogSegment*>(cutscene.getFrontSegment()));
    Cutscene::startCharacterDialogSegment((step.line = "Global_Fennet_Right", &step));
}
#endif

} // namespace planted_voices
