// The heads-up display over a small layout: the meter threshold (passing it,
// not reaching it), the letter-meter badges, fill widths, the star's wrap
// into the hub, the drain, the order of banners, the short assembly layout
// and a layout that lacks every object.
#include "HudFixture.h"

#include <algorithm>
#include <list>

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewLabel.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Save.h"
#include "support/TextFixtures.h"

namespace hud_test {

namespace {

using game::Hud;
using hudtest::ONE;
using hudtest::px;

// Every object the display looks up, at fixed places (pixels).
const char* const kHudLayout = R"({
  "topMenu": {
    "menuProperties": {},
    "button": [
      {"name": "back", "record": true, "id": 1, "resource": "ui/HUD/back", "position": [4, 200]},
      {"name": "select", "record": true, "id": 2, "resource": "ui/HUD/select", "position": [284, 200]}
    ],
    "spriteObject": [
      {"name": "letter_meter", "record": true, "resource": "ui/HUD/LetterMeter/body", "position": [8, 8]},
      {"name": "letter_fill", "record": true, "resource": "ui/HUD/LetterMeter/fill", "position": [12, 12]},
      {"name": "letter_frame", "record": true, "resource": "ui/HUD/LetterMeter/frame", "position": [8, 8]},
      {"name": "full_meter", "record": true, "resource": "ui/HUD/LetterMeter/full", "position": [8, 8]},
      {"name": "sparkles", "record": true, "resource": "ui/HUD/LetterMeter/sparkles", "position": [8, 4]},
      {"name": "assembly_meter", "record": true, "resource": "ui/HUD/AssemblyMeter/backing", "position": [8, 8]},
      {"name": "assembly_star1", "record": true, "resource": "ui/HUD/AssemblyMeter/star", "position": [12, 10]},
      {"name": "assembly_star2", "record": true, "resource": "ui/HUD/AssemblyMeter/star", "position": [34, 10]},
      {"name": "assembly_star3", "record": true, "resource": "ui/HUD/AssemblyMeter/star", "position": [56, 10]},
      {"name": "achievement_banner", "record": true, "resource": "ui/badges/BadgePopup/achievement",
       "position": [40, -40]},
      {"name": "badge_icon", "record": true, "resource": "ui/badges/BadgePopup/0", "position": [55, -40]},
      {"name": "starEndPos", "record": true, "position": [30, 14]},
      {"name": "bannerEndPos", "record": true, "position": [40, 40]}
    ],
    "label": [
      {"name": "badge_name", "record": true, "position": [90, -40], "size": [150, 16], "font": "fonts/test"},
      {"name": "points", "record": true, "position": [200, 8], "size": [100, 12], "visible": false,
       "font": "fonts/test"}
    ]
  }
})";

// SetUp loads kHudLayout and puts the record at meter level 0, whose limit is 800 points. A test
// sets up the record first and builds its Hud afterwards.
class HudFixture : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        layout("Hud", kHudLayout);
        // The extra characters are the punctuation of the points read-out, which
        // DebugReadOutShowsTheSum expects as (120+15)/800.
        library->addFont("fonts/test", testsupport::makeTestFont(0xBB, {'(', ')', '+', '/'}));
        // A fresh record of a graded player starts at meter level 2.
        rec().meterLevel = 0;
    }
    save::Slot& rec() { return slot(); }
    // The strip is stretched through its horizontal scale, in 20.12 fixed point: 26 * ONE draws
    // one-pixel art 26 pixels wide.
    int fillWidth(const Hud& hud) const { return hud.getLetterFill()->getScale().x.raw(); }
    // The frame loop's share: the display's update, then the screen tree
    // (where effects run and finished stars go).
    void frame(Hud& hud)
    {
        hud.update();
        topScreen().updateTree();
    }
};

