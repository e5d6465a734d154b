// A line given to a character of another voice, planted in each way the
// title says lines, in code no run reaches: each must fail to compile, the
// compiler naming the planted line (tests/data/planted/PlantedVoices.cmake
// compiles it once per PLANT with the title's compiler and flags; a line
// queued by file name fails on the cutscene queue's key instead). PLANT 0
// holds every form with the right voices and must compile.

#include "game/foundation/Cast.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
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
void direct(game::Nubbo& nubbo, game::ics::Cutscene& cutscene)
{
    cutscene.dialog(&nubbo, vo::Global_Fennet_Right, 7, WAIT, 20, false);
}
#elif PLANT == 2
// A new helper: the line passes through it to the character.
struct Machine {
    game::Nubbo& m_nubbo;
    template <class Line>
    void nubboSays(const Line& line)
    {
        m_nubbo.say(line, 7, 20, false);
    }
    void neverReached() { nubboSays(vo::Global_Fennet_Right); }
};
#elif PLANT == 3
// A table a line is picked from at run time.
void table(game::Nubbo& nubbo, unsigned pick)
{
    static const vo::VoiceLine<vo::voice::Nubbo> encourage[] = {vo::Global_Nubbo_NextTime_1, vo::Global_Fennet_Right,
                                                                vo::Global_Nubbo_NextTime_3};
    nubbo.say(encourage[pick % 3], 7, 20, false);
}
#elif PLANT == 4
// A variable holding the line.
void variable(game::Nubbo& nubbo)
{
    const auto line = vo::Global_Fennet_Right;
    nubbo.say(line, 7, 20, false);
}
#elif PLANT == 5
// The companion's cheer after the letter reveal, where it is a sprite: a
// line of another voice queued in his.
void reveal(game::ics::Cutscene& cutscene)
{
    static const vo::VoiceLine<vo::voice::Klom> cheers[] = {vo::Global_Klom_Awesome, vo::Global_Nubbo_Awesome};
    cutscene.dialog(vo::voice::Klom{}, cheers[1], NO_WAIT, 0);
}
#elif PLANT == 6
// The companion's line queued with no voice at all, as the narrator's are.
void revealWithoutAVoice(game::ics::Cutscene& cutscene)
{
    cutscene.dialog(vo::Global_Klom_LettersFun, NO_WAIT, 0);
}
#elif PLANT == 7
// A character's line put on the voice queue, where no character says it.
void onTheVoiceQueue(dslib::BrontSound* sound)
{
    game::queueVoice(sound, vo::Global_Fennet_Right, false);
}
#elif PLANT == 8
// A character's line queued by file name, as only the cutscene queue may.
void byName(dslib::BrontSound* sound)
{
    game::queueVoice(sound, "Global_Fennet_Right.ogg", {});
}
#endif

} // namespace planted_voices
