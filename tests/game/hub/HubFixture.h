#pragma once
// The hub level on the title's headless frame loop with the built demo data,
// shared by the hub's tests: entering the hub from a given place, a scripted
// pen, the sounds started since a mark in the audio log, and moving the
// companion by hand. A test that listens for a line gives it a short silent
// voice file first (sayingsOf), so the line ends on time.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "app/PlatformHost.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Player.h"
#include "game/hub/FactoryLevel.h"
#include "port/Display.h"
#include "support/ScriptedPen.h"
#include "support/SoundFiles.h"

namespace hubtest {

using Code = game::MainGameStateParameters::LastStateInfo;

inline int wholeX(const dslib::basic_sVector<int>& v)
{
    return v.x.raw() >> 12;
}

class HubLoop : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built";
        // A walking tutorial left half way leaves the hub's help armed.
        game::FactoryLevel::ms_checkForInactivity = false;
        m_pen = new testsupport::ScriptedPen();
        game::the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
        step();
        DSLIBI_SetScreenBrightness(0);
    }

    void TearDown() override
    {
        game::FactoryLevel::ms_checkForInactivity = false;
        TitleLoop::TearDown();
    }

    // Silent voice files of that length in the install folder, one per name
    // (with its extension), so the lines a test listens for end on time.
    void silentSounds(std::initializer_list<std::string> names, int ms = 300)
    {
        for (const std::string& name : names)
            testsupport::writeSilentWav(m_dir / ("install/audio/" + name), ms);
    }
    void silentSounds(const std::vector<std::string>& names, int ms = 300)
    {
        for (const std::string& name : names)
            testsupport::writeSilentWav(m_dir / ("install/audio/" + name), ms);
    }

    // One frame of the host: 17 ms of the clock, the platform's events, the
    // engine frame.
    void step()
    {
        advanceMs(17);
        platform::PumpEvents();
        frame();
    }
    // A child past the hub's tutorials.
    static void pastTutorials()
    {
        game::the.save->setPinwhirlTutorialComplete();
        game::the.save->setStrokebyTutorialComplete();
        game::the.save->setMovementTutorialComplete();
        game::the.save->setStarMeterIncreaseTutorialComplete();
    }
    // The hub entered from that place; null when it did not come within 30 frames.
    game::FactoryLevel* enter(Code code)
    {
        game().setGameState(game::MainGameState::ID, boost::make_shared<game::MainGameStateParameters>(code), false);
        for (int i = 0; i < 30; ++i) {
            step();
            auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
            if (hub && hub->getLevel() && hub->getLevel()->getLastStateInfo() == code) return hub->getLevel();
        }
        return nullptr;
    }
    static void press(game::FactoryLevel& level, dslib::NewButton* button, std::uint32_t id)
    {
        dslib::ButtonEvent data{button, id, dslib::ButtonState::DOWN, dslib::ButtonState::GO_DOWN};
        dslib::Event<dslib::ButtonEvent> event{button, &data, button, 0};
        level.receive(event);
    }
    int pendingState() { return static_cast<int>(game().getPendingGameStateInfo().id); }
    // Steps until a file whose name starts with the prefix has started (at
    // most limit frames); false when it never did.
    bool untilStarted(const std::string& prefix, std::size_t from, int limit = 1200)
    {
        for (int i = 0; i < limit; ++i) {
            for (const std::string& f : startedSince(from))
                if (f.rfind(prefix, 0) == 0) return true;
            step();
        }
        return false;
    }
    static bool companionMayWalk()
    {
        return game::the.player->m_avatar && !game::the.player->m_avatar->isMovementDisabled();
    }
    static void placeCompanion(int x)
    {
        const dslib::basic_sVector<int> at = game::the.player->getAbsPosition();
        game::the.player->setPosition(dslib::basic_sVector<int>::fromRaw(x << 12, at.y.raw(), 0));
    }

    testsupport::ScriptedPen* m_pen = nullptr;
};

} // namespace hubtest