// The meter fills when the new total is greater than the limit of its level: 800, 1000 and 1300
// for levels 0, 1 and 2. A total equal to the limit is kept. On a fill the points go to 0 and the
// surplus is lost, so 790 + 100 = 890 leaves 0, not 90.
TEST_F(HudFixture, TheMeterFillsOnlyPastItsThreshold)
{
    struct Case {
        const char* name;
        unsigned level, before, added;
        bool full;
        unsigned after;
    } cases[] = {
        {"level 0 reaching 800 stays", 0, 799, 1, false, 800},
        {"level 0 passing 800 fills, excess dropped", 0, 800, 1, true, 0},
        {"level 0 far past", 0, 790, 100, true, 0},
        {"level 1 reaching 1000 stays", 1, 990, 10, false, 1000},
        {"level 1 passing 1000 fills", 1, 1000, 1, true, 0},
        {"level 2 passing 1300 fills", 2, 1300, 15, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().meterLevel = c.level;
        rec().meterPoints = c.before;
        // The rows share one record, and a row that fills the meter leaves this flag set, so it is
        // cleared before the next display is built.
        rec().meterFull = 0;
        Hud hud;
        hud.showHud(Hud::LETTER_METER);
        hud.receive(game::StarEvent{px(100, 100), c.added});
        EXPECT_EQ(m_save->getIsMeterFull(), c.full);
        EXPECT_EQ(m_save->getMeterPoints(), c.after);
        EXPECT_EQ(hud.getFullMeter()->isVisible(), c.full);
    }
}

TEST_F(HudFixture, FirstAndTenthFullMeterUnlockTheirBadges)
{
    Hud hud;
    hud.showHud(Hud::LETTER_METER);
    for (unsigned fill = 1; fill <= 11; ++fill) {
        SCOPED_TRACE(fill);
        // 801 is one point past the level 0 limit. It is written again on each pass because a fill
        // sets the points back to 0.
        m_save->setMeterPoints(801);
        hud.updateMeter(false);
        EXPECT_EQ(m_save->getNumTimesLeveledUp(), fill);
        EXPECT_EQ(m_save->badgeIsLocked(game::Badges::LETTER_METER_FIRST), fill < 1);
        EXPECT_EQ(m_save->badgeIsLocked(game::Badges::LETTER_METER_TENTH), fill < 10);
    }
}

// The strip is 53 wide at 100 percent and the fraction is cut off: 2 percent gives 1.06 and draws
// 1, 50 gives 26.5 and draws 26. Zero is a case of its own with a width of 1, while 1 percent
// comes to 0.53 and is cut to 0.
TEST_F(HudFixture, FillWidthByPercent)
{
    Hud hud;
    struct Case {
        unsigned percent;
        int width; // 20.12
    } cases[] = {{0, ONE}, {1, 0}, {2, ONE}, {50, 26 * ONE}, {99, 52 * ONE}, {100, 53 * ONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        hud.fillLetterMeterByPercent(c.percent);
        EXPECT_EQ(fillWidth(hud), c.width);
    }
    hud.fillLetterMeterByPercent(101);
    EXPECT_EQ(fillWidth(hud), 53 * ONE);
    // By points: 400 of 800 is half the strip.
    hud.fillLetterMeter(400);
    EXPECT_EQ(fillWidth(hud), 26 * ONE);
}

// Start places wrap around a span of 1600 pixels. From 1472 on, which is 1600 - 128, a star starts
// left of the origin: 1500 becomes -100. A negative place moves up by one span, so -10 becomes
// 1590.
TEST_F(HudFixture, StarsStartWrappedIntoTheHub)
{
    Hud hud;
    struct Case {
        int x, expected;
    } cases[] = {{1500, -100}, {1472, -128}, {1471, 1471}, {-10, 1590}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // A copy, not a reference, since flyStar adds to the live list. Stars of earlier rows may
        // still be on the screen, so the new one is found as the child that this copy lacks.
        const std::list<dslib::Object*> before = topScreen().getChildren();
        hud.flyStar(px(c.x, 30), px(20, 10), false);
        const dslib::Object* star = nullptr;
        for (const dslib::Object* child : topScreen().getChildren())
            if (std::find(before.begin(), before.end(), child) == before.end()) star = child;
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->getPosition().x.raw(), c.expected * ONE);
        EXPECT_EQ(star->getPosition().y.raw(), 30 * ONE);
        EXPECT_EQ(star->getPriority(), 50);
    }
}

// The drain loses half a percent a frame: 95 percent is left after 10 frames and nothing after
// 200. The 20 stars counted are those sent by update, the first on frame 10 and the last on frame
// 200; the one that leaves inside setShouldEmptyMeter comes on top of them.
TEST_F(HudFixture, DrainTakes200FramesAndFlies20Stars)
{
    Hud hud;
    hud.showHud(Hud::LETTER_METER);
    std::size_t before = topScreen().getChildren().size();
    hud.setShouldEmptyMeter(px(160, 120));
    // The first star leaves at once.
    EXPECT_EQ(topScreen().getChildren().size(), before + 1);
    before = topScreen().getChildren().size();
    std::vector<int> starFrames;
    for (int f = 1; f <= 260; ++f) {
        const std::size_t n = topScreen().getChildren().size();
        // The screen tree is not updated here, so finished stars are not taken out of it and a
        // larger child count can be read as a star that has just left.
        hud.update();
        if (topScreen().getChildren().size() > n) starFrames.push_back(f);
        if (f == 199) {
            EXPECT_EQ(hud.getDrainPercent(), 1);
        }
        if (f == 200) {
            EXPECT_EQ(hud.getDrainPercent(), 0);
        }
    }
    ASSERT_EQ(starFrames.size(), 20u);
    EXPECT_EQ(starFrames.front(), 10); // at 95 percent
    EXPECT_EQ(starFrames.back(), 200); // at 0 percent
    // Reaching 0 percent does not end the draining state: it still holds 60 frames later, with the
    // fill at the width that 0 percent has.
    EXPECT_TRUE(hud.isDraining());
    EXPECT_EQ(fillWidth(hud), ONE);
}

// The badges are queued as 21, 3, 7 and ahead of the level-up, so the order of the calls cannot
// produce the expected sequence. The pending level-up goes first, then the waiting badges from the
// lowest number up.
TEST_F(HudFixture, BannersComeLevelUpFirstThenBadgesByNumber)
{
    Hud hud;
    hud.showHud(Hud::LETTER_METER);
    for (unsigned badge : {21u, 3u, 7u})
        m_save->setBadgeToDisplay(badge, true);
    hud.levelUp(game::Leveling::LEVEL_DOWN);
    EXPECT_FALSE(hud.isLevelUpPending());
    hud.levelUp(game::Leveling::SUBLEVEL_UP);

    struct Start {
        int frame;
        int badge; // 30 for the level-up banner
    };
    std::vector<Start> starts;
    bool playing = false;
    for (int f = 0; f < 700; ++f) {
        // Both are read before the frame runs, because starting a banner clears its pending flag
        // or badge bit. Comparing before and after tells which banner it was.
        const bool pending = hud.isLevelUpPending();
        const std::uint32_t waiting = rec().badgesToDisplay;
        frame(hud);
        if (hud.isBannerAnimPlaying() && !playing) {
            int badge = 30;
            // If the pending flag went from set to clear in this frame, the level-up banner has
            // started; otherwise the start belongs to a badge.
            if (!pending || hud.isLevelUpPending()) {
                // Bits set before the frame and clear after it. With 3, 7 and 21 waiting, starting
                // badge 3 clears the value 8, which has 3 trailing zeros. The builtin is undefined
                // for 0, so that case yields -1, which matches no expected badge.
                const std::uint32_t cleared = waiting & ~rec().badgesToDisplay;
                badge = cleared ? __builtin_ctz(cleared) : -1;
            }
            starts.push_back({f, badge});
        }
        playing = hud.isBannerAnimPlaying();
    }
    ASSERT_EQ(starts.size(), 4u);
    const int order[] = {30, 3, 7, 21};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].badge, order[i]);
        // Each slides in (30), rests (60) and slides out (30) before the next.
        if (i > 0) {
            EXPECT_GE(starts[i].frame - starts[i - 1].frame, 120);
        }
    }
    EXPECT_EQ(m_save->getNumBadgesToDisplay(), 0u);
}

