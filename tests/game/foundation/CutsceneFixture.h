#pragma once
// The actor test table plus what the in-game cutscene engine and the effects
// manager reach: a platform with silent voice files on a clock that moves
// only when told, the sound service, an input hub with one source that
// counts how often it was switched off, and the screens (for the top root).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ActorFixture.h"
#include "app/PlatformHost.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/render/Screens.h"
#include "game/foundation/VoiceLine.h"
#include "support/MadeUpSounds.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace cutscenetest {

// A source that stays off while it has been switched off more often than on,
// as a counted device does: one enable too few leaves input dead.
class CountingSource : public dslib::InputSource {
public:
    const dslib::InputEvent* doGetInput() override { return &event; }
    dslib::InputSourceType doGetType() const override { return dslib::INPUT_SOURCE_DEVICE; }
    void doDisable(dslib::InputType) override { ++offCount; }
    void doEnable(dslib::InputType) override
    {
        if (offCount > 0) --offCount;
    }
    bool doIsEnabled(dslib::InputType) const override { return offCount == 0; }
    dslib::InputEvent event;
    int offCount = 0;
};

// The voice of the tests' talking actors.
struct TestVoice {
    static constexpr const char* name = "Test";
};

// A line of voice V made from its name, as the generated constants are.
template <class V>
struct LineIn : vo::VoiceLine<V> {
    constexpr LineIn(const char* name) : vo::VoiceLine<V>(testsupport::MadeUpSounds::line<V>(name)) {}
};
using Said = LineIn<TestVoice>;

// A talking actor as the cutscene engine drives it: it notes the states it
// was put into and the lines it was asked to say.
class Talker : public actortest::Actor {
public:
    using Voice = TestVoice;
    using Actor::Actor;
    unsigned getDefaultState() const { return 0; }
    void setState(unsigned state)
    {
        m_currentAnimState = state;
        states.push_back(state);
    }
    template <class Line>
    void say(const Line& line, unsigned, int, bool)
    {
        said.push_back(line.name());
    }
    std::vector<unsigned> states;
    std::vector<std::string> said;
};

class CutsceneTest : public actortest::ActorTest {
protected:
    static constexpr int LINE_MS = 1000; // every voice file plays one second

    void SetUp() override
    {
        ActorTest::SetUp();
        std::filesystem::create_directories(m_dir / "install/audio");
        for (const char* name : {"A", "B", "C", "tap"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name + ".ogg"), LINE_MS);
        m_config.installDir = m_dir / "install";
        m_config.dataDir = m_dir / "data";
        platform::SetClock([this] { return m_now; });
        std::string error;
        ASSERT_TRUE(platform::Configure(m_config, error)) << error;
        table.brontSound = new dslib::BrontSound();
        table.input = new dslib::Input();
        source = new CountingSource();
        table.input->registerInputSource(Ref<dslib::InputSource>(source));
        table.screens = new dslib::Screens();
    }
    void TearDown() override
    {
        delete table.screens;
        delete table.input;
        delete table.brontSound;
        table.screens = nullptr;
        table.input = nullptr;
        table.brontSound = nullptr;
        platform::Shutdown();
        platform::SetClock(nullptr);
        ActorTest::TearDown();
    }
    // Lets the voice-over playing now run out and the sound service notice.
    void finishVoice()
    {
        m_now += std::int64_t(LINE_MS + 100) * 1000000;
        table.brontSound->update();
    }
    bool inputOn() const { return table.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH); }

    testsupport::TempDir m_dir;
    platform::Config m_config;
    std::int64_t m_now = 1000000000;
    CountingSource* source = nullptr; // owned by the input hub
};

} // namespace cutscenetest
