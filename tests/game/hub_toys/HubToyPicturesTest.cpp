// Each letter toy as it stands in the built hub: the title's own frame loop
// with the demo data, the companion walked beside the toy so the camera
// shows it, and the toy part-way through its play where that shows more.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TitleLoop.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/world/Camera2D.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "game/hub/BalloonBox.h"
#include "game/hub/CleanUp.h"
#include "game/hub/FactoryLevel.h"
#include "game/hub/MarchingLetters.h"
#include "game/hub/Peekaboo.h"
#include "game/hub/VowelDrop.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"

namespace hub_toy_pictures_test {

namespace {

using game::the;
using Code = game::MainGameStateParameters::LastStateInfo;

class HubToyPictures : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built";
        step();
        DSLIBI_SetScreenBrightness(0);
        // Past the hub's tutorials: no scene stands in front of the toys.
        the.save->setPinwhirlTutorialComplete();
        the.save->setStrokebyTutorialComplete();
        the.save->setMovementTutorialComplete();
        the.save->setStarMeterIncreaseTutorialComplete();
        // The marching letters draw their letters when the hub builds them.
        std::srand(0);
        game().setGameState(game::MainGameState::ID,
                            boost::make_shared<game::MainGameStateParameters>(Code::FROM_MAIN_MENU), false);
        for (int i = 0; i < 30 && !m_level; ++i) {
            step();
            auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
            if (hub && hub->getLevel() && hub->getLevel()->getLastStateInfo() == Code::FROM_MAIN_MENU)
                m_level = hub->getLevel();
        }
        ASSERT_NE(m_level, nullptr);
        for (int i = 0; i < 40; ++i)
            step();
    }

    void step()
    {
        advanceMs(17);
        platform::PumpEvents();
        frame();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    // Stands the companion at x on the floor and lets the camera follow.
    void placeCompanion(int x, int settle = 90)
    {
        const dslib::basic_sVector<int> at = the.player->getAbsPosition();
        the.player->setPosition(dslib::basic_sVector<int>::fromRaw(x << 12, at.y.raw(), 0));
        steps(settle);
    }
    template <class Toy>
    Toy* toy()
    {
        for (game::Interactable* t : m_level->getToys())
            if (auto* found = dynamic_cast<Toy*>(t)) return found;
        return nullptr;
    }
    // The touch pass's marks for a touch that begins on the object now.
    static void press(dslib::Object& o)
    {
        o.setFlag(dslib::Object::FLAG_TOUCHING, true);
        o.setFlag(dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE | dslib::Object::FLAG_DRAGGING,
                  false);
    }
    static void release(dslib::Object& o)
    {
        o.setFlag(dslib::Object::FLAG_TOUCHING | dslib::Object::FLAG_WAS_TOUCHING, false);
    }
    ::testing::AssertionResult matches(const char* name)
    {
        return testsupport::matchesGolden(m_gl->readPixels(),
                                          testsupport::sourcePath(std::string("game/hub_toys/golden/") + name), 8, 40);
    }

    game::FactoryLevel* m_level = nullptr;
};

TEST_F(HubToyPictures, BalloonBox)
{
    ASSERT_NE(toy<game::BalloonBoxInteractable>(), nullptr);
    placeCompanion(665);
    EXPECT_TRUE(matches("hub_balloon_box.png"));
}

TEST_F(HubToyPictures, CleanUpCart)
{
    game::CleanUp* cart = toy<game::CleanUp>();
    ASSERT_NE(cart, nullptr);
    placeCompanion(1060);
    EXPECT_TRUE(matches("hub_clean_up_cart.png"));
}

TEST_F(HubToyPictures, VowelDropAfterTheDrop)
{
    game::VowelDrop* vowels = toy<game::VowelDrop>();
    ASSERT_NE(vowels, nullptr);
    placeCompanion(905);
    press(vowels->getPump());
    step();
    release(vowels->getPump());
    steps(60);
    ASSERT_EQ(vowels->getState(), game::VowelDrop::WAITING_FOR_TOUCH);
    EXPECT_TRUE(matches("hub_vowel_drop.png"));
}

TEST_F(HubToyPictures, PeekabooShowingItsLetter)
{
    game::PeekabooInteractable* peek = nullptr;
    for (game::Interactable* t : m_level->getToys())
        if (auto* p = dynamic_cast<game::PeekabooInteractable*>(t); p && p->getPeekaboo().getLetter() == 12)
            peek = p; // M
    ASSERT_NE(peek, nullptr);
    placeCompanion(565);
    // Until the letter stands all the way up.
    for (int i = 0; i < 120 && peek->getPeekaboo().getFrame() != 2; ++i)
        step();
    steps(5);
    ASSERT_EQ(peek->getPeekaboo().getFrame(), 2u);
    EXPECT_TRUE(matches("hub_peekaboo.png"));
}

TEST_F(HubToyPictures, MarchingLettersInLine)
{
    game::MarchingLetters* marching = toy<game::MarchingLetters>();
    ASSERT_NE(marching, nullptr);
    placeCompanion(1100, 10);
    EXPECT_EQ(marching->getState(), game::MarchingLetters::INACTIVE) << "asleep away from the light";
    placeCompanion(1262, 80);
    ASSERT_EQ(marching->getState(), game::MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH);
    EXPECT_TRUE(matches("hub_marching_letters.png"));
}

} // namespace

} // namespace hub_toy_pictures_test
