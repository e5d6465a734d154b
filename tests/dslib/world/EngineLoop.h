#pragma once
// A real engine frame loop for world tests: a GL ES context, the full
// service table made by its batches, a base game starting in the given state
// and a clock that advances one 60 Hz period per frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/render/GLStateCache.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/ServiceScope.h"

namespace worldtest {

inline std::int64_t g_loopNanos = 0;

inline dslib::RootObject::ClockReading loopClock()
{
    return {g_loopNanos / 1'000'000'000, g_loopNanos % 1'000'000'000};
}

// Input for a script: each frame hands the engine the keys held and the pen
// (down at x, y, or up) as the script last set them.
class ScriptSource : public dslib::InputSource {
public:
    const dslib::InputEvent* doGetInput() override
    {
        m_event.lastKeys = m_event.keys;
        m_event.touchingLastFrame = m_event.touching;
        m_event.lastX = m_event.x;
        m_event.lastY = m_event.y;
        m_event.keys = keys;
        m_event.touching = touching;
        if (touching) {
            m_event.x = x;
            m_event.y = y;
        }
        return &m_event;
    }
    dslib::InputSourceType doGetType() const override { return dslib::INPUT_SOURCE_DEVICE; }
    void doDisable(dslib::InputType) override {}
    void doEnable(dslib::InputType) override {}
    bool doIsEnabled(dslib::InputType) const override { return true; }

    std::uint16_t keys = 0;
    std::uint8_t touching = 0;
    std::uint16_t x = 0, y = 0;

private:
    dslib::InputEvent m_event;
};

template <class StartState>
class EngineLoop : public ::testing::Test {
protected:
    class Impl : public dslib::BaseGameImpl {
    public:
        dslib::GameStateID getStartupStateID() override { return StartState::ID; }
        void destroyGlobals() override { delete m_baseGame; }
    };

    // Runs between the two creation batches (input sources join here).
    virtual void beforeGame() {}

    void SetUp() override
    {
        // The game's set-up sizes the screen globals to the device screen;
        // the tests after this one get back the sizes they had.
        savedScreen = {dslib::LCD_WIDTH,       dslib::LCD_HEIGHT,      dslib::LCD_WIDTH_HALF,
                       dslib::LCD_HEIGHT_HALF, dslib::LCD_WIDTH_TILES, dslib::LCD_HEIGHT_TILES};
        context = std::make_unique<testsupport::GlContext>(320, 240);
        if (!context->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << context->error();
        statecache_InitGLESCache();
        g_loopNanos = 1'000'000'000;
        dslib::RootObject::ms_clock = &loopClock;
        services.emplace(table);
        table.postInitCommon();
        beforeGame();
        table.preGame();
        game = new dslib::BaseGame(new Impl());
        table.baseGame = game;
        game->init();
    }
    void TearDown() override
    {
        if (!services) return;
        if (game) game->exitGame();
        table.baseGame = nullptr;
        table.deinit();
        services.reset();
        dslib::RootObject::ms_clock = &dslib::RootObject::monotonicClock;
        std::tie(dslib::LCD_WIDTH, dslib::LCD_HEIGHT, dslib::LCD_WIDTH_HALF, dslib::LCD_HEIGHT_HALF,
                 dslib::LCD_WIDTH_TILES, dslib::LCD_HEIGHT_TILES) = savedScreen;
    }
    void frame()
    {
        g_loopNanos += 16'666'667;
        game->run();
    }

    std::unique_ptr<testsupport::GlContext> context;
    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    dslib::BaseGame* game = nullptr;
    std::tuple<int, int, int, int, int, int> savedScreen;
};

} // namespace worldtest
