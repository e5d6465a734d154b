// The machine states as the title registers them, and the word machine's
// state on the real frame loop: entered with states queued, it empties the
// queue, plays free play whatever the record says, and leaves for the hub
// with the machine's code.

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "../../flow/TitleLoop.h"
#include "dslib/core/GameState.h"
#include "dslib/data/FileMan.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/StateParameters.h"
#include "game/flow/TitleStates.h"
#include "game/minigames/ThumpwickState.h"

namespace {

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MachineStates : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"Thumpwick", "Hud"}) {
            const std::string& text = m_layouts.emplace_back(readSource(std::string("data/json/") + name + ".json"));
            ASSERT_TRUE(game::the.fileMan->registerRamFile(std::string("json/") + name + ".json",
                                                           reinterpret_cast<const std::uint8_t*>(text.data()),
                                                           std::uint32_t(text.size())));
        }
    }
    std::deque<std::string> m_layouts;
};

TEST_F(MachineStates, TheFourMachinesAreRegisteredByNameAndClearTheQueue)
{
    game::registerTitleStates();
    struct Row {
        const char* name;
        dslib::GameStateID id;
    };
    const Row rows[] = {{"VaultrixState", game::VaultrixState::ID},
                        {"ThumpwickState", game::ThumpwickState::ID},
                        {"PinwhirlState", game::PinwhirlState::ID},
                        {"StrokebyState", game::StrokebyState::ID}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.id, dslib::GameState::INVALID_GAMESTATE_ID);
        EXPECT_STREQ(dslib::GameState::getName(row.id), row.name);
        EXPECT_FALSE(dslib::GameState::expectsQueuedGameStates(row.id));
    }
}

TEST_F(MachineStates, TheWordMachineEmptiesTheQueuePlaysFreelyAndReturnsToTheHubWithCode5)
{
    ASSERT_TRUE(runUntilState(game::CutsceneState::ID, 40));
    game().enqueueGameState(game::StrokebyState::ID, {}, true);
    // An assembly-line record with stars: the word machine takes none of it.
    game().setGameState(game::ThumpwickState::ID,
                        boost::shared_ptr<game::MinigameStateParameters>(
                            new game::MinigameStateParameters(false, true, true, true, false)),
                        false);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
    ASSERT_TRUE(runUntilState(game::ThumpwickState::ID, 10));
    auto* state = dynamic_cast<game::ThumpwickState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Thumpwick& machine = state->getMachine();
    EXPECT_EQ(machine.getWord(), "rat") << "a first visit";

    machine.getHud().backPressed = true;
    ASSERT_TRUE(runUntilState(game::MainGameState::ID, 120));
    const auto record = game().getGameStateParameters<game::MainGameStateParameters>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_THUMPWICK);
}

} // namespace