// The first badge shrinks its name text to three quarters. The next badge uses the same label, so
// the scale has to be set back to ONE there.
TEST_F(HudFixture, BadgeEightsSmallTextDoesNotStick)
{
    Hud hud;
    hud.bannerEvent(game::Badges::PINS_50);
    EXPECT_EQ(hud.getBadgeName()->getScale().x.raw(), ONE * 3 / 4);
    hud.getBadgeName()->killEffects();
    hud.getAchievementBanner()->killEffects();
    hud.bannerEvent(game::Badges::PINS_500);
    EXPECT_EQ(hud.getBadgeName()->getScale().x.raw(), ONE);
    // The badge picture and text start from the banner's rest place plus
    // their offsets.
    EXPECT_EQ(hud.getBadgeIcon()->getPosition().x.raw(), (40 + 15) * ONE);
    // The offsets come from the layout, where the banner stands at x 40, the icon at 55 and the
    // name at 90. They must hold for a second banner too, after the first has moved these objects.
    EXPECT_EQ(hud.getBadgeName()->getPosition().x.raw(), (40 + 50) * ONE);
}

// At assembly level 0 the backing moves right by 19 and the first star by 21, while the third star
// stays; at level 1 the places checked are those of the layout.
TEST_F(HudFixture, ShortAssemblyLayoutIsPlacedNotAddedUp)
{
    struct Case {
        unsigned level;
        int backingX, star1X, star3X;
    } cases[] = {{0, 8 + 19, 12 + 21, 56}, {1, 8, 12, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        rec().assemblyLineLevel = c.level;
        Hud hud;
        const bool success[3] = {true, false, true};
        hud.getSuccessfulAtMinigame(success);
        // Repeated calls show that the shift starts from the layout place: added up, three calls
        // would put the backing at 8 + 57 = 65 instead of 27.
        for (int call = 0; call < 3; ++call)
            hud.showHud(Hud::ASSEMBLY_METER);
        EXPECT_EQ(hud.getAssemblyMeter()->getPosition().x.raw(), c.backingX * ONE);
        EXPECT_EQ(hud.getAssemblyStar(0)->getPosition().x.raw(), c.star1X * ONE);
        EXPECT_EQ(hud.getAssemblyStar(2)->getPosition().x.raw(), c.star3X * ONE);
        EXPECT_TRUE(hud.getAssemblyStar(0)->isVisible());
        EXPECT_FALSE(hud.getAssemblyStar(1)->isVisible());
        EXPECT_TRUE(hud.getAssemblyStar(2)->isVisible());
        // Points still go to the record, but the letter meter is not drawn.
        const unsigned points = m_save->getMeterPoints();
        // 900 is past the level 0 limit of 800 and would fill the letter meter if that were the
        // one on show.
        hud.receive(game::StarEvent{px(10, 10), 900});
        EXPECT_EQ(m_save->getMeterPoints(), points + 900);
        EXPECT_FALSE(m_save->getIsMeterFull());
        m_save->setMeterPoints(0);
    }
}

// A button counts on the change to pressed, GO_DOWN. The steady states DOWN and UP are sent first
// and must leave both flags clear; otherwise a held button would count again and again.
TEST_F(HudFixture, ButtonsCountOnlyGoingDown)
{
    Hud hud;
    auto press = [&](std::uint32_t id, dslib::ButtonState::Type state) {
        const dslib::ButtonEvent data{nullptr, id, state, dslib::ButtonState::UP};
        hud.receive(dslib::Event<dslib::ButtonEvent>{nullptr, &data, nullptr, 0});
    };
    press(1, dslib::ButtonState::DOWN);
    press(2, dslib::ButtonState::UP);
    EXPECT_FALSE(hud.backPressed);
    EXPECT_FALSE(hud.selectPressed);
    press(1, dslib::ButtonState::GO_DOWN);
    press(2, dslib::ButtonState::GO_DOWN);
    EXPECT_TRUE(hud.backPressed);
    EXPECT_TRUE(hud.selectPressed);
    hud.setHintButtonEnable(true);
    // Id 3 has no entry in the layout's button list. The press is noted on the player, not in a
    // flag of the display.
    press(3, dslib::ButtonState::GO_DOWN);
    EXPECT_TRUE(player->isHintButtonTouched());
    // The screen that answers the hint takes the request back.
    player->m_hintRequested = false;
    EXPECT_FALSE(player->isHintButtonTouched());
}

// The flag is set before the display is built, because the layout hides the points label and
// construction has to show it. The text pairs the total before the addition with the points added,
// while the record already holds the sum, 120 + 15 = 135.
TEST_F(HudFixture, DebugReadOutShowsTheSum)
{
    player->m_showMeterPoints = true;
    m_save->setMeterPoints(120);
    Hud hud;
    ASSERT_TRUE(hud.getPointsLabel()->isVisible());
    hud.updatePoints(15);
    ASSERT_NE(hud.getPointsLabel()->getOverlay(), nullptr);
    EXPECT_EQ(hud.getPointsLabel()->getOverlay()->text, L"(120+15)/800");
    EXPECT_EQ(m_save->getMeterPoints(), 135u);
}

class EmptyHudLayout : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        layout("Hud", R"({"topMenu": {"menuProperties": {}}})");
        slot().meterLevel = 0;
    }
};

