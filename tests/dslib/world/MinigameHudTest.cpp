// The engine minigame frame's display: meters that play towards a watched
// value, texts that follow a watched string, images, and handle rules.

#include "SpriteStateFixture.h"
#include "WorldFixture.h"

#include "dslib/render/FontOverlay.h"
#include "dslib/world/Minigame.h"
#include "support/TextFixtures.h"

namespace minigame_hud_test {

using namespace dslib;
using namespace worldtest;

namespace {

// Gives each test a fresh sprite library and a test font behind the engine table, so the display
// finds its resources through the same manager the tests use. The one sprite has ten entries,
// which makes 9 the last frame and the one a full meter shows.
class MinigameHudTest : public WorldTest {
protected:
    SpriteLibrary library{{
        {"meter", {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
    }};
    void SetUp() override
    {
        // The base set-up runs first, so nothing in it can replace the manager installed next.
        WorldTest::SetUp();
        table.resourceManager = &library.manager();
        // The key starts with a slash while the tests ask for "fonts/test"; the text test relies
        // on that name still finding this font.
        library.manager().add("/fonts/test",
                              ResourceRef<ResourceData, 0>(testsupport::binaryResource(testsupport::makeTestFont())));
    }

    // Runs display and sprite updates until the meter settles; answers the
    // frames it showed.
    std::vector<unsigned> settle(MinigameHUD& hud, MinigameHUD::Handle h)
    {
        // Each frame is recorded before the meter's own update, so the first entry is where it
        // started and the last is where it came to rest. The stop works because m_lastValue only
        // takes the watched value on arrival; the cap of 40 ends a meter that never gets there.
        std::vector<unsigned> frames;
        MinigameHUD::MeterData* meter = hud.getMeter(h);
        for (int i = 0; i < 40; ++i) {
            hud.update();
            frames.push_back(meter->getFrame());
            if (meter->m_lastValue == *meter->m_watchedValue) break;
            meter->update();
        }
        return frames;
    }
};

TEST_F(MinigameHudTest, AMeterPlaysFrameByFrameToTheFractionOfItsValue)
{
    MinigameHUD hud;
    int score = 200;
    // The meter keeps a pointer to score, so a plain assignment is enough for the next
    // hud.update() to notice the change.
    MinigameHUD::Handle h = hud.addMeter(px(10, 10), library.manager().getNonSafe("meter"), score, 200, 1, true);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(hud.getMeter(h)->getFrame(), 9u); // full until the value first changes
    score = 100;                                // 50 %: frame 5
    const std::vector<unsigned> frames = settle(hud, h);
    EXPECT_EQ(frames.back(), 5u);
    EXPECT_EQ(frames, (std::vector<unsigned>{9, 8, 7, 6, 5}));
    EXPECT_EQ(hud.getMeter(h)->m_lastValue, 100);

    // A new meter shows frame 9 even for a value of 0, so going to 3 plays down from 9 to 4, and
    // going to 7 then plays up again.
    int part = 0;
    MinigameHUD::Handle h2 = hud.addMeter(px(10, 30), library.manager().getNonSafe("meter"), part, 7, 1, true);
    EXPECT_EQ(hud.getMeter(h2)->getFrame(), 9u);
    part = 3; // 42 %: frame 4
    EXPECT_EQ(settle(hud, h2).back(), 4u);
    part = 7; // full: settles on its last frame
    EXPECT_EQ(settle(hud, h2).back(), 9u);

    int none = 0;
    MinigameHUD::Handle h3 = hud.addMeter(px(10, 50), library.manager().getNonSafe("meter"), none, 0, 1, true);
    none = 5; // a maximum of 0: any positive value reads as full
    EXPECT_EQ(settle(hud, h3).back(), 9u);
    // Removal takes the handle by reference and clears it; the other meters keep their handles and
    // values.
    hud.removeMeter(h3);
    EXPECT_EQ(h3, 0u);
    EXPECT_EQ(hud.getMeter(h2)->m_lastValue, 7);
}

TEST_F(MinigameHudTest, TextsRedrawOnlyWhenTheWatchedStringChanges)
{
    MinigameHUD hud;
    std::wstring score = L"12";
    MinigameHUD::Handle t = hud.addText(px(0, 0), "fonts/test", score, 2, true);
    MinigameHUD::TextData* text = hud.getText(t);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getOverlay(), nullptr);
    // Zeroed by hand as a marker: a redraw would set flags again, so a 0 after the update shows
    // that equal characters caused none.
    text->getOverlay()->flags = 0;
    score = L"12";
    hud.update();
    EXPECT_EQ(text->getOverlay()->flags, 0); // same characters: untouched
    score = L"34";
    hud.update();
    EXPECT_EQ(text->getOverlay()->text, L"34");
    EXPECT_EQ(text->m_shownText, L"34");

    // Overflow bits add up, 0x1 and 0x2 giving 0x3, whereas a new alignment replaces the old one
    // within the mask 0x30.
    hud.setTextOverflow(t, 0x1);
    hud.setTextOverflow(t, 0x2);
    EXPECT_EQ(text->getOverlay()->flags & 0x3, 0x3);
    hud.setTextAlignment(t, 0x20);
    hud.setTextAlignment(t, 0x10);
    EXPECT_EQ(text->getOverlay()->flags & 0x30, 0x10);
    // The top bit is dropped on the way to the overlay: 0x801f is stored as 0x001f.
    hud.setTextColor(t, 0x801f);
    EXPECT_EQ(text->getOverlay()->colour, 0x001f);
    hud.setTextOpacity(t, 2048);
    EXPECT_EQ(hud.getTextOpacity(t), 2048);
    EXPECT_TRUE(hud.hideText(t));
    EXPECT_FALSE(hud.isTextVisible(t));
}

TEST_F(MinigameHudTest, HandlesAreCheckedAgainstTheirKind)
{
    MinigameHUD hud;
    int v = 0;
    std::wstring s = L"x";
    MinigameHUD::Handle image = hud.addImage(px(0, 0), library.manager().getNonSafe("meter"), 0, true, 0, false);
    MinigameHUD::Handle text = hud.addText(px(0, 0), "fonts/test", s, 0, false);
    MinigameHUD::Handle meter = hud.addMeter(px(0, 0), library.manager().getNonSafe("meter"), v, 10, 0, false);
    EXPECT_NE(image, text);
    EXPECT_NE(text, meter);
    // Opacity tells two failures apart: handle 0 answers 0, while a live handle of another kind
    // answers -4096.
    EXPECT_EQ(hud.getTextOpacity(0), 0);
    EXPECT_EQ(hud.getTextOpacity(image), -4096);
    EXPECT_FALSE(hud.showText(image));
    EXPECT_FALSE(hud.showImage(0));
    EXPECT_EQ(hud.getImage(text), nullptr);
    // A handle that was never given out is still reset to 0, and the real image stays.
    MinigameHUD::Handle stranger = 12345;
    hud.removeImage(stranger);
    EXPECT_EQ(stranger, 0u);
    EXPECT_NE(hud.getImage(image), nullptr);
    EXPECT_EQ(hud.getImage(image)->getFrame(), 9u); // images show their last frame
    hud.removeImage(image);
    EXPECT_EQ(hud.getImage(image), nullptr);
}

TEST_F(MinigameHudTest, AStretchedImageFillsTheScreenWidth)
{
    // No hud.update() runs before the scale is read, so the screen width has to be set before the
    // image is added.
    ScreenSize screen(320, 240);
    SpriteLibrary wide{{}};
    auto* loader = new testsupport::MemorySpriteLoader({testsupport::solidFrame(9, 9, 9, 128)}, 3, 0x9900);
    MinigameHUD hud;
    MinigameHUD::Handle image = hud.addImage(px(0, 0), ResourceRef<ResourceData, 0>(loader), 0, true,
                                             MinigameHUD::IMAGE_STRETCH_TO_SCREEN_WIDTH, false);
    // The raw scale is 20.12 fixed point: 2.5 * 4096 = 10240.
    EXPECT_EQ(hud.getImage(image)->getScale().x.raw(), 10240); // 320 / 128 = 2.5
}

// Its overrides do nothing, so the test sees only how Minigame itself handles the display.
class Game : public Minigame {
public:
    void initScreens(const std::string&) override {}
    void initGame() override {}
};

TEST_F(MinigameHudTest, AMinigameOwnsAtMostOneDisplay)
{
    Game game;
    EXPECT_EQ(game.getHUD(), nullptr);
    // Updating must also work while there is no display.
    game.update();
    game.enableHUD();
    MinigameHUD* hud = game.getHUD();
    // Enabling twice keeps the existing display, so pointers to it remain valid.
    game.enableHUD();
    EXPECT_EQ(game.getHUD(), hud);
    game.disableHUD();
    EXPECT_EQ(game.getHUD(), nullptr);
    // The game goes out of scope with a display enabled, so its destructor runs in that state too.
    game.enableHUD();
}

} // namespace

} // namespace minigame_hud_test
