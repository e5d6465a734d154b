// The slide show: text placement, typing, paging, prompt and sprites; and a
// demo slide show steered by an assembled script on a real frame loop,
// drawn on Mesa.

#include "SceneTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/render/Camera3D.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/ui/SlideShow.h"
#include "dslib/ui/script/ObjectScript.h"
#include "dslib/ui/script/ScriptData.h"
#include "lib/ScriptAssembler.h"
#include "lib/SourceText.h"
#include "support/TextFixtures.h"

#include <memory>

namespace slide_show_test {

using namespace scenetest;
using dslib::SlideShowPlayer;
using dslib::SlideShowScreen;

namespace {

constexpr int LINE = testsupport::TestFontMetrics::LINE;

// Drops the 12 fraction bits, rounding down: raw 147456 gives 36, and raw -1 gives -1 rather than
// 0.
int wholePx(X<int, 12u> v)
{
    return v.raw() >> 12;
}

// Gives each test a library with one font and two plain sprites, and an empty table of script
// variables. The demo fixture builds on it, so its SetUp has to run before anything is loaded by
// name.
class SlideShowTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The variables are static and outlive a player. A showPrompt of 0 or a wipeSpeed left by
        // one test would change what the next one sees.
        dslib::ScriptPlayer::ms_globalVariables.clear();
        library.addFont("fonts/test", testsupport::makeTestFont());
        testsupport::SpriteFrameSpec frame;
        frame.width = frame.height = 8;
        frame.rgba = 0x40C0FFFF;
        // The braces copy the frame, so the same variable can be changed and used again for the
        // second sprite.
        library.add("art/prompt", {frame});
        frame.width = frame.height = 16;
        frame.rgba = 0xFF8000FF;
        library.add("art/picture", {frame});
    }
    void TearDown() override
    {
        dslib::ScriptPlayer::ms_globalVariables.clear();
        SceneTest::TearDown();
    }
    dslib::ResourceRef<dslib::ResourceData, 0> prompt() { return library.manager().getNonSafe("art/prompt"); }
    static void setup(SlideShowScreen& screen, unsigned id, Vec size, unsigned short colour = 0x7FFF)
    {
        // 0x1FF is wider than a byte on purpose: the box test expects to find 0xFF stored.
        screen.setupText(id, "fonts/test", px(4, 6), colour, size, 1, 0x1FF, 2, true);
    }
};

TEST_F(SlideShowTest, TextBoxesSitInsideTheirSize)
{
    SlideShowPlayer player(prompt());
    SlideShowScreen& screen = player.getMainScreen();
    setup(screen, 1, px(200, 60));
    const SlideShowScreen::SlideShowText* text = screen.getText(1);
    ASSERT_NE(text, nullptr);
    // The box gives up 5 pixels on the left and right and 4 of the height: 200 by 60 leaves 190 by
    // 56.
    EXPECT_EQ(text->overlay->boxWidth, 190);
    EXPECT_EQ(text->overlay->boxHeight, 56);
    EXPECT_EQ(text->overlay->offsetX, 5);
    EXPECT_EQ(text->overlay->offsetY, 0);
    EXPECT_EQ(text->size, px(200, 60));
    EXPECT_EQ(text->byteValue, 0xFF);
    EXPECT_EQ(text->overlay->flags & 0x03, 0x03) << "wraps and falls into pages";

    // A negative height counts lines.
    setup(screen, 2, px(200, -3));
    // Counted lines work the other way round: the box is exactly three lines high, and the stored
    // size adds the 4 pixels to it.
    EXPECT_EQ(screen.getText(2)->overlay->boxHeight, 3 * LINE);
    EXPECT_EQ(screen.getText(2)->size.y.raw(), (3 * LINE + 4) * 4096);

    // A second set-up under one id leaves only the second.
    setup(screen, 1, px(100, 20), 0x801F);
    EXPECT_EQ(screen.getTexts().size(), 2u);
    EXPECT_EQ(screen.getText(1)->overlay->boxWidth, 90);
    EXPECT_EQ(screen.getText(1)->overlay->colour, 0x001F) << "bit 15 cleared";

    // Alignment replaces the horizontal bits; unknown ids change nothing.
    screen.setTextAlignment(1, 0x20);
    EXPECT_EQ(screen.getText(1)->overlay->flags & 0x30, 0x20);
    screen.setText(9, L"nobody");
    screen.setTextPriority(9, 3);
    EXPECT_EQ(screen.getText(9), nullptr);
    player.clearTextMain(2);
    // The second call meets an id that is already gone and must change nothing.
    player.clearTextMain(2);
    EXPECT_EQ(screen.getText(2), nullptr);

    // A font that cannot be made still replaces the text under the id, with
    // one that shows nothing and never types.
    EXPECT_TRUE(screen.isTypingText());
    screen.setupText(1, "fonts/none", px(0, 0), 0, px(50, -2), 0, 0, 0, false);
    ASSERT_NE(screen.getText(1), nullptr);
    EXPECT_EQ(screen.getText(1)->overlay, nullptr) << "the old text is gone";
    // Without a font a line is 0 high, so two lines make 2 * 0 + 4 = 4 pixels.
    EXPECT_EQ(screen.getText(1)->size, px(50, 4));
    EXPECT_EQ(screen.getTexts().size(), 1u);
    EXPECT_FALSE(screen.isTypingText());
    // From here on each call meets a text whose overlay is null, and has to pass over it without
    // using it.
    screen.setText(1, L"unseen");
    screen.setTextAlignment(1, 0x10);
    screen.nextPage();
    EXPECT_FALSE(screen.isPaged());
    dslib::InputEvent touch;
    touch.touching = true;
    screen.receive(dslib::Event<dslib::InputEvent>{nullptr, &touch, nullptr, 0});
    player.clearTextMain(1);
    EXPECT_TRUE(screen.getTexts().empty());
}

