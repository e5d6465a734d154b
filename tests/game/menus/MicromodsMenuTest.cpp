// The micromods menu on its built layout with scripted taps: which slots are
// present, the switching and its narration, the micromod badge granted once,
// and the three sliding pages.
#include "MenuLoop.h"
#include "TabletEdition.h"

#include <string>
#include <vector>

#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Micromod.h"
#include "game/menus/MicromodsMenu.h"
#include "support/MadeUpSounds.h"
#include "support/SoundByName.h"

namespace micromods_menu_test {

namespace {

using game::Micromod;
using game::MicromodsMenu;
using game::MicromodsMenuState;
using game::the;

class MicromodsScreen : public menutest::MenuLoop {
protected:
    void SetUp() override
    {
        MenuLoop::SetUp();
        m_available = Micromod::m_sMicroModsAvailable;
    }
    void TearDown() override
    {
        Micromod::m_sMicroModsAvailable = m_available;
        MenuLoop::TearDown();
    }
    MicromodsMenu* enterWith(std::uint32_t present)
    {
        Micromod::m_sMicroModsAvailable = present;
        MicromodsMenuState* state = enter<MicromodsMenuState>();
        return state ? &state->menu : nullptr;
    }
    static bool present(const MicromodsMenu& menu, unsigned slot)
    {
        return menu.m_micromodSlots[slot]->hasFlag(dslib::Object::FLAG_TOUCHABLE);
    }

