// The credits roll: the data file as the state reads it (a table of whole and
// damaged files), the spacing of its lines, and its ways back to the title
// menu.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "dslib/data/ResourceManager.h"
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/Credits.h"
#include "game/flow/CreditsState.h"
#include "game/flow/JsonMenuState.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/StateParameters.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"

namespace credits_state_test {

namespace {

using game::CreditsState;
using game::the;

// A credits data file: each record's text offset counts from the record.
struct Entry {
    std::string id;
    bool title;
};

std::vector<std::uint8_t> creditsFile(const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> out(4 + 4 * entries.size());
    const auto n = std::uint32_t(entries.size());
    for (int b = 0; b < 4; ++b)
        out[b] = std::uint8_t(n >> (8 * b));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 4 + 4 * i;
        const std::size_t offset = out.size() - at;
        out[at] = std::uint8_t(offset);
        out[at + 1] = std::uint8_t(offset >> 8);
        out[at + 2] = entries[i].title ? 1 : 0;
        out[at + 3] = 0xA5; // not read
        out.insert(out.end(), entries[i].id.begin(), entries[i].id.end());
        out.push_back(0);
    }
    return out;
}

constexpr const char* PATH = "/csv/credits.dat";

std::uint64_t g_ticks = 0;
std::uint64_t testTicks()
{
    return g_ticks;
}

class CreditsRoll : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        m_tickSource = dslib::CreditsView::ms_tickSource;
        dslib::CreditsView::ms_tickSource = &testTicks;
        testsupport::writeSilentWav(m_dir / "install/audio/Global_Mus_UI.ogg", 5000);
        // Plain files reach the resource manager as on the device.
        const auto& loaders = the.resourceManager->getLoaders();
        if (std::find(loaders.begin(), loaders.end(), the.fileResourceFactory) == loaders.end())
            the.resourceManager->appendLoader(the.fileResourceFactory);
    }
    void TearDown() override
    {
        dslib::CreditsView::ms_tickSource = m_tickSource;
        TitleLoop::TearDown();
    }

    // Serves the file as the credits data and enters the credits.
    CreditsState* enter(std::vector<std::uint8_t> file)
    {
        m_file = std::move(file);
        EXPECT_TRUE(the.fileMan->registerRamFile(PATH, m_file.data(), std::uint32_t(m_file.size())));
        game().setGameState(CreditsState::ID, {}, false);
        frame();
        return dynamic_cast<CreditsState*>(game().getCurrentGameState());
    }
    static std::vector<int> gapsOf(const CreditsState& state)
    {
        std::vector<int> gaps;
        const dslib::CreditsData* data = state.getView() ? state.getView()->getData() : nullptr;
        for (int i = 0; data && i < data->getItemCount(); ++i)
            gaps.push_back(data->getItem(i)->gap);
        return gaps;
    }
    static void send(CreditsState& state, const dslib::InputEvent& input)
    {
        dslib::Event<dslib::InputEvent> event{nullptr, &input, nullptr, 0};
        state.receive(event);
    }

    std::vector<std::uint8_t> m_file;
    std::uint64_t (*m_tickSource)() = nullptr;
};

std::vector<std::uint8_t> threeRecords()
{
    return creditsFile({{"CREDITS_GAME_HEADER", true}, {"CREDITS_ART_H", true}, {"CREDITS_ART", false}});
}

