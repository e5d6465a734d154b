// The hub's scripted scenes played on the title's headless frame loop with the
// built demo data: the walking tutorial that every child meets on an early
// visit, with its lines, its two walks to the stylus and its end; then every
// other scene's lines in their order (a table: the scenes differ in the save
// record they start from and in what they say), and the lines of the mascots
// that the companion walks up to.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "app/PlatformHost.h"
#include "dslib/core/BrontSound.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "game/flow/DedaveState.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Clickable.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/hub/FactoryLevel.h"
#include "port/Display.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"
#include "support/VoiceScript.h"

namespace hub_scenes_test {

namespace {

using game::FactoryLevel;
using game::the;
using hubtest::Code;

using hubtest::wholeX;

class HubScenes : public hubtest::HubLoop {
protected:
    void SetUp() override
    {
        HubLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The mascot's lines the walking tutorial listens for, each 300 ms long.
        for (const char* n : {"1", "16", "17", "18"})
            silentSounds({std::string("Factory_Bront_Free_Tut_") + n + ".ogg"});
    }
};

TEST_F(HubScenes, TheWalkingTutorialSpeaksLeadsLeftThenRightAndEndsItself)
{
    the.save->setPinwhirlTutorialComplete();
    the.save->setStrokebyTutorialComplete();
    the.save->setStarMeterIncreaseTutorialComplete();
    ASSERT_FALSE(the.save->isMovementTutorialComplete());
    const std::size_t log = audioLog().size();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    const int start = wholeX(the.player->getAbsPosition());
    dslib::NewSpriteObject& stylus = level->getStylus();

    // The two opening lines, with the hub shielded and the companion held.
    ASSERT_TRUE(untilStarted("Factory_Bront_Free_Tut_1.", log));
    EXPECT_TRUE(level->getCover().isVisible());
    EXPECT_FALSE(companionMayWalk());
    ASSERT_TRUE(untilStarted("Factory_Bront_Free_Tut_16", log));
    EXPECT_FALSE(companionMayWalk());

    struct Walk {
        const char* name;
        int dx;               // the stylus from where the companion stood
        const char* nextLine; // spoken once the companion is there
    };
    for (const Walk& w :
         {Walk{"left", -50, "Factory_Bront_Free_Tut_17"}, Walk{"right", 25, "Factory_Bront_Free_Tut_18"}}) {
        SCOPED_TRACE(w.name);
        for (int i = 0; i < 1200 && !stylus.isVisible(); ++i)
            step();
        ASSERT_TRUE(stylus.isVisible());
        EXPECT_EQ(wholeX(stylus.getAbsPosition()), start + w.dx);
        // Standing still keeps the scene waiting.
        const std::size_t before = audioLog().size();
        for (int i = 0; i < 90; ++i)
            step();
        EXPECT_FALSE(untilStarted(w.nextLine, before, 1));
        EXPECT_TRUE(stylus.isVisible());
        // Half way is not there yet; at the stylus the scene goes on.
        placeCompanion(start + w.dx / 2);
        for (int i = 0; i < 30; ++i)
            step();
        EXPECT_FALSE(untilStarted(w.nextLine, before, 1));
        placeCompanion(start + w.dx);
        EXPECT_TRUE(untilStarted(w.nextLine, before, 120));
        EXPECT_FALSE(stylus.isVisible());
        EXPECT_FALSE(companionMayWalk()) << "held again while the mascot speaks";
        placeCompanion(start); // the next walk is measured from the start again
    }

    for (int i = 0; i < 1200 && !the.save->isMovementTutorialComplete(); ++i)
        step();
    EXPECT_TRUE(the.save->isMovementTutorialComplete());
    EXPECT_FALSE(level->getCover().isVisible());
    EXPECT_TRUE(companionMayWalk());

    std::vector<std::string> lines;
    for (const std::string& f : startedSince(log))
        if (f.find("Free_Tut") != std::string::npos) lines.push_back(f.substr(0, f.find('.')));
    EXPECT_EQ(lines, (std::vector<std::string>{"Factory_Bront_Free_Tut_1", "Factory_Bront_Free_Tut_16",
                                               "Factory_Bront_Free_Tut_17", "Factory_Bront_Free_Tut_18"}));
}

// The hub with every voice file silent and a tenth of a second long.
class HubScripts : public hubtest::HubLoop {
protected:
    void SetUp() override
    {
        HubLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(provideVoices(false));
        pastTutorials();
        the.save->getCurrentSlot()->tutorialComplete[MinigamesEnum::VAULTRIX] = 1;
    }
    // The lines spoken since the mark: the hum of the machines and the toys'
    // sounds left out.
    std::vector<std::string> spokenSince(std::size_t mark) const
    {
        std::vector<std::string> lines;
        for (const std::string& f : voiceLinesOf(soundsStartedSince(mark)))
            if (f.rfind("Clickable_", 0) != 0 && f.find("_Machine") == std::string::npos) lines.push_back(f);
        return lines;
    }
    static bool inState(dslib::GameStateID id)
    {
        return the.game->getCurrentGameState() && the.game->getCurrentGameState()->getId() == id;
    }
};

using Step = std::vector<std::string>; // any one of these lines

Step oneOf(const char* const* lines, std::size_t n)
{
    return Step(lines, lines + n);
}

template <class Voice>
Step oneOf(const vo::VoiceLine<Voice>* lines, std::size_t n)
{
    Step names;
    for (std::size_t i = 0; i < n; ++i)
        names.push_back(lines[i].name());
    return names;
}

// Each scene from the save record and the place the child comes from: its
// lines in their order, what holds while it plays, and what it leaves behind.
TEST_F(HubScripts, EachSceneSaysItsLinesInOrder)
{
    struct Case {
        const char* name;
        Code code;
        std::function<void(save::Slot&)> record;
        std::function<void()> trigger; // after entering, when the scene starts in a frame
        std::vector<Step> lines;
        bool backOff;               // the HUD's back button is off while the scene speaks
        dslib::GameStateID leadsTo; // the state that follows; 0: the hub stays
        std::function<void(FactoryLevel&)> after;
    };
    const char* const tryAgain[] = {"Factory_LAL_Bront_TryAgain", "Factory_LAL_Bront_TryAgain_2",
                                    "Factory_LAL_Bront_TryAgain_3"};
    const char* const klom2[] = {"Return_Klom_2_A", "LAL_Return_Klom_2_B", "LAL_Return_Klom_2_C"};
    const char* const klom3[] = {"LAL_Return_Klom_3_A", "LAL_Return_Klom_3_B", "LAL_Return_Klom_3_C"};
    const char* const greeting[] = {"Factory_Bront_Greeting_1", "Factory_Bront_Greeting_2"};
    const auto nothing = [](save::Slot&) {};
    const std::vector<Case> cases = {
        {"welcome back", Code::FROM_MAIN_MENU, nothing, nullptr, {oneOf(greeting, 2)}, false, 0, nullptr},
        {"assembly line failed",
         Code::FROM_ASSEMBLY_LINE_STAR_MISSED,
         nothing,
         nullptr,
         {oneOf(tryAgain, 3)},
         false,
         0,
         nullptr},
        {"assembly line passed",
         Code::FROM_DEDAVE,
         nothing,
         nullptr,
         {{"LAL_Return_Bront_1"}, oneOf(klom2, 3), oneOf(klom3, 3)},
         false,
         0,
         nullptr},
        {"failed, then the walking tutorial",
         Code::FROM_ASSEMBLY_LINE_STAR_MISSED,
         [](save::Slot& s) { s.movementTutorialComplete = 0; },
         nullptr,
         {oneOf(tryAgain, 3), {"Factory_Bront_Free_Tut_1"}, {"Factory_Bront_Free_Tut_16"}},
         true,
         0,
         nullptr},
        {"the assembly line's intro",
         Code::FROM_VAULTRIX,
         [](save::Slot& s) { s.tutorialComplete[MinigamesEnum::PINWHIRL] = 0; },
         nullptr,
         {{"Factory_Bront_Tut_1"}, {"Factory_Bront_Tut_2"}, {"Factory_Bront_Tut_3"}},
         true,
         0,
         [](FactoryLevel& level) {
             // The stylus loops above the lead mascot, waiting for a touch.
             game::CVActor* bront = level.getNPCInstance(game::Bront::CLASS_ID, "Bront");
             ASSERT_NE(bront, nullptr);
             EXPECT_TRUE(level.getStylus().isVisible());
             EXPECT_EQ(level.getStylus().getAbsPosition().x.toInt(), bront->getAbsPosition().x.toInt());
             // (He settles a few pixels onto the floor after it is placed.)
             EXPECT_NEAR(level.getStylus().getAbsPosition().y.toInt(), bront->getAbsPosition().y.toInt() - 75, 5);
         }},
        {"the closing scene",
         Code::FROM_VAULTRIX,
         [](save::Slot& s) {
             s.endCutsceneComplete = 0;
             s.assemblyLineLevel = s.originalAssemblyLineLevel + 1;
         },
         nullptr,
         {{"End_Bront_1"},
          {"End_Fennet_2"},
          {"End_Nubbo_3"},
          {"End_Klom_4"},
          {"End_Klom_5"},
          {"End_Bront_6"},
          {"End_Klom_7"},
          {"End_Klom_8"},
          {"End_NubboFennetBront_9"}},
         true,
         game::JsonMenuState::ID,
         nullptr},
        {"the star meter's first points",
         Code::FROM_VAULTRIX,
         [](save::Slot& s) { s.starMeterIncreaseTutorialComplete = 0; },
         [] { the.save->setMeterPoints(the.save->getMeterPoints() + 5); },
         {{"h_KLM_WhoaDdYSThtBrntSdIfMtrGtsF_5"},
          {"h_KLM_AndHSdAllIHvTDIsExplrArn_3"},
          {"h_KLM_YoullHlpMFllMyLttrMtrUpR_4"}},
         true,
         0,
         [](FactoryLevel& level) {
             EXPECT_TRUE(the.save->isStarMeterIncreaseTutorialComplete());
             EXPECT_FALSE(level.getCover().isVisible());
             EXPECT_TRUE(level.getHud()->getObject("back")->isEnabled());
         }},
        {"a full meter before the letter reveal",
         Code::FROM_VAULTRIX,
         nothing,
         [] { the.save->setMeterFull(true); },
         {oneOf(FactoryLevel::klomperDedaveVO, 6), {"LAL_Return_Klom_3_B"}},
         false,
         game::DedaveState::ID,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save::Slot& slot = *the.save->getCurrentSlot();
        pastTutorials();
        slot.tutorialComplete[MinigamesEnum::VAULTRIX] = 1;
        slot.endCutsceneComplete = 1;
        slot.assemblyLineLevel = slot.originalAssemblyLineLevel;
        slot.curAssemblyLineLetterIdx = 0;
        slot.highestProgressCutscene = 0;
        slot.meterFull = 0;
        c.record(slot);
        FactoryLevel::ms_checkForInactivity = false; // a walking tutorial of an earlier case left half way
        const std::size_t mark = audioLog().size();
        FactoryLevel* level = enter(c.code);
        ASSERT_NE(level, nullptr);
        if (c.trigger) c.trigger();

        // The lines until the scene's last one, and a while after it.
        std::vector<std::string> lines;
        bool backOff = c.backOff;
        int after = 0;
        for (int f = 0; f < 2000 && after < 60 && (c.leadsTo == 0 || !inState(c.leadsTo)); ++f) {
            step();
            if (lines.size() < c.lines.size() && c.backOff && inState(game::MainGameState::ID))
                backOff = backOff && !level->getHud()->getObject("back")->isEnabled();
            if (inState(game::MainGameState::ID)) lines = spokenSince(mark);
            if (lines.size() >= c.lines.size() && (c.leadsTo == 0 || !the.cutscene->isPlaying())) ++after;
        }
        ASSERT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(std::find(c.lines[i].begin(), c.lines[i].end(), lines[i]), c.lines[i].end()) << lines[i];
        }
        EXPECT_EQ(backOff, c.backOff) << "the back button is off while the scene speaks";
        if (c.leadsTo) {
            for (int f = 0; f < 300 && !inState(c.leadsTo); ++f)
                step();
            EXPECT_TRUE(inState(c.leadsTo));
        } else {
            ASSERT_TRUE(inState(game::MainGameState::ID));
            if (c.after) c.after(*level);
        }
    }
}

// The companion walks up to each mascot: a machine's host introduces its
// machine on the first meeting (the save record remembers it); later, every
// 400 quiet frames beside a mascot bring one of its reminders, or nothing.
TEST_F(HubScripts, EachMascotIntroducesItsMachineOnceAndRemindsLater)
{
    const std::vector<std::string> nubbo = {"Factory_Nubbo_ClickableReminder_1", "Factory_Nubbo_ClickableReminder_2",
                                            "Factory_LAL_Nubbo_Reminder"};
    const std::vector<std::string> fennet = {"Factory_Fennet_ClickableReminder_1", "Factory_Fennet_ClickableReminder_2",
                                             "Factory_LAL_Fennet_Reminder"};
    struct Mascot {
        const char* name;
        unsigned classId;
        int machine; // -1: the lead mascot, who has no machine
        const char* introduction;
        bool onlyAtHome; // introduces its machine only while it stands on its spawn point
        std::vector<std::string> reminders;
    };
    const std::vector<Mascot> mascots = {
        {"Bront",
         game::Bront::CLASS_ID,
         -1,
         nullptr,
         false,
         {"Factory_Bront_Pass_1", "Factory_Bront_Pass_2", "Factory_Bront_Pass_3", "Factory_Bront_Pass_4",
          "Factory_Bront_Pass_5", "Factory_Bront_Tut_4", "Factory_Bront_Tut_5", "Factory_Bront_Free_Tut_15_alt"}},
        {"NubboAtVaultrix", game::Nubbo::CLASS_ID, MinigamesEnum::VAULTRIX, "h_NB_HelloThrChckOtThsClMchnIt_3", true,
         nubbo},
        {"FennetAtPinwhirl", game::Fennet::CLASS_ID, MinigamesEnum::PINWHIRL, "h_FN_ThereYArDYKnwWhtThsClMchn_3", false,
         fennet},
        {"NubboAtStrokeby", game::Nubbo::CLASS_ID, MinigamesEnum::STROKEBY, "h_NB_NowTkLkAtThsItsClldStrkBy_4", false,
         nubbo},
        {"FennetAtThumpwick", game::Fennet::CLASS_ID, MinigamesEnum::THUMPWICK, "h_FN_ThisIsThmpwickMchnWhrYLrn_5",
         true, fennet},
    };
    FactoryLevel* level = enter(Code::FROM_VAULTRIX);
    ASSERT_NE(level, nullptr);
    save::Slot& slot = *the.save->getCurrentSlot();
    for (const Mascot& m : mascots) {
        SCOPED_TRACE(m.name);
        game::CVActor* mascot = level->getNPCInstance(m.classId, m.name);
        ASSERT_NE(mascot, nullptr);
        if (m.machine >= 0) slot.foundMachine[m.machine] = 0;
        level->m_reminderCounter = 0;
        // Lifted off its spawn point, where the level put it, it says nothing
        // yet; back on it, it speaks.
        const dslib::basic_sVector<int> home = mascot->getPosition();
        if (m.onlyAtHome) mascot->setPosition(home - dslib::basic_sVector<int>::fromRaw(0, 8 << 12, 0));
        std::size_t mark = audioLog().size();
        placeCompanion(wholeX(mascot->getAbsPosition()));
        for (int f = 0; f < 30; ++f)
            step();
        if (m.onlyAtHome) {
            EXPECT_TRUE(spokenSince(mark).empty());
            EXPECT_FALSE(slot.foundMachine[m.machine]);
            mascot->setPosition(home);
            for (int f = 0; f < 30; ++f)
                step();
        }
        if (m.introduction) {
            EXPECT_EQ(spokenSince(mark), (std::vector<std::string>{m.introduction}));
            EXPECT_TRUE(slot.foundMachine[m.machine]);
        } else {
            EXPECT_TRUE(spokenSince(mark).empty());
        }

        // 399 quiet frames are not yet enough; 400 are, and start the count again.
        level->m_reminderCounter = FactoryLevel::REMINDER_FRAMES - 1;
        mark = audioLog().size();
        step();
        EXPECT_TRUE(spokenSince(mark).empty());
        std::vector<std::string> heard;
        for (int tries = 0; tries < 12; ++tries) {
            level->m_reminderCounter = FactoryLevel::REMINDER_FRAMES;
            mark = audioLog().size();
            step();
            EXPECT_LE(level->m_reminderCounter, 1u);
            for (int f = 0; f < 20; ++f)
                step();
            for (const std::string& line : spokenSince(mark)) {
                EXPECT_NE(std::find(m.reminders.begin(), m.reminders.end(), line), m.reminders.end()) << line;
                heard.push_back(line);
            }
        }
        EXPECT_FALSE(heard.empty()) << "no reminder in twelve turns";
    }
}

// The hub as its level data builds it, untouched: the companion walks up to
// each machine's host with the direction pad from the right, and every host
// introduces its machine on the first meeting, standing where it was spawned.
TEST_F(HubScripts, EachHostIntroducesItsMachineWhenTheCompanionWalksUp)
{
    struct Host {
        const char* name;
        unsigned classId;
        int machine;
        const char* introduction;
    };
    const std::vector<Host> hosts = {
        {"NubboAtVaultrix", game::Nubbo::CLASS_ID, MinigamesEnum::VAULTRIX, "h_NB_HelloThrChckOtThsClMchnIt_3"},
        {"FennetAtPinwhirl", game::Fennet::CLASS_ID, MinigamesEnum::PINWHIRL, "h_FN_ThereYArDYKnwWhtThsClMchn_3"},
        {"NubboAtStrokeby", game::Nubbo::CLASS_ID, MinigamesEnum::STROKEBY, "h_NB_NowTkLkAtThsItsClldStrkBy_4"},
        {"FennetAtThumpwick", game::Fennet::CLASS_ID, MinigamesEnum::THUMPWICK, "h_FN_ThisIsThmpwickMchnWhrYLrn_5"},
    };
    save::Slot& slot = *the.save->getCurrentSlot();
    for (const Host& h : hosts)
        ASSERT_FALSE(slot.foundMachine[h.machine]) << h.name;
    FactoryLevel* level = enter(Code::FROM_VAULTRIX);
    ASSERT_NE(level, nullptr);
    for (const Host& h : hosts) {
        SCOPED_TRACE(h.name);
        game::CVActor* host = level->getNPCInstance(h.classId, h.name);
        ASSERT_NE(host, nullptr);
        const int hostX = wholeX(host->getAbsPosition());
        // Out of its reach to its right, settled on the floor, then the walk.
        placeCompanion(hostX + 120);
        for (int f = 0; f < 30; ++f)
            step();
        ASSERT_TRUE(companionMayWalk());
        const std::size_t mark = audioLog().size();
        m_pen->keys = game::Player::KEY_HANDHELD_LEFT;
        for (int f = 0; f < 300 && wholeX(the.player->getAbsPosition()) >= hostX + 50; ++f)
            step();
        m_pen->keys = 0;
        EXPECT_LT(wholeX(the.player->getAbsPosition()), hostX + 50) << "the companion never got there";
        for (int f = 0; f < 30; ++f)
            step();
        // (The toys the companion passes may sound on the way.)
        const std::vector<std::string> heard = spokenSince(mark);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), h.introduction), 1) << ::testing::PrintToString(heard);
        EXPECT_TRUE(slot.foundMachine[h.machine]);
    }
}