    std::uint32_t m_available = 0;
};

TEST_F(MicromodsScreen, PresentSlotsAreMarkedSlotEightIsHiddenAndTheWelcomeNeedsAnAbsentOne)
{
    provideVoice("Micromods_Nar_Welcome_1.ogg");
    struct Case {
        const char* name;
        std::uint32_t present;
        bool welcome;
    };
    const Case cases[] = {
        {"none present", 0x000, true},
        {"0 to 7 present", 0x0ff, false},
        {"all nine present", 0x1ff, false},
        {"micromod 3 absent", 0x1f7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SoundByName::queueVO(*the.brontSound, "before", true); // names the last voice
        MicromodsMenu* menu = enterWith(c.present);
        ASSERT_NE(menu, nullptr);
        // Slot 8 never shows.
        for (unsigned i = 0; i + 1 < MicromodsMenu::SLOTS; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(present(*menu, i), (c.present >> i & 1u) != 0);
        }
        EXPECT_FALSE(present(*menu, 8));
        EXPECT_FALSE(menu->m_micromodSlots[8]->isVisible());
        EXPECT_EQ(heard("Micromods_Nar_Welcome_1.ogg"), c.welcome);
        EXPECT_EQ(heard("Micromods_Nar_Welcome_2.ogg"), c.welcome);
        EXPECT_FALSE(menu->m_leftButton->isEnabled());
    }
}

// Each micromod switched on narrates its own name and description, on
// whichever page it stands; line number 4 belongs to no micromod.
TEST_F(MicromodsScreen, EachMicromodNarratesItsOwnLinesSkippingFour)
{
    provideVoice("h_KROM_DefaultClickSfx_6.ogg");
    record().micromodsActivated = 0;
    MicromodsMenu* menu = enterWith(0x1ff);
    ASSERT_NE(menu, nullptr);
    const unsigned numbers[] = {1, 2, 3, 5, 6, 7, 8, 9};
    for (unsigned i = 0; i < std::size(numbers); ++i) {
        SCOPED_TRACE(i);
        if (i > 0 && i % MicromodsMenu::PER_PAGE == 0) {
            tapOn(menu->m_rightButton);
            frames(40);
        }
        tapOn(menu->m_micromodSlots[i]);
        EXPECT_TRUE(Micromod::isActivated(i));
        const std::string n = std::to_string(numbers[i]);
        EXPECT_TRUE(heard("Micromods_Nar_Name_" + n + ".ogg"));
        EXPECT_TRUE(heard("Micromods_Nar_Description_" + n + ".ogg"));
    }
    EXPECT_FALSE(heard("Micromods_Nar_Name_4.ogg"));
}

// Switching on narrates the micromod and grants the micromod badge the first
// time only; switching off only clicks; an absent slot says so.
TEST_F(MicromodsScreen, TappedSlotsSwitchAndTheBadgeIsGrantedOnce)
{
    provideVoice("h_KROM_DefaultClickSfx_6.ogg");
    record().micromodsActivated = 0;
    record().microModBadgeGiven = 0;
    MicromodsMenu* menu = enterWith(0x1fd); // micromod 1 absent
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(the.save->badgeIsLocked(game::Badges::MICROMOD));

    tapOn(menu->m_micromodSlots[0]);
    EXPECT_TRUE(Micromod::isActivated(0));
    EXPECT_EQ(the.brontSound->getVOName(), testsupport::fileOf(MicromodsMenu::CLICK_VO));
    EXPECT_TRUE(heard("Micromods_Nar_Name_1.ogg"));
    EXPECT_TRUE(heard("Micromods_Nar_Description_1.ogg"));
    EXPECT_FALSE(the.save->badgeIsLocked(game::Badges::MICROMOD));
    EXPECT_TRUE(menu->m_selection->isVisible());
    EXPECT_EQ(menu->m_selection->getPosition(), menu->m_micromodSlots[0]->getPosition());

    // Off again: the click alone.
    tapOn(menu->m_micromodSlots[0]);
    EXPECT_FALSE(Micromod::isActivated(0));
    EXPECT_EQ(the.brontSound->getVOName(), testsupport::fileOf(MicromodsMenu::CLICK_VO));
    EXPECT_TRUE(the.brontSound->getVOQueue().empty());

    // A second switch-on (of another micromod) grants nothing more, even with
    // the badge taken away meanwhile.
    record().badgesUnlocked &= ~(1u << game::Badges::MICROMOD);
    tapOn(menu->m_micromodSlots[2]);
    EXPECT_TRUE(Micromod::isActivated(2));
    EXPECT_TRUE(heard("Micromods_Nar_Name_3.ogg"));
    EXPECT_TRUE(the.save->badgeIsLocked(game::Badges::MICROMOD));

    // The absent micromod: its line, and the highlight stays.
    tapOn(menu->m_micromodSlots[1]);
    EXPECT_EQ(the.brontSound->getVOName(), MicromodsMenu::ABSENT_VO);
    EXPECT_FALSE(Micromod::isActivated(1));
    EXPECT_EQ(menu->m_selection->getPosition(), menu->m_micromodSlots[2]->getPosition());
}

TEST_F(MicromodsScreen, PagesTurnWithinTheirBoundsAndSlotsWaitForTheSlide)
{
    provideVoice("h_KROM_DefaultClickSfx_6.ogg");
    record().micromodsActivated = 0;
    MicromodsMenu* menu = enterWith(0x1ff);
    ASSERT_NE(menu, nullptr);
    const auto page = [menu] { return menu->m_pageIndicator->getFrame(); };
    // Page 0: left is off and a tap on it turns nothing.
    tapOn(menu->m_leftButton);
    EXPECT_EQ(page(), 0u);
    EXPECT_FALSE(menu->m_isScrolling);

    tapOn(menu->m_rightButton);
    EXPECT_EQ(page(), 1u);
    EXPECT_TRUE(menu->m_isScrolling);
    EXPECT_TRUE(menu->m_leftButton->isEnabled());
    // During the slide neither the page buttons nor the slots answer.
    tapOn(menu->m_rightButton);
    EXPECT_EQ(page(), 1u);
    tapOn(menu->m_micromodSlots[3]);
    EXPECT_FALSE(Micromod::isActivated(3));
    frames(40);
    EXPECT_FALSE(menu->m_isScrolling);
    // Page 1 is on the screen where page 0 stood: micromod 3 narrates as 5.
    EXPECT_EQ(menu->m_micromodSlots[3]->getPosition().x.toInt(), 52);
    tapOn(menu->m_micromodSlots[3]);
    EXPECT_TRUE(Micromod::isActivated(3));
    EXPECT_TRUE(heard("Micromods_Nar_Name_5.ogg"));
    EXPECT_TRUE(heard("Micromods_Nar_Description_5.ogg"));

    tapOn(menu->m_rightButton);
    frames(40);
    EXPECT_EQ(page(), 2u);
    EXPECT_FALSE(menu->m_rightButton->isEnabled());
    EXPECT_TRUE(menu->m_micromodSlots[6]->isVisible());
    EXPECT_TRUE(menu->m_micromodSlots[7]->isVisible());
    EXPECT_FALSE(menu->m_micromodSlots[8]->isVisible());
    // The last page: right is off.
    tapOn(menu->m_rightButton);
    frames(2);
    EXPECT_EQ(page(), 2u);

    tapOn(menu->m_leftButton);
    frames(40);
    EXPECT_EQ(page(), 1u);
    EXPECT_TRUE(menu->m_rightButton->isEnabled());
    tapOn(menu->m_leftButton);
    frames(40);
    EXPECT_EQ(page(), 0u);
    EXPECT_FALSE(menu->m_leftButton->isEnabled());
    EXPECT_EQ(menu->m_micromodSlots[0]->getPosition().x.toInt(), 52);
}

// On the tablet's wider screen each page stands whole on it and the other
// pages wholly off it, and the tablet's help, which the menu turns off, does
// not show as an empty button.
TEST_F(MicromodsScreen, OnTheTabletEachPageStandsWholeOnTheWideScreen)
{
    menutest::TabletEdition tablet;
    MicromodsMenu* menu = enterWith(0x1ff);
    ASSERT_NE(menu, nullptr);
    // Slot 8 never shows.
    std::vector<const dslib::Object*> slots;
    for (unsigned i = 0; i + 1 < MicromodsMenu::SLOTS; ++i)
        slots.push_back(menu->m_micromodSlots[i]);
    expectPagesWholeOnTablet(*menu, slots, MicromodsMenu::PER_PAGE);
}

} // namespace

} // namespace micromods_menu_test