// Getting to the end without a crash is most of this test. The record must still work: 900 points
// pass 800 and fill the meter though there is nothing to draw, and a waiting badge and level-up
// start no banner.
TEST_F(EmptyHudLayout, MissingObjectsAreLeftAlone)
{
    Hud hud;
    hud.showHud(Hud::LETTER_METER);
    hud.receive(game::StarEvent{px(10, 10), 900});
    EXPECT_TRUE(m_save->getIsMeterFull());
    hud.showHud(Hud::ASSEMBLY_METER);
    hud.setShouldEmptyMeter(px(0, 0));
    m_save->setBadgeToDisplay(4, true);
    hud.levelUp(game::Leveling::LEVEL_UP);
    for (int f = 0; f < 30; ++f) {
        hud.update();
        topScreen().updateTree();
    }
    hud.bannerEvent(game::Badges::PINS_50);
    hud.stopMeterBounce();
    hud.setHintButtonEnable(false);
    EXPECT_FALSE(hud.isBannerAnimPlaying());
}

} // namespace

namespace {

// The display drawn on Mesa from solid art: an empty meter, a half-full one,
// and a full one with a badge banner slid in.
const char* const kDrawnLayout = R"({
  "topMenu": {
    "menuProperties": {},
    "spriteObject": [
      {"name": "letter_meter", "record": true, "resource": "art/body", "position": [4, 4], "priority": 1},
      {"name": "letter_fill", "record": true, "resource": "art/fill", "position": [9, 8], "priority": 2},
      {"name": "letter_frame", "record": true, "resource": "art/frame", "position": [64, 4], "priority": 3},
      {"name": "full_meter", "record": true, "resource": "art/full", "position": [4, 4], "visible": false},
      {"name": "sparkles", "record": true, "resource": "art/sparkles", "position": [2, 2], "visible": false},
      {"name": "assembly_meter", "record": true, "resource": "art/body", "position": [4, 4], "visible": false},
      {"name": "assembly_star1", "record": true, "resource": "art/star", "position": [6, 6], "visible": false},
      {"name": "assembly_star2", "record": true, "resource": "art/star", "position": [20, 6], "visible": false},
      {"name": "assembly_star3", "record": true, "resource": "art/star", "position": [34, 6], "visible": false},
      {"name": "achievement_banner", "record": true, "resource": "ui/badges/BadgePopup/achievement",
       "position": [20, -30], "priority": 1},
      {"name": "badge_icon", "record": true, "resource": "ui/badges/BadgePopup/0", "position": [35, -30],
       "priority": 2},
      {"name": "starEndPos", "record": true, "position": [30, 8]},
      {"name": "bannerEndPos", "record": true, "position": [20, 34]}
    ],
    "label": [{"name": "badge_name", "record": true, "position": [70, -30], "size": [40, 16]}]
  }
})";