TEST_F(CreditsRoll, TheDataFileIsCheckedBeforeItsRecordsAreShown)
{
    std::vector<std::uint8_t> truncated = threeRecords();
    truncated.resize(truncated.size() - 3); // the last text loses its end
    std::vector<std::uint8_t> countTooBig = threeRecords();
    countTooBig[0] = 200;
    std::vector<std::uint8_t> badOffset = threeRecords();
    badOffset[4 + 4] = 0xF0; // the second record points past the end
    badOffset[4 + 5] = 0xFF;
    std::vector<std::uint8_t> intoTheRecords = threeRecords();
    intoTheRecords[4] = 2; // the first text would start inside the records
    intoTheRecords[5] = 0;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int items;
    };
    const Case cases[] = {
        {"no records", creditsFile({}), 0},    {"three records", threeRecords(), 3},
        {"truncated text", truncated, 0},      {"count past the end", countTooBig, 0},
        {"offset past the end", badOffset, 0}, {"offset into the records", intoTheRecords, 0},
        {"shorter than the count", {1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditsState* state = enter(c.file);
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->getView(), nullptr);
        ASSERT_NE(state->getView()->getData(), nullptr);
        EXPECT_EQ(state->getView()->getData()->getItemCount(), c.items);
        EXPECT_FALSE(state->shouldBeRecorded());
        ASSERT_TRUE(the.fileMan->unregisterRamFile(PATH));
    }
}

TEST_F(CreditsRoll, TitlesAndBodiesAreSpacedByTheTitleAndSectionSpacing)
{
    constexpr int TITLE = CreditsState::TITLE_SPACING, SECTION = CreditsState::SECTION_SPACING;
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::vector<int> gaps;
    };
    const Case cases[] = {
        {"a title then a body", {{"A_H", true}, {"B", false}}, {TITLE, SECTION}},
        {"two titles in a row leave room for the missing body",
         {{"A_H", true}, {"B_H", true}, {"C", false}},
         {TITLE + 2 * SECTION, TITLE, SECTION}},
        {"a title that repeats the last id is followed by the title spacing only",
         {{"END_H", true}, {"B_H", true}, {"END_H", true}},
         {TITLE, TITLE + 2 * SECTION, TITLE}},
        {"two bodies", {{"A", false}, {"B", false}}, {SECTION, SECTION}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditsState* state = enter(creditsFile(c.entries));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(gapsOf(*state), c.gaps);
        ASSERT_TRUE(the.fileMan->unregisterRamFile(PATH));
    }
}

TEST_F(CreditsRoll, ItStandsOnItsBackgroundInTheTitlesColourWithTheMenuMusic)
{
    CreditsState* state = enter(threeRecords());
    ASSERT_NE(state, nullptr);
    const dslib::NewSpriteObject* background = state->getView()->getBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getParent(), the.screens->getTopRoot());
    EXPECT_EQ(background->getPosition(), dslib::basic_sVector<int>(-78, -14, 0));
    ASSERT_NE(the.brontSound->getMusicName(), nullptr);
    EXPECT_STREQ(the.brontSound->getMusicName(), "Global_Mus_UI.ogg");
    // The first line is placed at once, in the credits' priority and colour.
    const dslib::CreditsItem* first = state->getView()->getData()->getItem(0);
    ASSERT_NE(first->textObject, nullptr);
    EXPECT_EQ(first->textObject->getColor(), CreditsState::LINE_COLOUR);
    EXPECT_EQ(first->textObject->getPriority(), CreditsState::LINE_PRIORITY);
}

