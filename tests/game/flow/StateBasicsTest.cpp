// The parameter records, the base state's teardown and the menu base.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/BrontSound.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "support/SoundByName.h"

namespace state_basics_test {

namespace {

using game::the;

// Checks three things the title's states are built on: the parameter records, the teardown of the
// base state, and the exit record a menu logs when it is destroyed. The record tests compare plain
// values and need no engine. The others run on the title loop and read the effects from the audio
// log and the usage log. Both logs still hold earlier lines, so a test notes the length or count
// before it acts and judges what was added after.
TEST(StateParameters, DefaultsAreWhatTheStatesTakeWithoutARecord)
{
    const game::MainGameStateParameters hub;
    EXPECT_EQ(hub.lastStateInfo, game::MainGameStateParameters::FROM_MAIN_MENU);

    const game::MinigameStateParameters machine;
    EXPECT_TRUE(machine.isFreePlay);
    EXPECT_FALSE(machine.showIntro);
    for (bool star : machine.stars)
        EXPECT_FALSE(star);

    // A default record is not the same as no record: it names cutscene 0, the splash, while a
    // cutscene state entered without one takes NO_CUTSCENE.
    const game::CutsceneStateParameters splash;
    EXPECT_EQ(splash.cutsceneId, 0);
    EXPECT_EQ(splash.data, 0u);
    EXPECT_FALSE(splash.inTestMode);

    const game::JSONMenuStateParameters menu;
    EXPECT_EQ(menu.menuType, 0u);
    EXPECT_EQ(menu.startMenu, 0u);
    EXPECT_EQ(menu.hubFlag, 0u);
    EXPECT_EQ(menu.extra, 0u);

    const game::DedaveStateParameters reveal;
    EXPECT_TRUE(reveal.isFreePlay);
    EXPECT_EQ(reveal.letter, 0u);
}

TEST(StateParameters, TypedEqualityComparesTheirFieldsAndTheBaseNeverEquals)
{
    using M = game::MinigameStateParameters;
    using C = game::CutsceneStateParameters;
    using J = game::JSONMenuStateParameters;
    using D = game::DedaveStateParameters;
    // The flag holds the outcome of a whole check and not of one comparison. Rows about differing
    // records negate theirs, so every row must come out true.
    struct Case {
        const char* name;
        bool equal;
    };
    // The minigame arguments are free play, intro, then the three stars. M(false, false, true)
    // against M(false, false) thus differs in the first star alone, and each further field has a
    // pair of its own. A field dropped from an operator would make its pair equal and fail that
    // row. The reveal is the exception: letters 3 and 17 compare equal because its operator looks
    // at free play only.
    const Case cases[] = {
        {"minigame same", M(false, true, true, false, true) == M(false, true, true, false, true)},
        {"minigame free play", !(M(true, false) == M(false, false))},
        {"minigame intro", !(M(false, true) == M(false, false))},
        {"minigame each star", !(M(false, false, false, false, true) == M(false, false, false, false, false)) &&
                                   !(M(false, false, false, true) == M(false, false)) &&
                                   !(M(false, false, true) == M(false, false))},
        {"cutscene same", C(3, 7, true) == C(3, 7, true)},
        {"cutscene each field",
         !(C(3, 7, true) == C(4, 7, true)) && !(C(3, 7, true) == C(3, 8, true)) && !(C(3, 7, true) == C(3, 7, false))},
        {"menu same", J(0, 1, 2, 3) == J(0, 1, 2, 3)},
        {"menu each field", !(J(0, 1, 2, 3) == J(1, 1, 2, 3)) && !(J(0, 1, 2, 3) == J(0, 0, 2, 3)) &&
                                !(J(0, 1, 2, 3) == J(0, 1, 0, 3)) && !(J(0, 1, 2, 3) == J(0, 1, 2, 0))},
        {"reveal ignores the letter", D(false, 3) == D(false, 17)},
        {"reveal free play", !(D(false, 3) == D(true, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.equal);
    }
    // Through the base, as the engine compares, equal fields are different records.
    const C a(0, 0, false), b(0, 0, false);
    // The static type picks the operator. Both a and b are C(0, 0, false) and equal as C, but
    // through base references the typed operator is not the one called, so both sides have to be
    // seen as the base here.
    const dslib::GameStateParameters& base = a;
    EXPECT_FALSE(base == static_cast<const dslib::GameStateParameters&>(b));
}

// An in-game cutscene engine that counts its steps and, when its queue is
// dropped, reads the audio log as it stands at that moment.
class NotingCutscene : public game::ics::Cutscene {
public:
    explicit NotingCutscene(std::function<std::vector<std::string>()> readLog) : m_readLog(std::move(readLog)) {}
    // Counts without calling the base class, so no real cutscene step runs during the test.
    void update() override { ++updates; }
    void terminate() override
    {
        ++terminations;
        // Read inside the call and not afterwards: whatever stop is in this copy happened before
        // the queue was dropped, which is how the test proves the order.
        logAtTermination = m_readLog();
    }
    int updates = 0;
    int terminations = 0;
    std::vector<std::string> logAtTermination;

private:
    std::function<std::vector<std::string>()> m_readLog;
};

// The least that makes the base state concrete. The test builds, updates and deletes it by hand
// and does not hand it to the engine.
struct Probe : game::GlyphmillState {
    dslib::GameStateID getId() const override { return 0; }
};

// Picks the stop events out of the log from index `from` on, in the order they were written. The
// result is empty when nothing was added since.
std::vector<std::string> stopsFrom(const std::vector<std::string>& log, std::size_t from)
{
    std::vector<std::string> stops;
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].find("\"event\":\"stop\"") != std::string::npos) stops.push_back(log[i]);
    return stops;
}

class StateTeardown : public flowtest::TitleLoop {};

TEST_F(StateTeardown, TheBaseStateStopsEffectsThenTheVoiceThenDropsTheCutsceneQueue)
{
    // Kept so that the title's own cutscene engine can be put back at the end. The base state
    // reaches the engine through the shared pointer, so the swap must come before the probe's
    // update.
    game::ics::Cutscene* engine = the.cutscene;
    auto* noting = new NotingCutscene([this] { return audioLog(); });
    the.cutscene = noting;

    auto* probe = new Probe();
    probe->update();
    EXPECT_EQ(noting->updates, 1) << "each update steps the cutscene queue";
    const int effect = testsupport::SoundByName::playSFX(*the.brontSound, "tap.wav", 80);
    testsupport::SoundByName::queueVO(*the.brontSound, "line.ogg", false);
    // Without these two checks, a sound that never started would pass for one that was stopped.
    ASSERT_TRUE(the.brontSound->isSFXPlaying(effect));
    ASSERT_TRUE(the.brontSound->isVOPlaying());
    // Taken after both sounds have started, so the stops found later belong to the teardown.
    const std::size_t before = audioLog().size();

    // The destructor is what is under test: all the stops and the terminate call come from this
    // line.
    delete probe;
    EXPECT_FALSE(the.brontSound->isSFXPlaying(effect));
    EXPECT_FALSE(the.brontSound->isVOPlaying());
    const std::vector<std::string> stops = stopsFrom(audioLog(), before);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NE(stops[0].find("tap.wav"), std::string::npos) << "effects first: " << stops[0];
    EXPECT_NE(stops[1].find("line.ogg"), std::string::npos) << "then the voice: " << stops[1];
    EXPECT_EQ(noting->terminations, 1);
    // Both stops must already be in the copy made during terminate. Had the queue been dropped
    // between effect and voice, the copy would hold one.
    EXPECT_EQ(stopsFrom(noting->logAtTermination, before).size(), 2u) << "the cutscene queue goes last";

    // Put back before the delete, so the shared pointer does not point at a destroyed engine.
    the.cutscene = engine;
    delete noting;
}

class MenuBase : public flowtest::TitleLoop {
protected:
    // Reads the usage log afresh on each call and counts its exit records. `last` receives the
    // newest matching line and is left untouched when there is none.
    int exitRecords(std::string* last = nullptr)
    {
        int n = 0;
        for (const std::string& line : platformtest::readLines(m_dir / "data/usage.log"))
            if (line.find("\"record\":\"ActivityExit\"") != std::string::npos) {
                ++n;
                if (last) *last = line;
            }
        return n;
    }
};

TEST_F(MenuBase, AMenuLogsOneActivityExitWithItsExitCodeUnlessDisarmed)
{
    struct Case {
        const char* name;
        bool disarm;
        int exitCode; // -1: left as built
        const char* logged;
    };
    // The code is logged as a single byte: 0x101 is 257, whose low byte is 1. A null `logged`
    // means that no record may appear at all.
    const Case cases[] = {
        {"as built", false, -1, "\"exitCode\":5"},
        {"exit code 3", false, 3, "\"exitCode\":3"},
        {"only the low byte", false, 0x101, "\"exitCode\":1"},
        {"disarmed", true, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one usage log, so each measures its own growth from here.
        const int before = exitRecords();
        auto* menu = new game::GlyphmillMenu("NoSuchLayout");
        if (c.disarm) menu->logExit = false;
        if (c.exitCode >= 0) menu->exitCode = c.exitCode;
        // The record is written on destruction, so both fields must be set before this line.
        delete menu;
        std::string last;
        EXPECT_EQ(exitRecords(&last), before + (c.logged ? 1 : 0));
        // Skipped for the disarmed menu, as `last` would then hold the record of the case before
        // it.
        if (c.logged) {
            EXPECT_NE(last.find(c.logged), std::string::npos) << last;
        }
    }
}

TEST_F(MenuBase, AnswersItsOwnClassAndTheGenericMenuOnly)
{
    game::GlyphmillMenu menu("NoSuchLayout");
    // Keeps this menu, destroyed at the end of the test, from logging an exit.
    menu.logExit = false;
    EXPECT_TRUE(menu.isA(game::GlyphmillMenu::ID));
    EXPECT_TRUE(menu.isA(dslib::GenericMenu::GENERIC_MENU_ID));
    EXPECT_FALSE(menu.isA(dslib::GenericMenu::getTypeIDByName("SomeOtherMenu")));
    EXPECT_EQ(menu.getClassId(), game::GlyphmillMenu::ID);
    EXPECT_EQ(menu.getMenuPanel(), nullptr) << "no layout, no top screen";
    // Asking for a sprite that cannot be found gives the zero position, so callers get a usable
    // value even without a layout.
    EXPECT_EQ(menu.getReferenceSpritePosition("nothing"), dslib::basic_sVector<int>::fromRaw(0, 0, 0));
}

} // namespace

} // namespace state_basics_test
