// The title's engine hooks on a running base game: the start state, the
// five-state history, silence at every state change, and the sound-name
// lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Sound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/GameImpl.h"
#include "game/flow/StartupState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/SoundNameTable.h"
#include "platform/PlatformFixture.h"
#include "support/GlContext.h"
#include "support/ServiceScope.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"

namespace game_impl_test {

namespace {

using game::the;

// Runs the title's GameImpl inside a real BaseGame and watches it through states that report on
// their own destruction. As a NoteState goes, it records in g_exits what the shared sound service
// is still playing, which shows whether the silence came before the old state was destroyed.
// switchTo() requests a change and runs the game until the new state is in place. The sound-name
// lookup tests at the end need no game and work on the tables directly.
struct SoundAtExit {
    bool music = false;
    bool effect = false;
    bool voice = false;
};
std::vector<SoundAtExit> g_exits;
// The effect the state destructors ask about. They take no arguments, so a test stores its handle
// here before it switches states.
int g_effect = -1;

// States that note, as they are destroyed, what still played.
template <int N>
struct NoteState : dslib::GameState {
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
    ~NoteState() override
    {
        g_exits.push_back(
            {the.brontSound->isMusicPlaying(), the.brontSound->isSFXPlaying(g_effect), the.brontSound->isVOPlaying()});
    }
};
// The registry keeps the name's pointer.
constexpr const char* kNoteStateNames[] = {"NoteState0", "NoteState1", "NoteState2", "NoteState3",
                                           "NoteState4", "NoteState5", "NoteState6", "NoteState7"};
// Each N registers a state type of its own during static initialization. The name array is
// constexpr, so it is ready before any of these initializers reads it.
template <int N>
const dslib::GameStateID NoteState<N>::ID = dslib::GameState::initAndGetId<NoteState<N>>(true, kNoteStateNames[N]);

class GameImplTest : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        std::filesystem::create_directories(m_dir / "install/audio");
        // Five seconds each, so that a sound which has stopped after a switch was silenced and did
        // not simply run out.
        for (const char* name : {"theme.ogg", "tap.wav", "line.ogg"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 5000);
        services.emplace(the);
        services->make(&dslib::GlobalTable::brontSound);
        services->make(&dslib::GlobalTable::sound);
        // Cleared so that the lookup test sees what init() sets and not a value left over from an
        // earlier test.
        dslib::NewSpriteObject::ms_pSFXTableFunc = nullptr;
        m_game = new dslib::BaseGame(new game::GameImpl());
        the.baseGame = m_game;
        m_game->init();
        // The list is global, so entries noted by states of an earlier test are thrown away before
        // this one counts.
        g_exits.clear();
    }
    void TearDown() override
    {
        // The game goes first, while the services still exist: a NoteState destroyed with it reads
        // the sound service in its destructor.
        delete m_game;
        the.baseGame = nullptr;
        services.reset();
        PlatformTest::TearDown();
    }

    void switchTo(dslib::GameStateID id)
    {
        m_game->setGameState(id, {}, false);
        // A change is not finished by the request alone; four runs carry it through, and the
        // history test checks the resulting state after each switch.
        for (int i = 0; i < 4; ++i)
            m_game->run();
    }