TEST_F(SlideShowTest, TypingDelayInputAndPrompt)
{
    SlideShowPlayer player(prompt());
    SlideShowScreen& screen = player.getMainScreen();
    setup(screen, 1, px(200, 60));
    setup(screen, 2, px(200, 60));
    player.setTextMain(1, std::string("Typing"));
    // The delay is taken over when a text is set: text 1 was set before this call and keeps its 2,
    // text 2 is set after it and gets 0.
    player.enableDelay(0);
    EXPECT_EQ(screen.getText(1)->overlay->revealStep, 2) << "a text already typing keeps its delay";
    player.setTextMain(2, std::wstring(L"Whole"));
    EXPECT_EQ(screen.getText(2)->overlay->revealStep, 0);
    EXPECT_EQ(screen.getText(2)->overlay->text, L"Whole");

    player.update();
    EXPECT_TRUE(screen.isTypingText());
    EXPECT_FALSE(player.isPromptWanted());

    // Key A speeds typing up by two; a new touch shows everything.
    dslib::Input input;
    input.subscribe(&screen);
    dslib::InputEvent keys;
    keys.keys = dslib::KEY_A;
    input.send(keys);
    EXPECT_EQ(screen.getText(1)->overlay->revealCounter, 2);
    dslib::InputEvent touch;
    touch.touching = 1;
    // The event before this one had no touch, so this counts as a new one. It sends both texts to
    // 0xFFFF, not just the first.
    input.send(touch);
    EXPECT_EQ(screen.getText(1)->overlay->revealCounter, 0xFFFF);
    EXPECT_EQ(screen.getText(2)->overlay->revealCounter, 0xFFFF);

    // Without typing texts the prompt is wanted, unless a script says no.
    screen.reset();
    player.update();
    EXPECT_TRUE(player.isPromptWanted());
    dslib::ScriptPlayer::setGlobalVar("showPrompt", 0);
    player.update();
    EXPECT_FALSE(player.isPromptWanted());
    EXPECT_FALSE(screen.getPrompt().isVisible()) << "the prompt is made hidden";
    EXPECT_EQ(screen.getPrompt().getParent(), &screen);

    // The slide show's own script runs no command, and a program given to
    // it stops once it runs past its end.
    const writer::Bytes bytes = writer::assembleScript("program p\n set_global showPrompt 1\n end\n", "p");
    auto data = dslib::ScriptData::load(bytes.data(), bytes.size());
    player.getScript().load(data->program(0));
    player.update();
    EXPECT_EQ(dslib::ScriptPlayer::getGlobalVar("showPrompt"), 0);
    EXPECT_TRUE(player.getScript().hasFailed());

    // The fixture has cleared the variables, so this is the value used while wipeSpeed is not set.
    EXPECT_EQ(player.getScript().getWipeSpeed(), 4096);
    dslib::ScriptPlayer::setGlobalVar("wipeSpeed", 1024);
    EXPECT_EQ(player.getScript().getWipeSpeed(), 1024);
}

TEST_F(SlideShowTest, SpritesComeAndGo)
{
    SlideShowPlayer player(prompt());
    SlideShowScreen& main = player.getMainScreen();
    SlideShowScreen& sub = player.getSubScreen();
    // False puts the sprite on the sub screen, as the parent check shows.
    player.setSprite(false, px(30, 40), "art/picture", true);
    ASSERT_NE(player.getSprite(), nullptr);
    EXPECT_EQ(player.getSprite()->getParent(), &sub);
    EXPECT_EQ(player.getSprite()->getPosition(), px(30, 40));
    player.setSprite(true, px(0, 0), "", false);
    EXPECT_EQ(player.getSprite(), nullptr);
    // A removed sprite stays among the children until the tree is updated, so the count is only
    // right after this call.
    sub.updateTree();
    EXPECT_EQ(sub.getChildren().size(), 1u) << "only the prompt is left";

    main.loadSprite(3, "art/picture");
    // The same id again replaces the first sprite; id 4 is cleared after loading, and id 7 never
    // existed.
    main.loadSprite(3, "art/picture");
    main.loadSprite(4, "art/picture");
    main.clearSprite(4);
    main.clearSprite(7);
    main.updateTree();
    EXPECT_EQ(main.getChildren().size(), 2u) << "the prompt and one sprite under id 3";
    EXPECT_NE(main.getSprite(3), nullptr);
    EXPECT_EQ(main.getSprite(4), nullptr);

    // Placing a screen ends the effects running on it.
    auto* move = new dslib::MoveEffect(dslib::basic_uVector<int>::fromRaw(100 * 4096, 0, 0), true, 0, 50);
    main.pushEffect(move);
    // The first pass starts the move and the second is well short of its 50 frames, so only
    // setPosMain can end it.
    pass(main, 2);
    ASSERT_TRUE(move->isAlive());
    player.setPosMain(px(7, 8));
    EXPECT_FALSE(move->isAlive());
    EXPECT_EQ(main.getPosition(), px(7, 8));
}

