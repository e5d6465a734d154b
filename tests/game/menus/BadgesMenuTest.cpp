// The badges menu on its built layout with scripted taps: the thirty badges
// and their shines, what a touched badge says, and the three sliding pages.
#include "MenuLoop.h"
#include "TabletEdition.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "game/menus/BadgesMenu.h"
#include "support/MadeUpSounds.h"
#include "support/SoundByName.h"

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