// The hub's three sounding toys, each touched three times (one click
// animation after the other): the hub plays each sound at its animation's
// frame, tells the animations apart by their frame counts, closes the robot
// cleaner's door at its last frame, and switches the monitor off when it is
// back to idle.
TEST_F(HubScripts, TheClickablesSoundAtTheirAnimationsFrames)
{
    struct Heard {
        std::string sound;
        unsigned frameCount, frame;
        bool operator==(const Heard&) const = default;
    };
    struct Toy {
        const char* name;
        std::uint32_t spawnType;
        std::vector<Heard> expected;
    };
    const std::vector<Toy> toys = {
        {"robot cleaner",
         167,
         {{"Clickable_RobotCleaner_Sweep_2", 23, 5},
          {"Clickable_RobotCleaner_3", 23, 22},
          {"Clickable_RobotCleaner_2", 25, 5},
          {"Clickable_RobotCleaner_3", 25, 24},
          {"Clickable_RobotCleaner_Sweep_1", 20, 5},
          {"Clickable_RobotCleaner_3", 20, 19}}},
        {"whistle",
         160,
         {{"Clickable_Whistle_Short", 17, 5}, {"Clickable_Whistle_Cough", 20, 7}, {"Clickable_Whistle_Long", 11, 2}}},
        {"monitor",
         159,
         {{"Clickable_Monitor_Off", 10, 0}, {"Clickable_Monitor_Off", 10, 0}, {"Clickable_Monitor_Off", 10, 0}}},
    };
    FactoryLevel* level = enter(Code::FROM_VAULTRIX);
    ASSERT_NE(level, nullptr);
    for (const Toy& t : toys) {
        SCOPED_TRACE(t.name);
        game::Clickable* toy = nullptr;
        for (game::GameActor* actor : level->getSpawnList())
            if (auto* c = dynamic_cast<game::Clickable*>(actor); c && c->getSpawnType() == t.spawnType) toy = c;
        ASSERT_NE(toy, nullptr);
        std::vector<Heard> heard;
        for (int click = 0; click < 3; ++click) {
            toy->operate();
            // Until the click animation has played and the toy idles a while.
            for (int f = 0; f < 90; ++f) {
                const unsigned count = toy->getFrameCount(), frame = toy->getFrame();
                const std::size_t mark = audioLog().size();
                step();
                for (const std::string& sound : soundsStartedSince(mark))
                    if (sound.rfind("Clickable_RobotCleaner", 0) == 0 || sound.rfind("Clickable_Whistle", 0) == 0 ||
                        sound == "Clickable_Monitor_Off")
                        heard.push_back({sound, count, frame});
            }
        }
        EXPECT_EQ(heard.size(), t.expected.size());
        for (std::size_t i = 0; i < std::min(heard.size(), t.expected.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(heard[i].sound, t.expected[i].sound);
            EXPECT_EQ(heard[i].frameCount, t.expected[i].frameCount);
            EXPECT_EQ(heard[i].frame, t.expected[i].frame);
        }
    }
}

// A tap on a mascot where it is drawn: each machine's host cuts into the
// voice that plays with its "yes" line; the companion answers with one of its
// lines, but never over another voice.
TEST_F(HubScripts, ATapOnAMascotWhereItIsDrawnBringsItsLine)
{
    struct Case {
        const char* name;
        unsigned classId;
        std::vector<std::string> lines; // any one of these
    };
    const std::vector<Case> cases = {
        {"NubboAtVaultrix", game::Nubbo::CLASS_ID, {"Factory_Nubbo_Vaultrix_Yes"}},
        {"FennetAtPinwhirl", game::Fennet::CLASS_ID, {"Factory_Fennet_Pinwhirl_Yes"}},
        {"NubboAtStrokeby", game::Nubbo::CLASS_ID, {"Factory_Nubbo_Strokeby_Yes"}},
        {"FennetAtThumpwick", game::Fennet::CLASS_ID, {"Factory_Fennet_Thumpwick_Yes"}},
        {"the companion", 0, testsupport::lineNames(FactoryLevel::KLOMPER_TOUCH_VO)},
    };
    // A voice of two seconds to tap over.
    testsupport::writeSilentWav(m_dir / "install/audio/Factory_Bront_Pass_1.ogg", 2000);
    save::Slot& slot = *the.save->getCurrentSlot();
    for (auto& found : slot.foundMachine)
        found = 1;
    FactoryLevel* level = enter(Code::FROM_VAULTRIX);
    ASSERT_NE(level, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::GameActor* actor =
            c.classId ? static_cast<game::GameActor*>(level->getNPCInstance(c.classId, c.name)) : the.player->m_avatar;
        ASSERT_NE(actor, nullptr);
        // The companion beside it (not near enough for a reminder), the camera on them.
        if (c.classId) placeCompanion(wholeX(actor->getAbsPosition()) + 60);
        for (int f = 0; f < 60; ++f)
            step();
        const auto tapAt = [&] {
            const dslib::Camera3D* camera = the.screens->getCamera(actor->getCameraIndex());
            ASSERT_NE(camera, nullptr);
            const auto box = actor->getTouchBox();
            const int x = ((box.min.x.raw() + box.max.x.raw()) >> 13) - (camera->getEye().x.raw() >> 12);
            const int y = ((box.min.y.raw() + box.max.y.raw()) >> 13) - (camera->getEye().y.raw() >> 12);
            ASSERT_TRUE(x > 0 && x < dslib::LCD_WIDTH && y > 0 && y < dslib::LCD_HEIGHT) << x << "," << y;
            m_pen->next = {x, y};
            step();
            m_pen->next = {-1, -1};
            for (int f = 0; f < 10; ++f)
                step();
        };
        // Over a voice that plays: the hosts cut in, the companion keeps quiet.
        testsupport::SoundByName::queueVO(*the.brontSound, "Factory_Bront_Pass_1.ogg", true);
        std::size_t mark = audioLog().size();
        tapAt();
        const std::vector<std::string> over = spokenSince(mark);
        EXPECT_EQ(the.brontSound->isVOPlaying("Factory_Bront_Pass_1"), c.classId == 0);
        if (c.classId) {
            ASSERT_EQ(over.size(), 1u) << ::testing::PrintToString(over);
            EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), over[0]), c.lines.end()) << over[0];
        } else {
            EXPECT_TRUE(over.empty()) << ::testing::PrintToString(over);
        }
        // In the quiet.
        for (int f = 0; f < 200 && (the.brontSound->isVOPlaying() || the.cutscene->isPlaying()); ++f)
            step();
        mark = audioLog().size();
        tapAt();
        const std::vector<std::string> quiet = spokenSince(mark);
        ASSERT_EQ(quiet.size(), 1u) << ::testing::PrintToString(quiet);
        EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), quiet[0]), c.lines.end()) << quiet[0];
    }
}

} // namespace

} // namespace hub_scenes_test