// The demo: a director script (assembled from its readable source) shows
// the picture, moves it and turns the page; the owner draws the texts.
const char* const DEMO = R"(# The demo slide show's director, run on the picture.
event turnPage 2
program director
  hide
  set_global wipeSpeed 2048
  wait 4
  show
  set_x 8
  wait 60
  send turnPage
  set_x 24
  wait 1
  end
)";

// Adds a drawing surface to the slide show set-up. Where none can be made the test is skipped, not
// failed.
class SlideShowDemoTest : public SlideShowTest {
protected:
    void SetUp() override
    {
        SlideShowTest::SetUp();
        if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
    }
    testsupport::DrawingScene scene{96, 64};
};

TEST_F(SlideShowDemoTest, PlaysOnAFrameLoop)
{
    const writer::Bytes bytes = writer::assembleScript(DEMO, "demo.script");
    auto data = dslib::ScriptData::load(bytes.data(), bytes.size());
    ASSERT_TRUE(data);

    // Declared first so that it is destroyed last, after the show, the screen and the director
    // that work below it.
    dslib::Object root;
    SlideShowPlayer show(prompt());
    SlideShowScreen& screen = show.getMainScreen();
    root.add(&show);
    // The screen is a node of its own and is added beside the player, so that the tree update
    // reaches both.
    root.add(&screen);
    screen.setupText(1, "fonts/test", px(36, 4), 0x7FFF, px(60, -3), 0, 0, 0, false);
    show.setTextMain(1, std::string("Once upon a time a dog found letters in the park, A and B and C."));
    screen.loadSprite(1, "art/picture");
    dslib::NewSpriteObject* picture = screen.getSprite(1);
    picture->setPosition(px(8, 40));
    dslib::ObjectScript director(data->program(0));
    // The turnPage event goes to the show through this subscription; without it the page would
    // stay as it is.
    director.subscribe(&show);

    // One frame: the script acts on the picture, the tree is updated, then everything is drawn, so
    // a command shows in the image of the same frame. The texts are not children of the screen and
    // are drawn in a loop of their own, which needs an overlay in each of them.
    auto frame = [&] {
        director.update(picture);
        root.updateTree();
        scene.begin(0, 0, 64);
        for (dslib::Object* child : screen.getChildren())
            if (child->isVisible()) child->render();
        for (const auto& [id, text] : screen.getTexts())
            text.overlay->renderFast(wholePx(text.position.x), wholePx(text.position.y),
                                     dslib::Camera3D::ms_renderDepth);
        return scene.end();
    };
    testsupport::Image image = frame();
    EXPECT_FALSE(picture->isVisible());
    // The first frame hides the picture and begins the wait of 4; with these four the fifth frame
    // shows it.
    for (int i = 0; i < 4; ++i)
        image = frame();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getPosition(), px(8, 40));

    // Typing finishes within the wait, and the text does not fit on one page.
    for (int i = 0; i < 59; ++i)
        image = frame();
    EXPECT_FALSE(screen.isTypingText());
    EXPECT_TRUE(screen.isPaged());
    EXPECT_TRUE(show.isPromptWanted());
    // Read before the turn, because the second page has an end of its own.
    const unsigned firstPageEnd = screen.getText(1)->overlay->pageEnd;

    // The director's event turns the page and the picture moves on.
    image = frame();
    EXPECT_EQ(screen.getText(1)->overlay->textOffset, firstPageEnd);
    EXPECT_EQ(picture->getPosition(), px(24, 40));
    EXPECT_EQ(dslib::ScriptPlayer::getGlobalVar("wipeSpeed"), 2048);
    // Enough frames for the script to end and the second page to be typed before the image is
    // compared.
    for (int i = 0; i < 70; ++i)
        image = frame();
    EXPECT_FALSE(director.isRunning());
    EXPECT_FALSE(director.hasFailed());
    // The 16 by 16 picture covers x 24 to 39 and y 40 to 55; at its old x of 8 it would have ended
    // at 23.
    EXPECT_EQ(image.pixel(30, 45), 0xFF8000FFu) << "the picture at (24, 40)";
    EXPECT_TRUE(
        testsupport::matchesGolden(image, testsupport::sourcePath("dslib/scene/golden/slideshow_page2.png"), 8));

    // Root does not own these two: they belong to the local player, which is destroyed before
    // root.
    root.remove(&show);
    root.remove(&screen);
}

} // namespace

} // namespace slide_show_test
