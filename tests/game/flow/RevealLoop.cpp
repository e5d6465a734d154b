/*
 * Runs the title on the built demo data with everything that could vary between runs pinned down:
 * silent sounds of known length, a scripted pen, a fixed random source and a clock that moves only
 * by step(). SetUp lays these over the base loop and TearDown puts the random source back. Tests
 * then advance through step() or stepUntilState() and look up what was played with contains().
 */
#include "RevealLoop.h"

#include <filesystem>

#include "app/PlatformHost.h"
#include "port/Display.h"
#include "support/SoundFiles.h"

namespace flowtest {

namespace {

// Every voice and effect of the two screens, so that each start is logged and
// lasts a known time (300 ms, 18 frames).
const char* const SOUNDS[] = {
    "Global_Mus_UI.ogg",
    "Cheer_ResultScreen.ogg",
    "Results_Congrats_VX.ogg",
    "Results_Congrats_PW.ogg",
    "Results_Congrats_SB.ogg",
    "LAL_Intro_Bront_VX.ogg",
    "LAL_Intro_Bront_PW.ogg",
    "LAL_Intro_Bront_TW.ogg",
    "LAL_Intro_Bront_Gen.ogg",
    "Dedave_Bront_ChooseLetter_1.ogg",
    "Global_Klom_Yeah_2.ogg",
    "Dedave_Bront_LearnedLetter.ogg",
    "Dedave_Bront_LearnedLetter_2.ogg",
    "Dedave_Bront_LearnedLetter_3.ogg",
    "Dedave_Klom_CantWait.ogg",
    "Dedave_Bront_MachineOn.ogg",
    "Dedave_Bront_WipeSmoke.ogg",
    "Dedave_Bront_WipeSmoke_Short.ogg",
    "Dedave_SFX_LetterConfirm.wav",
    "Dedave_SFX_MachineRun.ogg",
    "Dedave_SFX_WipeSmoke.wav",
    "Dedave_Stinger_Reveal.ogg",
    "Dedave_Nar_Help_ChooseLetter.ogg",
    "Dedave_Nar_Help_MachineOn.ogg",
    "Dedave_Nar_Help_WipeSmoke.ogg",
    "h_KROM_MenuSelectSfx_6.ogg",
    "h_KROM_DefaultClickSfx_6.ogg",
    "Global_Bront_AwesomeJob.ogg",
    "Global_Klom_Awesome.ogg",
};

} // namespace

void RevealLoop::SetUp()
{
    TitleLoop::SetUp();
    // A skip or fatal failure in the base only returns from the base, so it has to be checked
    // here.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!useBuiltData()) {
        // Data that is merely absent skips the test; a failure already recorded while loading it
        // stands.
        if (!HasFailure()) GTEST_SKIP() << "the demo data is not built";
        return;
    }
    for (const char* name : SOUNDS)
        testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 300);
    // 26 letters, two speakers and two kinds make 104 files, such as Global_Bront_Ltr_A.ogg.
    for (char c = 'A'; c <= 'Z'; ++c)
        for (const char* who : {"Bront", "Nar"})
            for (const char* what : {"Ltr", "Snd"})
                testsupport::writeSilentWav(
                    m_dir / (std::string("install/audio/Global_") + who + "_" + what + "_" + c + ".ogg"), 300);
    m_pen = new testsupport::ScriptedPen();
    game::the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
    m_previousRandom = game::setProgressRandomSource(&m_random);
    // The engine's first frame measures its time from wherever the frame
    // count stood before: let it pass first.
    step();
    DSLIBI_SetScreenBrightness(0);
    // Set last, so TearDown restores the random source only when it was really replaced.
    m_dataReady = true;
}

void RevealLoop::TearDown()
{
    if (m_dataReady) game::setProgressRandomSource(m_previousRandom);
    TitleLoop::TearDown();
}

void RevealLoop::step()
{
    // The clock moves before the events and the frame, so both see the new time. At 17 ms a step,
    // a 300 ms sound ends within 18 steps.
    advanceMs(17);
    platform::PumpEvents();
    frame();
}

bool RevealLoop::stepUntilState(int id, int limit)
{
    return untilState(id, limit, [this] { step(); });
}

bool RevealLoop::contains(const std::vector<std::string>& files, const std::string& name)
{
    for (const std::string& f : files)
        if (f == name) return true;
    return false;
}

} // namespace flowtest