    testsupport::GlContext m_gl;
    std::optional<testsupport::ServiceScope> services;
    dslib::BaseGame* m_game = nullptr;
};

TEST_F(GameImplTest, StartsInTheStartupStateAndKeepsFiveStatesOfHistory)
{
    ASSERT_NE(m_game->getCurrentGameState(), nullptr);
    EXPECT_EQ(m_game->getCurrentGameState()->getId(), game::StartupState::ID);
    EXPECT_EQ(m_game->getStartStateID(), game::StartupState::ID);

    // Eight states on top of the start state are more than the history holds, so older entries
    // must have been dropped for the size to be 5.
    const dslib::GameStateID ids[] = {NoteState<0>::ID, NoteState<1>::ID, NoteState<2>::ID, NoteState<3>::ID,
                                      NoteState<4>::ID, NoteState<5>::ID, NoteState<6>::ID, NoteState<7>::ID};
    for (dslib::GameStateID id : ids) {
        switchTo(id);
        ASSERT_EQ(m_game->getCurrentGameState()->getId(), id);
    }
    EXPECT_EQ(m_game->getGameStateHistory().size(), 5u);
}

TEST_F(GameImplTest, EveryStateChangeSilencesMusicEffectsAndVoiceBeforeTheOldStateGoes)
{
    switchTo(NoteState<0>::ID);
    testsupport::SoundByName::playMusic(*the.brontSound, "theme.ogg", 51, true);
    g_effect = testsupport::SoundByName::playSFX(*the.brontSound, "tap.wav", 80);
    testsupport::SoundByName::queueVO(*the.brontSound, "line.ogg", false);
    // All three must really be playing first, or the silence checked after the switch would mean
    // nothing.
    ASSERT_TRUE(the.brontSound->isMusicPlaying());
    ASSERT_TRUE(the.brontSound->isSFXPlaying(g_effect));
    ASSERT_TRUE(the.brontSound->isVOPlaying());

    switchTo(NoteState<1>::ID);
    // Only NoteState0 has been destroyed by now; the startup state that went before it notes
    // nothing.
    ASSERT_EQ(g_exits.size(), 1u);
    EXPECT_FALSE(g_exits[0].music);
    EXPECT_FALSE(g_exits[0].effect);
    EXPECT_FALSE(g_exits[0].voice);
}

TEST_F(GameImplTest, InitGameDataStartsTheNumberedSoundLayerAndTheSpritesSoundLookup)
{
    EXPECT_TRUE(the.sound->isInitialized());
    // Compares function addresses: the fixture set this pointer to null, so init() must have
    // installed the title's lookup.
    EXPECT_EQ(dslib::NewSpriteObject::ms_pSFXTableFunc, &game::SFXTableLookup);
}

TEST(SFXTableLookup, FindsNamesExactlyAndOnlyThem)
{
    const std::string first = game::soundNameTable[0];
    const std::string last = game::soundNameTable[game::SOUND_NAME_COUNT - 1];
    std::string shouted = first;
    for (char& c : shouted)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // If upper case left the name unchanged, the shouted case would be an exact match and its
    // expected -1 would be wrong.
    ASSERT_NE(shouted, first);

    struct Case {
        std::string name;
        int expected;
    };
    // Both ends of the table are found, while near misses are not: other case, a trailing space, a
    // missing last letter and the empty name all give -1.
    const Case cases[] = {
        {first, 0},          {last, int(game::SOUND_NAME_COUNT) - 1}, {shouted, -1},
        {first + " ", -1},   {first.substr(0, first.size() - 1), -1}, {"", -1},
        {"NoSuchSound", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game::SFXTableLookup(c.name), c.expected);
    }
    // Every listed name finds its own number.
    for (size_t i = 0; i < game::SOUND_NAME_COUNT; ++i)
        ASSERT_EQ(game::SFXTableLookup(game::soundNameTable[i]), int(i)) << game::soundNameTable[i];
}

TEST(SFXTableLookup, ANameListedTwiceGivesTheLowerNumber)
{
    // Boom stands at 1 and 3, and the two spellings of tap differ only in case, so one table
    // checks both the lower number and the exact match.
    const char* const table[] = {"Tap", "Boom", "tap", "Boom"};
    EXPECT_EQ(game::findSoundName(table, 4, "Boom"), 1);
    EXPECT_EQ(game::findSoundName(table, 4, "tap"), 2);
    // A count of 3 cuts off the second Boom, and the answer stays 1.
    EXPECT_EQ(game::findSoundName(table, 3, "Boom"), 1);
    // With a count of 0 no entry is looked at, although Tap is the first one.
    EXPECT_EQ(game::findSoundName(table, 0, "Tap"), -1);
}

} // namespace

} // namespace game_impl_test
