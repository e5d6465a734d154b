// The badges menu on its built layout with scripted taps: the thirty badges
// and their shines, what a touched badge says, and the three sliding pages.
#include "MenuLoop.h"
#include "TabletEdition.h"

#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Hud.h"
#include "game/hub/Interactable.h"
#include "game/menus/BadgesMenu.h"
#include "game/progress/PlayerMinigameManager.h"
#include "support/MadeUpSounds.h"
#include "support/SoundByName.h"
#include "support/VoiceScript.h"

namespace badges_menu_test {

namespace {

using game::BadgesMenu;
using game::BadgesMenuState;
using game::the;

class BadgesScreen : public menutest::MenuLoop {
protected:
    BadgesMenu* enterWith(std::uint32_t earned)
    {
        record().badgesUnlocked = earned;
        BadgesMenuState* state = enter<BadgesMenuState>();
        return state ? &state->menu : nullptr;
    }
    // Touches every badge, page by page, and answers what each queued
    // behind the click.
    std::vector<std::vector<std::string>> touchEach(BadgesMenu& menu)
    {
        std::vector<std::vector<std::string>> queued;
        for (unsigned i = 0; i < BadgesMenu::BADGES; ++i) {
            if (i > 0 && i % BadgesMenu::PER_PAGE == 0) {
                tapOn(menu.m_rightButton);
                frames(40);
            }
            tapOn(menu.m_badgeButtons[i]);
            EXPECT_EQ(the.brontSound->getVOName(), testsupport::fileOf(BadgesMenu::CLICK_VO)) << i;
            const auto& queue = the.brontSound->getVOQueue();
            queued.emplace_back(queue.begin(), queue.end());
        }
        return queued;
    }
};

constexpr std::uint32_t kEarned = (1u << 0) | (1u << 2) | (1u << 5) | (1u << 7) | (1u << 12) | (1u << 29);

TEST_F(BadgesScreen, EarnedBadgesShineAtTheirOwnFramesAndTheOthersAreDisabled)
{
    provideVoice("Global_Mus_UI.ogg");
    BadgesMenu* menu = enterWith(kEarned);
    ASSERT_NE(menu, nullptr);
    bool framesDiffer = false;
    unsigned firstFrame = 8;
    for (unsigned i = 0; i < BadgesMenu::BADGES; ++i) {
        SCOPED_TRACE(i);
        auto* badge = dynamic_cast<dslib::NewButton*>(menu->m_badgeButtons[i]);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->getId(), i);
        const bool earned = (kEarned >> i & 1u) != 0;
        EXPECT_EQ(badge->isEnabled(), earned);
        const dslib::NewSpriteObject* shine = menu->m_badgeShines[i];
        EXPECT_EQ(shine != nullptr, earned);
        if (!shine) continue;
        EXPECT_EQ(shine->getParent(), badge);
        EXPECT_TRUE(shine->hasFlag(dslib::Object::FLAG_OWNED));
        EXPECT_TRUE(shine->isAnimPlaying());
        EXPECT_LT(shine->getFrame(), 8u);
        if (firstFrame == 8) firstFrame = shine->getFrame();
        framesDiffer = framesDiffer || shine->getFrame() != firstFrame;
    }
    // Six shines all on one frame of eight: one draw in 32768.
    EXPECT_TRUE(framesDiffer);
    EXPECT_EQ(the.brontSound->getMusicName(), std::string(BadgesMenu::MUSIC.name()));
    EXPECT_TRUE(heard(BadgesMenu::WELCOME_VO));
    EXPECT_EQ(menu->m_pageWidth, 320);
}

// An earned badge names itself; a badge not earned says how it is earned,
// also while a page slides.
TEST_F(BadgesScreen, TouchedBadgesNameThemselvesOrSayHowTheyAreEarned)
{
    provideVoice(testsupport::fileOf(BadgesMenu::CLICK_VO));
    BadgesMenu* menu = enterWith(kEarned);
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        unsigned badge;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"earned badge 0", 0, {"Badge_Nar_Name_1.ogg", BadgesMenu::EARNED_VO}},
        {"earned badge 7", 7, {"Badge_Nar_Name_8.ogg", BadgesMenu::EARNED_VO}},
        {"badge 1 not earned", 1, {"Badge_Nar_Description_2.ogg"}},
        {"badge 9 not earned", 9, {"Badge_Nar_Description_10.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapOn(menu->m_badgeButtons[c.badge]);
        EXPECT_EQ(the.brontSound->getVOName(), testsupport::fileOf(BadgesMenu::CLICK_VO));
        const auto& queue = the.brontSound->getVOQueue();
        EXPECT_EQ(std::vector<std::string>(queue.begin(), queue.end()), c.queued);
    }
    // During a slide the badges not earned still answer.
    tapOn(menu->m_rightButton);
    ASSERT_TRUE(menu->m_isScrolling);
    frames(10);
    tapOn(menu->m_badgeButtons[13]); // on its way in
    EXPECT_TRUE(menu->m_isScrolling);
    EXPECT_TRUE(heard("Badge_Nar_Description_14.ogg"));
}

// The figure a line names: "fifteen", "five hundred"; a line that names
// none asks for one.
unsigned figureOf(const std::string& words)
{
    const std::pair<const char*, unsigned> figures[] = {
        {"five hundred", 500}, {"three", 3},    {"five", 5},    {"six", 6},   {"eight", 8},
        {"ten", 10},           {"fifteen", 15}, {"twenty", 20}, {"fifty", 50}};
    const std::string padded = " " + words + " ";
    for (const auto& [figure, n] : figures)
        if (padded.find(" " + std::string(figure) + " ") != std::string::npos) return n;
    return 1;
}

// What each badge asks of a child who has not earned it, and how the title
// counts it. The line played on touching the badge says what to do: it
// begins with what to do, in the imperative, and is held to the rules by
// playing them: from a fresh record, `step` does one more of what the line
// names through the title's own counters and rules, and the badge must come
// exactly at the line's figure ("fifteen"), not one sooner. A badge whose
// count its caller keeps (the belt's three letters, the meter's fills, the
// micromod switched on, the letter chosen in free play) is stepped by that
// caller's call; the callers' own tests count to it.
TEST_F(BadgesScreen, ABadgeNotEarnedSaysHowItIsEarnedAndTheRulesAgree)
{
    using game::BadgeRuleBook;
    using game::Badges::Enum;
    provideVoice(testsupport::fileOf(BadgesMenu::CLICK_VO));
    BadgesMenu* menu = enterWith(0);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::vector<std::string>> queued = touchEach(*menu);

    save::Save& save = *the.save;
    const auto answer = [&save](MinigamesEnum::Enum m) {
        return [&save, m] {
            save.incrementNumLettersCorrectInMinigame(m);
            BadgeRuleBook::unlockFreeplayBadges(m);
        };
    };
    const auto ball = [&save] {
        save.incrementNumBallsCaught();
        BadgeRuleBook::unlockFreeplayBadges(MinigamesEnum::PINWHIRL);
    };
    const auto pin = [&save] {
        save.incrementNumPinsHit();
        BadgeRuleBook::unlockFreeplayBadges(MinigamesEnum::PINWHIRL);
    };
    const auto letter = [] { game::PlayerMinigameManager::incrementAssemblyLineLevel(); };
    // The letter line's level from its first letter to its end: on a US
    // record the first level is the big letters, the second the small ones.
    const auto onLevel = [this](unsigned level) {
        return [this, level] {
            record().assemblyLineLevel = std::uint8_t(level);
            record().originalAssemblyLineLevel = 0;
            record().curAssemblyLineLetterIdx = 0;
        };
    };
    const auto finishLevel = [&save] {
        const unsigned level = save.getAssemblyLineLevel();
        for (int i = 0; i < 30 && save.getAssemblyLineLevel() == level && !save.hasPlayerMasteredAssemblyLine(); ++i)
            game::PlayerMinigameManager::incrementAssemblyLineLevel();
    };
    auto hud = std::make_unique<game::Hud>();
    hud->showHud(game::Hud::LETTER_METER);
    const auto fillMeter = [&save, &hud] {
        save.setMeterPoints(100000);
        hud->updateMeter(false);
    };
    const auto gadget = [&save] {
        save.incrementNumberClickablesComplete();
        BadgeRuleBook::unlockClickableBadge();
    };
    const auto toy = [] { game::Interactable::payStars(game::Interactable::INTERACTABLE_POINTS, {}, 0, true); };
    unsigned nextOther = 0;
    const auto anotherBadge = [&save, &nextOther] {
        while (nextOther < Enum::COLLECTOR_10 && !save.badgeIsLocked(nextOther))
            ++nextOther;
        BadgeRuleBook::unlockLetterMeterBadges(Enum(nextOther));
    };

    struct Earning {
        unsigned badge;
        const char* says; // what to do, and where
        std::function<void()> prepare;
        std::function<void()> step;
        bool countsBadges;
    };
    const Earning earnings[] = {
        {0, "Make five letters on the letter line", {}, letter, false},
        {1, "Make ten letters on the letter line", {}, letter, false},
        {2, "Make fifteen letters on the letter line", {}, letter, false},
        {3, "Make twenty letters on the letter line", {}, letter, false},
        {4, "Finish the small letters, or the whole letter line,", onLevel(1), finishLevel, false},
        {5, "Finish the big letters, or the whole letter line,", onLevel(0), finishLevel, false},
        {6, "Find the right picture in the ball machine", {}, answer(MinigamesEnum::PINWHIRL), false},
        {7, "Find fifteen right pictures in the ball machine", {}, answer(MinigamesEnum::PINWHIRL), false},
        {8, "Hit fifty gold pins in the ball machine", {}, pin, false},
        {9, "Hit five hundred gold pins in the ball machine", {}, pin, false},
        {10, "Catch ten falling balls in the ball machine", {}, ball, false},
        {11, "Catch fifty falling balls in the ball machine", {}, ball, false},
        {12, "Catch the right letter in the catching machine", {}, answer(MinigamesEnum::VAULTRIX), false},
        {13, "Catch fifteen right letters in the catching machine", {}, answer(MinigamesEnum::VAULTRIX), false},
        {14, "Trace a letter in the tracing machine", {}, answer(MinigamesEnum::STROKEBY), false},
        {15, "Trace fifteen letters in the tracing machine", {}, answer(MinigamesEnum::STROKEBY), false},
        // The belt's third tap calls the rule (StrokebyVisit counts the taps).
        {16, "Tap three letters on the tracing machine's belt", {}, {}, false},
        {17, "Make a word in the word machine", {}, answer(MinigamesEnum::THUMPWICK), false},
        {18, "Make fifteen words in the word machine", {}, answer(MinigamesEnum::THUMPWICK), false},
        {19, "Make fifty words in the word machine", {}, answer(MinigamesEnum::THUMPWICK), false},
        {20,
         "Fill Klomper's letter meter and turn him into a letter",
         {},
         BadgeRuleBook::unlockFreePlayLetterTransformationBadge,
         false},
        {21, "Fill Klomper's letter meter", {}, fillMeter, false},
        {22, "Fill Klomper's letter meter ten times", {}, fillMeter, false},
        {23, "Play with a gadget in the factory", {}, gadget, false},
        {24, "Play with gadgets in the factory eight times", {}, gadget, false},
        {25, "Play with a letter toy in the factory", {}, toy, false},
        {26, "Play with letter toys in the factory six times", {}, toy, false},
        {27, "Switch on a micromod", {}, [] { BadgeRuleBook::unlockMicroModBadges(Enum::MICROMOD); }, false},
        {28, "Collect ten badges", {}, anotherBadge, true},
        {29, "Collect twenty badges", {}, anotherBadge, true},
    };
    ASSERT_EQ(std::size(earnings), std::size_t(BadgesMenu::BADGES));
    for (const Earning& e : earnings) {
        const std::string name = "Badge_Nar_Description_" + std::to_string(e.badge + 1);
        SCOPED_TRACE(name);
        ASSERT_EQ(queued[e.badge], std::vector<std::string>{name + ".ogg"});
        const testsupport::ScriptLine* line = testsupport::scriptLine(name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->speaker, "Nar");
        EXPECT_EQ(line->words, std::string(e.says) + " to earn this one.");

        if (!e.step) continue;
        save.initSlot(0);
        nextOther = 0;
        if (e.prepare) e.prepare();
        const auto count = [&] {
            return e.countsBadges ? unsigned(std::popcount(record().badgesUnlocked & ~(1u << e.badge))) : 0u;
        };
        unsigned steps = 0;
        while (save.badgeIsLocked(e.badge) && steps < 1000) {
            e.step();
            ++steps;
        }
        EXPECT_FALSE(save.badgeIsLocked(e.badge));
        EXPECT_EQ(e.countsBadges ? count() : steps, figureOf(line->words))
            << "the badge came at another count than the line names";
    }
}

// An earned badge names itself and says that it was earned.
TEST_F(BadgesScreen, AnEarnedBadgeNamesItselfAndSaysItWasEarned)
{
    provideVoice(testsupport::fileOf(BadgesMenu::CLICK_VO));
    BadgesMenu* menu = enterWith((1u << BadgesMenu::BADGES) - 1);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::vector<std::string>> queued = touchEach(*menu);
    const testsupport::ScriptLine* earned = testsupport::scriptLine("Badge_Nar_Earned");
    ASSERT_NE(earned, nullptr);
    EXPECT_EQ(earned->words, "You earned a badge!");
    for (unsigned i = 0; i < BadgesMenu::BADGES; ++i) {
        const std::string name = "Badge_Nar_Name_" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        EXPECT_EQ(queued[i], (std::vector<std::string>{name + ".ogg", BadgesMenu::EARNED_VO}));
        const testsupport::ScriptLine* line = testsupport::scriptLine(name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->speaker, "Nar");
        EXPECT_FALSE(line->words.empty());
        EXPECT_EQ(line->words.find("earn"), std::string::npos) << "a name, not how it is earned";
    }
}

TEST_F(BadgesScreen, PagesTurnWithinTheirBoundsAndThePageButtonsWaitForTheSlide)
{
    BadgesMenu* menu = enterWith(0);
    ASSERT_NE(menu, nullptr);
    const auto page = [menu] { return menu->m_pageIndicator->getFrame(); };
    EXPECT_FALSE(menu->m_leftButton->isEnabled());
    tapOn(menu->m_leftButton);
    EXPECT_EQ(page(), 0u);

    tapOn(menu->m_rightButton);
    EXPECT_EQ(page(), 1u);
    EXPECT_TRUE(menu->m_leftButton->isEnabled());
    // A page button during the slide: nothing, not even a sound.
    testsupport::SoundByName::queueVO(*the.brontSound, "before", true);
    tapOn(menu->m_rightButton);
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(the.brontSound->getVOName(), "before");
    frames(40);
    EXPECT_FALSE(menu->m_isScrolling);

    tapOn(menu->m_rightButton);
    frames(40);
    EXPECT_EQ(page(), 2u);
    EXPECT_FALSE(menu->m_rightButton->isEnabled());
    EXPECT_TRUE(menu->m_leftButton->isEnabled());
    // Badges 20 to 29 stand where page 0 stood.
    EXPECT_EQ(menu->m_badgeButtons[20]->getPosition(), dslib::basic_sVector<int>(41, 60, 0));
    tapOn(menu->m_rightButton);
    frames(2);
    EXPECT_EQ(page(), 2u);

    tapOn(menu->m_leftButton);
    frames(40);
    tapOn(menu->m_leftButton);
    frames(40);
    EXPECT_EQ(page(), 0u);
    EXPECT_FALSE(menu->m_leftButton->isEnabled());
    EXPECT_TRUE(menu->m_rightButton->isEnabled());
    EXPECT_EQ(menu->m_badgeButtons[0]->getPosition(), dslib::basic_sVector<int>(41, 60, 0));
}

// On the tablet's wider screen each page stands whole on it and the other
// pages wholly off it, and the tablet's help, which the menu turns off, does
// not show as an empty button.
TEST_F(BadgesScreen, OnTheTabletEachPageStandsWholeOnTheWideScreen)
{
    menutest::TabletEdition tablet;
    BadgesMenu* menu = enterWith(kEarned);
    ASSERT_NE(menu, nullptr);
    std::vector<const dslib::Object*> badges;
    for (unsigned i = 0; i < BadgesMenu::BADGES; ++i)
        badges.push_back(menu->m_badgeButtons[i]);
    expectPagesWholeOnTablet(*menu, badges, BadgesMenu::PER_PAGE);
}

TEST_F(BadgesScreen, TheFirstPageWithSomeBadgesEarned)
{
    std::srand(5);
    BadgesMenu* menu = enterWith(kEarned);
    ASSERT_NE(menu, nullptr);
    frames(10);
    EXPECT_TRUE(matches("badges_some_earned.png"));
}

} // namespace

} // namespace badges_menu_test