TEST_F(CreditsRoll, ANewTouchOrANewHomePressLeavesForTheTitleMenu)
{
    dslib::InputEvent newTouch;
    newTouch.touching = 1;
    dslib::InputEvent heldTouch = newTouch;
    heldTouch.touchingLastFrame = 1;
    dslib::InputEvent newHome;
    newHome.keys = CreditsState::HOME_KEY;
    dslib::InputEvent heldHome = newHome;
    heldHome.lastKeys = CreditsState::HOME_KEY;
    dslib::InputEvent release;
    release.touchingLastFrame = 1;
    struct Case {
        const char* name;
        dslib::InputEvent input;
        bool leaves;
    };
    const Case cases[] = {
        {"a new touch", newTouch, true},     {"a touch held from before", heldTouch, false},
        {"a new home press", newHome, true}, {"the home button held", heldHome, false},
        {"a release", release, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditsState* state = enter(threeRecords());
        ASSERT_NE(state, nullptr);
        testsupport::SoundByName::queueVO(*the.brontSound, "before", true); // names the last voice
        send(*state, c.input);
        EXPECT_EQ(game().getTransitionStep() != dslib::BaseGame::STEP_IDLE, c.leaves);
        if (!c.leaves) {
            EXPECT_NE(the.brontSound->getVOName(), CreditsState::LEAVE_VOICE);
        } else {
            EXPECT_EQ(the.brontSound->getVOName(), CreditsState::LEAVE_VOICE);
            // Input while the switch runs is not acted on again.
            testsupport::SoundByName::queueVO(*the.brontSound, "before", true);
            send(*state, newHome);
            EXPECT_EQ(the.brontSound->getVOName(), "before");
            ASSERT_TRUE(runUntilState(game::JsonMenuState::ID, 120));
            const auto record = game().getGameStateParameters<game::JSONMenuStateParameters>();
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(*record == game::JSONMenuStateParameters(0, 0, 0, 0));
        }
        ASSERT_TRUE(the.fileMan->unregisterRamFile(PATH));
    }
}

TEST_F(CreditsRoll, AnEmptyRollEndsAfterItsEndWaitAtTheTitleMenu)
{
    CreditsState* state = enter(creditsFile({}));
    ASSERT_NE(state, nullptr);
    // The view has finished at once; the wait starts at the next question.
    frame();
    const std::uint64_t wait = std::uint64_t(dslib::CreditsView::ms_endTimer) * 1'000'000 / 4096;
    g_ticks += wait;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(game().getCurrentGameState()->getId(), CreditsState::ID);
    g_ticks += 1;
    ASSERT_TRUE(runUntilState(game::JsonMenuState::ID, 120));
}

} // namespace

namespace {

// The roll of the demo data, as the data build packs it, some way up the
// screen, then a tap on the real input path.
TEST_F(CreditsRoll, TheDemoDataRollScrollsUpAndATapLeavesIt)
{
    // The archive and the sprites: the roll is seen over its backdrop.
    if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built";
    auto* pen = new testsupport::ScriptedPen();
    the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    // The engine's first frame of a test measures its time from wherever the
    // frame count stood before: let it pass before the roll starts.
    frame();
    game().setGameState(CreditsState::ID, {}, false);
    frame();
    CreditsState* state = dynamic_cast<CreditsState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    ASSERT_GT(state->getView()->getData()->getItemCount(), 3);
    // The title menu, which leads here, has faded the start's white out.
    DSLIBI_SetScreenBrightness(0);
    for (int i = 0; i < 300; ++i)
        frame();
    ASSERT_EQ(game().getCurrentGameState(), state);
    EXPECT_TRUE(
        testsupport::matchesGolden(m_gl->readPixels(), testsupport::sourcePath("game/flow/golden/credits.png"), 6, 20));
    // A tap through the engine's input leaves for the title menu.
    pen->next = {160, 120};
    ASSERT_TRUE(runUntilState(game::JsonMenuState::ID, 120));
}

// Last in the file: the tablet's screen set-up outlives the test.
TEST_F(CreditsRoll, TheCompanionStandsNearTheLowerRightCornerOfEachEdition)
{
    struct Case {
        const char* name;
        bool tablet;
        dslib::basic_sVector<int> background, companion;
    };
    const Case cases[] = {
        {"handheld", false, dslib::basic_sVector<int>(-78, -14, 0), dslib::basic_sVector<int>(270, 213, 0)},
        {"tablet", true, dslib::basic_sVector<int>(0, 0, 0), dslib::basic_sVector<int>(348, 227, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_isKvadra = c.tablet;
        CreditsState* state = enter(threeRecords());
        ASSERT_NE(state, nullptr);
        const game::Klomper* companion = state->getView()->getKlomper();
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->getParent(), the.screens->getTopRoot());
        EXPECT_EQ(companion->getPosition(), c.companion);
        EXPECT_EQ(state->getView()->getBackground()->getPosition(), c.background);
        ASSERT_TRUE(the.fileMan->unregisterRamFile(PATH));
    }
    g_isKvadra = false;
}

} // namespace

} // namespace credits_state_test
