#pragma once
// The title's own start-up on a real engine frame loop: the title's service
// table with every engine service, the title's hooks and states, the platform
// configured in a temporary folder, a GL ES context on Mesa and a clock that
// advances one 60 Hz period per frame. Each frame is the host's engine frame
// (NCT_RunFrame), so the screen brightness is drawn as on the device.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/BaseGame.h"
#include "dslib/core/RootObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "platform/PlatformFixture.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"

namespace flowtest {

// A save manager that notes the engine frame of each load.
class CountingSave : public save::Save {
public:
    bool loadGame() override;
    std::vector<std::uint32_t> loads;
};

class TitleLoop : public platformtest::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the splash logo as the data build renders it.
    void provideSplashArt(bool tablet);
    // One engine frame.
    virtual void frame();
    // Frames until the current state has the id (at most limit); false when
    // it never came.
    bool runUntilState(int id, int limit);
    // The same, advancing the title with `advance` instead of one frame.
    bool untilState(int id, int limit, const std::function<void()>& advance);
    std::vector<std::string> audioLog() const;
    // The sound files started since the audio log had `from` lines, in order,
    // by file name (without their folders).
    std::vector<std::string> startedSince(std::size_t from) const;
    // The same without their extensions.
    std::vector<std::string> soundsStartedSince(std::size_t from) const;
    // Only the voice lines of `heard`: sound effects, music, the interface's
    // sounds (clicks, the level-up fanfare) and the ball machine's picture
    // words left out.
    static std::vector<std::string> voiceLinesOf(const std::vector<std::string>& heard);
    // The exit codes of the activity-exit records in the usage log, in order.
    std::vector<int> exitCodes() const;
    // Puts the built voice files in the install folder: the title's own
    // (symlinked, with their real lengths), or silent ones of `ms` under the
    // same names, so that a visit's lines pass in few frames in the order the
    // child hears them. False when the data is not built.
    bool provideVoices(bool real, int ms = 100);
    // Reads the built demo data as the running title does: the file archive,
    // the resource file and plain files from the install folder. False when
    // the data is not built (the caller skips).
    bool useBuiltData();
    // A machine's visit as the child plays it: the built data and voices
    // (provideVoices), the platform's shared art, the sparkle presets and a
    // scripted pen (`pen`), on the handheld's 320x240 screen, which TearDown
    // gives back. False when the data is not built (the caller skips).
    bool playOnHandheld(bool realVoices);
    // From here on the frames run whole but draw nothing (the GL context
    // stays current without a surface): for a test that only listens or
    // reads records, where drawing would be most of each frame's cost.
    void drawNothing();

public:
    // A character's line as its voice started: the character whose say
    // queued it ("Klom", "Bront", "Fennet", "Nubbo") and the line.
    struct LineSaid {
        std::string character, line;
    };

protected:
    // Every character's line said since SetUp. Each is held to the voice
    // data/audio/lines.txt records it in (a letter's name or sound to the
    // speaker its file is named for) as it is said: a line said in another
    // voice fails the test there, wherever the title took it from.
    static const std::vector<LineSaid>& linesSaid();
    // Until TearDown, the line counts as recorded in `speaker`'s voice: a
    // test of the check plants a line the title says in a voice not its own.
    static void plantSpeaker(const std::string& line, const std::string& speaker);

    dslib::BaseGame& game() { return *game::the.game; }
    std::uint32_t frames() const { return dslib::RootObject::ms_frameCount - m_firstFrame; }

    std::unique_ptr<testsupport::GlContext> m_gl;
    CountingSave* m_save = nullptr;
    std::deque<std::vector<std::uint8_t>> m_pictures; // registered in RAM
    bool m_started = false;
    testsupport::ScriptedPen* pen = nullptr;

private:
    bool m_builtData = false;
    dslib::GlobalTable* m_engineTable = nullptr;
    int m_brightness = 0;
    std::uint32_t m_firstFrame = 0;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
};

} // namespace flowtest
