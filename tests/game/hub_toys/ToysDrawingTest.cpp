// The toys drawn as the hub's world camera shows them, part-way through a
// play: the balloon box, the cart with two letters in it, the vowel pump
// with its letter landed, and a peekaboo letter showing.
#include "ToyFixture.h"

#include "dslib/render/Camera3D.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/Screens.h"
#include "dslib/world/LevelData.h"
#include "game/hub/BalloonBox.h"
#include "game/hub/CleanUp.h"
#include "game/hub/Peekaboo.h"
#include "game/hub/VowelDrop.h"
#include "lib/RdtWriter.h"
#include "port/Display.h"
#include "support/SceneFixtures.h"

namespace toys_drawing_test {

namespace {

using toytest::px;

// A 160 x 120 screen onto the world from (860, 140).
constexpr int kW = 160;
constexpr int kH = 120;
// Subtracting kLeft and kTop turns a world position into an image pixel: the cart at (950, 200)
// starts at pixel (90, 60).
constexpr int kLeft = 860;
constexpr int kTop = 140;

class ToysDrawing : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        // The halves are separate variables, so they must be set together with the full sizes.
        dslib::LCD_WIDTH = kW;
        dslib::LCD_HEIGHT = kH;
        dslib::LCD_WIDTH_HALF = kW / 2;
        dslib::LCD_HEIGHT_HALF = kH / 2;
        table.camera2D->m_worldSize = px(2000, 400);
        if (table.screens->getCamera(1) == nullptr) {
            table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC,
                                     dslib::basic_sBox<int>(hudtest::px(0, 0), hudtest::px(kW, kH)), true, "camera2d");
            table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC,
                                     dslib::basic_sBox<int>(hudtest::px(-kW / 2, -kH / 2), hudtest::px(kW / 2, kH / 2)),
                                     true, "world");
        }
        // The level puts camera 1's eye on the view's top-left corner.
        const dslib::basic_uVector<int> eye(dslib::basic_sVector<int>::fromRaw(kLeft * 4096, kTop * 4096, 4096));
        // Positions are fixed point with 4096 to the unit. Eye and target share x and y, so the
        // camera looks straight along z and the picture is not tilted.
        table.screens->getCamera(1)->positionCamera(
            eye, dslib::basic_uVector<int>(px(kLeft, kTop)),
            dslib::basic_uVector<int>(dslib::basic_sVector<int>::fromRaw(0, 4096, 0)));
        scene = std::make_unique<testsupport::DrawingScene>(kW, kH);
        // The skip returns from SetUp at once and the test body does not run, but TearDown still
        // does.
        if (!scene->ok()) GTEST_SKIP() << scene->gl.error();

        const std::string b = "objects/interactables/balloonBox/";
        art(b + "balloon_idle", 0xE03030FF, 16, 24);
        art(b + "balloon_pop", 0xE0E030FF, 16, 24);
        art(b + "present_idle", 0xC040A0FF, 16, 12);
        art(b + "present_open", 0xC040A0FF, 16, 12);
        const std::string c = game::CleanUp::RESOURCE_PATH;
        art(c + "cart_idle", 0x3070C0FF, 40, 20);
        // Each letter has two flat colours, orange on the floor and green in the cart, so a single
        // pixel tells which of the two sprites is drawn.
        for (const char* l : {"d", "e", "f", "g"}) {
            art(c + "upper_" + l + "_ground", 0xE08020FF, 10, 10);
            art(c + "upper_" + l + "_cart", 0x30C060FF, 8, 8);
        }
        art(std::string(game::VowelDrop::BASE_PATH_FOR_VOWEL_MACHINE) + "idle", 0x808080FF, 24, 24);
        // Two frames of 5 updates make the drop last 10 updates, so here the letter's 30-frame
        // fall is what the test has to wait for.
        art(std::string(game::VowelDrop::BASE_PATH_FOR_VOWEL_MACHINE) + "drop", 0x606060FF, 24, 24, 2, 5);
        art(game::VowelDrop::VowelPath[0], 0xF0F0F0FF, 10, 10);
        art(game::VowelDrop::VowelPath[1], 0x8040E0FF, 10, 10);
        // Added to the library directly instead of through art, because this sprite also needs a
        // vulnerablebox, here as large as its 12 x 12 frame.
        library->add(std::string(game::Peekaboo::RESOURCE_PATH) + "peek",
                     {testsupport::SpriteFrameSpec{12, 12, 0, 0, 100, 0xF0D020FF}},
                     {writer::rdtParamBox("vulnerablebox", 0, 0, 12, 12, 0, 0)});
    }
    void TearDown() override
    {
        scene.reset();
        ToyTest::TearDown();
    }
    // Draws the visible ones of the objects, back to front.
    testsupport::Image draw(std::initializer_list<dslib::Object*> objects)
    {
        scene->begin(40, 40, 48);
        // Moves the world so that (860, 140) lands on pixel (0, 0); the factor 4096 turns whole
        // units into fixed point.
        scene->commandBuffer->setGlobalModelviewTranslate(-kLeft * 4096, -kTop * 4096, 0);
        for (dslib::Object* o : objects)
            if (o->isVisible()) o->render();
        return scene->end();
    }
    std::unique_ptr<testsupport::DrawingScene> scene;
};