// Draws the display into a 128 by 64 picture with solid-colour art, so the colour of a single
// pixel tells which object lies on top.
class HudDrawing : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        scene = std::make_unique<testsupport::DrawingScene>(kW, kH);
        // Without a working drawing context the test is skipped, not failed. GTEST_SKIP returns
        // from SetUp, and the test body does not run; TearDown still does.
        if (!scene->ok()) GTEST_SKIP() << scene->gl.error();
        layout("Hud", kDrawnLayout);
        slot().meterLevel = 0;
        art("art/body", 0x404850FF, 64, 20);
        // One pixel wide, so the fill's horizontal scale equals its width in pixels.
        art("art/fill", 0x30C060FF, 1, 12);
        art("art/frame", 0xE0C020FF, 4, 20);
        art("art/full", 0xE0C020FF, 64, 20);
        art("art/sparkles", 0xFFFFFFFF, 4, 4, 4, 10);
        art("art/star", 0xFFD020FF);
        art("ui/badges/BadgePopup/achievement", 0x6040A0FF, 100, 24);
        art("ui/badges/BadgePopup/0", 0x2060B0FF, 16, 16);
        // A different colour from picture 0, which the layout names, so the pixel test can tell
        // that the icon changed to badge 5.
        art("ui/badges/BadgePopup/5", 0xC04040FF, 16, 16);
    }
    void TearDown() override
    {
        scene.reset();
        HudTest::TearDown();
    }
    testsupport::Image draw(Hud& hud)
    {
        scene->begin(24, 24, 32);
        std::vector<dslib::Object*> queue;
        // Drawn from the end of the queue to its start, so what was queued first is drawn last.
        hud.getTopRoot()->renderTree(0, queue);
        for (auto it = queue.rbegin(); it != queue.rend(); ++it)
            (*it)->render();
        return scene->end();
    }
    static std::string golden(const char* name)
    {
        return testsupport::sourcePath(std::string("game/foundation/golden/") + name);
    }

    static constexpr int kW = 128;
    static constexpr int kH = 64;
    std::unique_ptr<testsupport::DrawingScene> scene;
};

