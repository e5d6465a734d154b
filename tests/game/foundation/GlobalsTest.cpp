// The title's service table: its layout behind the engine's table, the
// sanity checks, and the orders of preGame and deinit on a recording table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dslib/core/BaseGame.h"
#include "dslib/core/Sound.h"
#include "game/flow/GameImpl.h"
#include "game/flow/StartupState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/CVCutscenes.h"

namespace globals_test {

namespace {

using game::Globals;

std::vector<std::string> g_log;

// A table that records the engine's creation steps and destructions without
// making any engine service, and that notes, at each engine step, whether a
// title object had already been made (a save manager put in beforehand is
// kept, so it does not count).
class RecordingTable : public Globals {
public:
    bool titleSlotSeenDuringEngineSteps = false;

protected:
    void create(Step step) override
    {
        g_log.push_back(std::string("create ") + stepName(step));
        if (player || cutscene || cvCutscenes || game) titleSlotSeenDuringEngineSteps = true;
    }
    void destroy(Step step, void* service) override
    {
        g_log.push_back(std::string("destroy ") + stepName(step));
        dslib::GlobalTable::destroy(step, service);
    }
};

// Title objects that log their destruction and whether their slot was
// already empty then.
template <class Base>
struct Logged : Base {
    Logged(const char* name, Base* const* slot) : m_name(name), m_slot(slot) {}
    ~Logged() override { g_log.push_back(std::string("~") + m_name + (*m_slot ? " (slot still set)" : "")); }
    const char* m_name;
    Base* const* m_slot;
};

struct LoggedGame : dslib::BaseGame {
    explicit LoggedGame(dslib::BaseGame* const* slot) : dslib::BaseGame(new game::GameImpl()), m_slot(slot) {}
    ~LoggedGame() override { g_log.push_back(std::string("~game") + (*m_slot ? " (slot still set)" : "")); }
    dslib::BaseGame* const* m_slot;
};

struct LoggedSound : dslib::Sound {
    ~LoggedSound() override { g_log.push_back("~Sound"); }
};

class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        m_engineTable = theDSLib;
    }
    void TearDown() override { theDSLib = m_engineTable; }

    dslib::GlobalTable* m_engineTable = nullptr;
};

TEST_F(GlobalsTest, TitleSlotsFollowTheEngineSlotsInOrder)
{
    const char* base = reinterpret_cast<const char*>(&game::the);
    const char* slots[] = {
        reinterpret_cast<const char*>(&game::the.game), reinterpret_cast<const char*>(&game::the.save),
        reinterpret_cast<const char*>(&game::the.player), reinterpret_cast<const char*>(&game::the.cutscene),
        reinterpret_cast<const char*>(&game::the.cvCutscenes)};
    for (size_t i = 0; i < std::size(slots); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i] - base, std::ptrdiff_t(sizeof(dslib::GlobalTable) + i * sizeof(void*)));
    }
    EXPECT_EQ(sizeof(Globals), sizeof(dslib::GlobalTable) + 5 * sizeof(void*));
    // Every engine slot lies before the title's first.
#define EXPECT_ENGINE_SLOT_FIRST(step, type, slot, maker, args)                                                        \
    EXPECT_LT(reinterpret_cast<const char*>(&game::the.slot), slots[0]) << #slot;
    DSLIB_GLOBAL_SERVICES(EXPECT_ENGINE_SLOT_FIRST)
#undef EXPECT_ENGINE_SLOT_FIRST
    // The engine's view of the table is the same object.
    EXPECT_EQ(static_cast<dslib::GlobalTable*>(&game::the), reinterpret_cast<dslib::GlobalTable*>(&game::the));
}

TEST_F(GlobalsTest, OnlyTheOneTableInitialises)
{
    RecordingTable other;
    auto* marker = reinterpret_cast<game::Player*>(&other); // any non-null value
    other.player = marker;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(other.initialize());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Globals sanity checks failed, please see Globals."), std::string::npos) << printed;
    EXPECT_EQ(other.player, marker) << "a failed check changes no slot";
    EXPECT_EQ(theDSLib, m_engineTable) << "a failed check does not install the table";
    other.player = nullptr;

    game::the.player = marker;
    EXPECT_TRUE(game::the.initialize());
    EXPECT_EQ(theDSLib, static_cast<dslib::GlobalTable*>(&game::the));
    EXPECT_TRUE(game::the.checkParents());
    EXPECT_TRUE(game::the.checkSize());
    EXPECT_EQ(game::the.player, nullptr);
}

TEST_F(GlobalsTest, PreGameMakesEngineServicesThenTitleObjectsThenStartsANewBaseGame)
{
    RecordingTable table;
    theDSLib = &table;
    save::Save* kept = new save::Save();
    table.save = kept;

    table.preGame();
    EXPECT_FALSE(table.titleSlotSeenDuringEngineSteps) << "the engine's services come first";
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "create Localization::cacheStrings");
    EXPECT_EQ(table.save, kept) << "an existing save manager stays";
    EXPECT_EQ(table.persistence, static_cast<dslib::Persistence*>(kept));
    EXPECT_NE(table.player, nullptr);
    EXPECT_NE(table.cutscene, nullptr);
    EXPECT_NE(table.cvCutscenes, nullptr);
    ASSERT_NE(table.game, nullptr);
    EXPECT_EQ(table.baseGame, table.game);
    ASSERT_NE(table.game->getCurrentGameState(), nullptr) << "the base game was started";
    EXPECT_EQ(table.game->getCurrentGameState()->getId(), game::StartupState::ID);

    // A second preGame keeps the title objects but always makes a new base
    // game and hooks object.
    game::Player* player = table.player;
    dslib::BaseGame* first = table.game;
    table.game = nullptr;
    delete first;
    table.preGame();
    EXPECT_EQ(table.player, player);
    EXPECT_EQ(table.save, kept);
    EXPECT_NE(table.game, nullptr);

    table.deinit();
}

TEST_F(GlobalsTest, DeinitEmptiesEachSlotBeforeDestroyingItInTheTitlesOrderThenTheEngines)
{
    RecordingTable table;
    theDSLib = &table;
    table.sound = new LoggedSound();
    table.save = new Logged<save::Save>("save", &table.save);
    table.persistence = table.save;
    table.player = new Logged<game::Player>("player", &table.player);
    table.cutscene = new Logged<game::ics::Cutscene>("cutscene", &table.cutscene);
    table.cvCutscenes = new Logged<game::CVCutscenes>("cvCutscenes", &table.cvCutscenes);
    table.game = new LoggedGame(&table.game);
    table.baseGame = table.game;

    table.deinit();
    EXPECT_EQ(g_log, (std::vector<std::string>{"~game", "~cvCutscenes", "~cutscene", "~player", "~save",
                                               "destroy Sound", "~Sound"}));
    EXPECT_EQ(table.game, nullptr);
    EXPECT_EQ(table.baseGame, nullptr);
    EXPECT_EQ(table.persistence, nullptr);
    EXPECT_EQ(table.sound, nullptr);

    // Empty slots are skipped.
    g_log.clear();
    table.deinit();
    EXPECT_TRUE(g_log.empty());
}

} // namespace

} // namespace globals_test