TEST_F(ToysDrawing, ToysPartWayThroughTheirPlay)
{
    dslib::SpawnObject boxRecord{170, 870, 150, nullptr};
    const char* cartName = "cart_idle";
    dslib::SpawnObject cartRecord{174, 950, 200, &cartName};
    // The second value is the height at which the letter lands; the pixel check for the landed
    // letter below counts from the same 230.
    game::VowelDropParams vowelParams{0, 230};
    dslib::SpawnObject vowelRecord{173, 890, 170, &vowelParams};
    const char* peekParams[2] = {"S", "peek"};
    dslib::SpawnObject peekRecord{246, 990, 150, peekParams};

    game::BalloonBoxInteractable box(&boxRecord, "objects/interactables/balloonBox/");
    game::CleanUp cart(&cartRecord);
    game::VowelDrop vowels(&vowelRecord);
    game::PeekabooInteractable peek(&peekRecord, *peekParams[0]);
    box.getBox().clearEffects(nullptr); // no bob: a still picture

    // The cart and the vowel drop update before the scene tree, as in the hub's frame. The touch
    // state is copied last, so during the next frame touchingLastFrame still holds the value of
    // the frame before and a new press or release can be told from a held one.
    auto frame = [&] {
        cart.update();
        vowels.update();
        topScreen().updateTree();
        player->m_input.touchingLastFrame = player->m_input.touching;
    };
    player->m_input.touching = 1;
    press(cart.getLetterSprite(0));
    press(cart.getLetterSprite(2));
    press(vowels.getPump());
    frame();
    player->m_input.touching = 0;
    release(cart.getLetterSprite(0));
    release(cart.getLetterSprite(2));
    release(vowels.getPump());
    // Forty frames outlast both the fall and the pump's drop, after which the letter can be
    // answered.
    for (int f = 0; f < 40; ++f)
        frame();
    // A letter touched in any other state would not change to the next vowel, so the test stops
    // here instead of drawing a wrong picture.
    ASSERT_EQ(vowels.getState(), game::VowelDrop::WAITING_FOR_TOUCH);
    press(vowels.getLetter());
    frame();
    release(vowels.getLetter());
    frame();

    // The order decides what covers what: the cart lies under its letters, the vowel letter under
    // the pump, and the balloon box's own letter comes last, on top. A sprite that is hidden at
    // this moment is left out by draw.
    const testsupport::Image img =
        draw({&cart.getCart(), &cart.getLetterSprite(0), &cart.getLetterSprite(1), &cart.getLetterSprite(2),
              &cart.getLetterSprite(3), &vowels.getLetter(), &vowels.getPump(), &box.getBox(), &peek.getPeekaboo(),
              box.getBox().getHandler().getLetterSprite()});
    EXPECT_EQ(img.pixel(950 - kLeft + 20, 200 - kTop + 10), 0x3070C0FFu) << "the cart";
    EXPECT_EQ(img.pixel(900 - kLeft + 2, 149 - kTop + 2), 0x30C060FFu) << "D in the cart";
    EXPECT_EQ(img.pixel(921 - kLeft + 5, 217 - kTop + 5), 0xE08020FFu) << "E on the floor";
    // Purple is the art of VowelPath[1], so this pixel shows both that the letter landed and that
    // the touch moved it on from the first vowel. The pixel is (39, 95), the middle of the 10 x 10
    // sprite.
    EXPECT_EQ(img.pixel(894 - kLeft + 5, 230 - kTop + 5), 0x8040E0FFu) << "E of the vowel drop, landed";
    // The stored picture also covers what has no pixel check above, such as the pump, the balloon
    // box and the peekaboo letter.
    EXPECT_TRUE(testsupport::matchesGolden(img, testsupport::sourcePath("game/hub_toys/golden/toys_part_way.png"), 2));
}

} // namespace

} // namespace toys_drawing_test