// With 0 points the fill is 1 pixel wide at x 9, so x 10 already shows the body. With 400 of 800
// it is 26 wide and covers x 9 to 34, leaving the body at 35. The row y 12 lies inside the fill,
// which spans y 8 to 19.
TEST_F(HudDrawing, MeterLevelsAndABanner)
{
    struct Case {
        const char* golden;
        unsigned points;
        int fillEndX; // first pixel right of the fill (-1: no fill drawn)
    } cases[] = {
        {"hud_empty.png", 0, 10},
        {"hud_half.png", 400, 9 + 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        m_save->setMeterPoints(c.points);
        Hud hud;
        hud.showHud(Hud::LETTER_METER);
        const testsupport::Image img = draw(hud);
        EXPECT_EQ(img.pixel(9, 12), 0x30C060FFu);
        EXPECT_EQ(img.pixel(c.fillEndX, 12), 0x404850FFu);
        EXPECT_TRUE(testsupport::matchesGolden(img, golden(c.golden), 2));
    }

    // Full, with badge 5's banner slid in and resting.
    m_save->setMeterPoints(800);
    m_save->setBadgeToDisplay(5, true);
    Hud hud;
    hud.showHud(Hud::LETTER_METER);
    // The 800 points set above do not fill the meter by themselves; this single point takes the
    // total to 801.
    hud.receive(game::StarEvent{px(300, 300), 1});
    ASSERT_TRUE(m_save->getIsMeterFull());
    // 40 frames lie after the 30 of the slide in and before frame 90, when the 60 of rest are
    // over. The tree is updated as well, since the slide is an effect that runs there.
    for (int f = 0; f < 40; ++f) {
        hud.update();
        hud.getTopRoot()->updateTree();
    }
    ASSERT_TRUE(hud.isBannerAnimPlaying());
    const testsupport::Image img = draw(hud);
    EXPECT_EQ(img.pixel(20, 34), 0x6040A0FFu);
    // The icon keeps its layout offset of 35 - 20 = 15 from the banner, so its corner rests at
    // (35, 34) and this pixel is just inside it.
    EXPECT_EQ(img.pixel(36, 35), 0xC04040FFu);
    EXPECT_EQ(img.pixel(9, 12), 0xE0C020FFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("hud_full_banner.png"), 2));
}

} // namespace

} // namespace hud_test
