// The ball machine's twenty peg boards (five plain and five "Mod" boards of
// each edition) read from the title's own layout files, and the peg layout's
// class answers. Every board is played in the real Box2D world: a ball
// launched at each angle the launcher can stop at must leave the board (lost
// at the floor) within a stated time, so that no pocket of pins holds a ball
// and the round can go on.

#include "../../foundation/HudFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/HostLink.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "port/Display.h"
#include "support/PachinkoOwner.h"
#include "support/SoundFiles.h"

namespace peg_boards_test {

namespace {

using game::PachinkoPhysicsWorld;
using hudtest::px;

// The twenty boards the machine chooses from.
std::vector<std::string> boardNames()
{
    std::vector<std::string> names;
    for (const char* edition : {"", "KVAD_"})
        for (const char* mod : {"", "Mod"})
            for (int i = 1; i <= 5; ++i)
                names.push_back(std::string(edition) + "PachinkoPegs" + mod + std::to_string(i));
    return names;
}

std::string readLayoutFile(const std::string& name)
{
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/data/json/" + name + ".json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const BLUE = "minigames/pinwhirl/pin_Blue";
const char* const GOLD = "minigames/pinwhirl/pin_Gold";
const char* const BUMPER = "minigames/pinwhirl/bumper";
const char* const BLUE_SFX = "PW_SFX_RegPinHit_1.wav";
const char* const BUMPER_SFX = "PW_SFX_BumperHit.wav";

class Owner : public testsupport::PachinkoOwner {
public:
    using PachinkoOwner::PachinkoOwner;
    void receivePoints(dslib::basic_sVector<int>) override { calls.push_back("points"); }
    void ballCaught() override { calls.push_back("caught"); }
    void hitKeyPin() override { calls.push_back("keyPin"); }
    void dropConfetti() override { calls.push_back("confetti"); }
    void adjustStoredBallsBy(int delta) override { calls.push_back("balls" + std::to_string(delta)); }
    void pinsAllCleared() override { calls.push_back("cleared"); }
    std::vector<std::string> calls;
};

class PegBoardsTest : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        savedKvadra = g_isKvadra;
        savedWidth = dslib::LCD_WIDTH;
        savedHeight = dslib::LCD_HEIGHT;
        // The title's pin art: a lit pin shows its last frame 7 ticks after
        // the hit, a bumper flashes for 10 (data/art/pinwhirl/pinwhirl.txt).
        sprite(BLUE, {1, 6, 6});
        sprite(GOLD, {1, 6, 6});
        sprite(BUMPER, {1, 8, 1});
        sprite("minigames/pinwhirl/ball", {1});
        sprite("cart", {1});
        std::filesystem::create_directories(m_dir / "install/audio");
        for (const char* sfx : {BLUE_SFX, BUMPER_SFX})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + sfx), 100);
        table.brontSound = new dslib::BrontSound();
    }
    void TearDown() override
    {
        world.reset();
        owner.reset();
        delete table.brontSound;
        table.brontSound = nullptr;
        g_isKvadra = savedKvadra;
        dslib::LCD_WIDTH = savedWidth;
        dslib::LCD_HEIGHT = savedHeight;
        HudTest::TearDown();
    }
    void sprite(const std::string& name, const std::vector<std::uint16_t>& durations)
    {
        std::vector<testsupport::SpriteFrameSpec> frames;
        for (std::uint16_t d : durations) {
            testsupport::SpriteFrameSpec f;
            f.width = f.height = 8;
            f.duration = d;
            frames.push_back(f);
        }
        library->add(name, frames);
    }
    // The board of that name on the screen of its edition, the catcher where
    // the machine's layout stands it (and, as the machine starts, off the board).
    void build(const std::string& name, const std::string& text)
    {
        world.reset();
        owner.reset();
        tablet = name.rfind("KVAD_", 0) == 0;
        g_isKvadra = tablet;
        dslib::LCD_WIDTH = tablet ? 480 : 320;
        dslib::LCD_HEIGHT = tablet ? 272 : 240;
        layout(name, text);
        owner = std::make_unique<Owner>(name);
        owner->catcher = new dslib::NewSpriteObject(library->manager().get("cart"));
        owner->catcher->setPosition(board(228, 222));
        world = std::make_unique<PachinkoPhysicsWorld>(*owner);
    }
    // A board pixel on the screen of the current edition.
    dslib::basic_sVector<int> board(int x, int y) const { return px(x + (tablet ? 48 : 0), y + (tablet ? 16 : 0)); }
    void step()
    {
        world->updatePhysicsWorld();
        // The pins' light animations run with the layout's tree.
        if (dslib::Object* root = owner->layout.getTopRoot()) root->updateTree();
    }
    // A board of a few pin objects ("Pin01 blue 228 100" ...).
    void buildPins(const std::vector<std::string>& pins)
    {
        std::string text = R"({"topMenu": {"menuProperties": {}, "spriteObject": [)";
        for (std::size_t i = 0; i < pins.size(); ++i) {
            char name[16], kind[16];
            int x = 0, y = 0;
            std::sscanf(pins[i].c_str(), "%15s %15s %d %d", name, kind, &x, &y);
            const std::string art = std::string(kind) == "blue" ? BLUE : std::string(kind) == "gold" ? GOLD : BUMPER;
            text += (i ? "," : "") + std::string(R"({"name": ")") + name + R"(", "record": true, "resource": ")" + art +
                    R"(", "position": [)" + std::to_string(x) + "," + std::to_string(y) + "]}";
        }
        build("ContactPegs" + std::to_string(++boards), text + "]}}");
    }
    void launch(int x, int y, int angle = 0)
    {
        dslib::NewSpriteObject launcher(library->manager().get("minigames/pinwhirl/ball"));
        launcher.setPosition(board(x, y));
        launcher.setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, angle * 4096));
        world->addBall(&launcher, new dslib::NewSpriteObject(library->manager().get("minigames/pinwhirl/ball")));
    }
    // How often the sound has started since the platform was configured.
    int sounds(const char* name) const
    {
        int n = 0;
        for (const std::string& line : platformtest::readLines(m_dir / "data/audio.log"))
            if (line.find("\"start\"") != std::string::npos && line.find(name) != std::string::npos) ++n;
        return n;
    }
    dslib::NewSpriteObject* pinSprite(const char* name)
    {
        return dynamic_cast<dslib::NewSpriteObject*>(owner->layout.getObject(name));
    }
    // Frames until a ball launched at that launcher angle has left the board
    // (or limit + 1 when it is still on the board after limit frames).
    int framesToLeave(int angle, int limit)
    {
        world->setUpPins(owner->layout);
        launch(228, 22, angle); // the machine's launcher (its layout object "launcher")
        int frames = 0;
        while (world->getNumBallsInPlay() > 0 && frames <= limit) {
            step();
            ++frames;
        }
        // Let the lit pins finish before the next ball's fresh board.
        for (int i = 0; i < 16; ++i)
            step();
        return frames;
    }

    int boards = 0;
    bool savedKvadra = false;
    bool tablet = false;
    int savedWidth = 0;
    int savedHeight = 0;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<PachinkoPhysicsWorld> world;
};

// A ball dropped onto a blue pin: one hit sound, no points; the pin lights
// and goes when its light animation reaches its last frame (7 ticks of the
// title's art), and the ball falls on to the floor. A second blue pin keeps
// the last-pin rule out of it.
TEST_F(PegBoardsTest, ABluePinHitSoundsOnceLightsAndGoesWhenItsLightEnds)
{
    buildPins({"Pin01 blue 228 100", "Pin02 blue 170 200"});
    launch(228, 22);
    int frames = 0;
    while (sounds(BLUE_SFX) == 0 && frames < 60) {
        step();
        ++frames;
    }
    ASSERT_EQ(sounds(BLUE_SFX), 1);
    dslib::NewSpriteObject* pin = pinSprite("Pin01");
    EXPECT_TRUE(pin->isAnimPlaying());
    EXPECT_EQ(world->getNumDestructablePinsRemaining(), 2) << "lit, still a body";
    int lit = 0;
    while (world->getNumDestructablePinsRemaining() == 2 && lit < 60) {
        step();
        ++lit;
    }
    EXPECT_EQ(lit, 7);
    EXPECT_EQ(world->getNumDestructablePinsRemaining(), 1);
    EXPECT_FALSE(pin->isVisible());
    EXPECT_EQ(pin->getFrame(), 0u);
    EXPECT_TRUE(pinSprite("Pin02")->isVisible());
    for (int i = 0; i < 120 && world->getNumBallsInPlay() > 0; ++i)
        step();
    EXPECT_EQ(world->getNumBallsInPlay(), 0);
    EXPECT_EQ(sounds(BLUE_SFX), 1);
    EXPECT_TRUE(owner->calls.empty()) << owner->calls.front();

    // The last blue pin: the store is emptied at the hit, the board cleared when it goes.
    buildPins({"Pin01 blue 228 100"});
    launch(228, 22);
    for (int i = 0; i < 120 && world->getNumBallsInPlay() > 0; ++i)
        step();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"balls-4", "cleared"}));
}

// A bumper lights and sounds at every contact and stays. A ball resting in
// the 14-pixel gap between the left wall and a bumper touches it every frame:
// the bumper sounds every frame and the ball never leaves. (The title's
// boards keep every such gap at least a ball wide.)
TEST_F(PegBoardsTest, ABumperLightsAndSoundsAtEveryContactAndStays)
{
    buildPins({"Pin01 bumper 228 100"});
    launch(228, 22, 205);
    for (int i = 0; i < 120 && world->getNumBallsInPlay() > 0; ++i)
        step();
    EXPECT_EQ(world->getNumBallsInPlay(), 0);
    EXPECT_GE(sounds(BUMPER_SFX), 1);
    EXPECT_EQ(world->getPins().size(), 1u);
    EXPECT_TRUE(pinSprite("Pin01")->isVisible());
    EXPECT_TRUE(owner->calls.empty());

    // The wall at board x 148, the bumper's edge at 162: a 14-pixel gap.
    buildPins({"Pin01 bumper 170 120"});
    launch(156, 110);
    world->getBalls().front()->SetLinearVelocity(b2Vec2(0, 0)); // set down on the gap
    for (int i = 0; i < 120; ++i)
        step();
    ASSERT_EQ(world->getNumBallsInPlay(), 1) << "the ball rests on the gap";
    const int before = sounds(BUMPER_SFX);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(sounds(BUMPER_SFX) - before, 30);
    EXPECT_EQ(world->getNumBallsInPlay(), 1);
    EXPECT_EQ(world->getPins().size(), 1u);
}

TEST_F(PegBoardsTest, LayoutAnswersItsOwnClassAndTheGenericMenus)
{
    layout("Pegs", R"({"topMenu": {"menuProperties": {}}})");
    game::PegLayout pegs("Pegs");
    EXPECT_EQ(pegs.getClassId(), game::PegLayout::ID);
    struct Case {
        const char* name;
        dslib::GenericMenuID id;
        bool is;
    };
    const Case cases[] = {
        {"its own id", game::PegLayout::ID, true},
        {"the generic menu", dslib::GenericMenu::GENERIC_MENU_ID, true},
        {"another menu class", game::GlyphmillMenu::ID, false},
        {"a class no menu has", dslib::GenericMenu::getTypeIDByName("NoSuchPegMenu"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pegs.isA(c.id), c.is);
    }
    EXPECT_NE(game::PegLayout::ID, dslib::GenericMenu::GENERIC_MENU_ID);
}

// The first screen's root, whichever panel the layout asked for (a border
// panel is a panel too); nothing without a first screen.
TEST_F(PegBoardsTest, PanelIsTheFirstScreensRootAndNullWithoutOne)
{
    struct Case {
        const char* name;
        const char* text;
        bool panel;
    };
    const Case cases[] = {
        {"a plain panel", R"({"topMenu": {"menuProperties": {}}})", true},
        {"no first screen", R"({"bottomMenu": {"menuProperties": {}}})", false},
        {"a border panel", R"({"topMenu": {"menuProperties": {"isBorderPanel": true}}})", true},
        {"an empty file", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "PanelPegs" + std::to_string(++n);
        layout(name, c.text);
        game::PegLayout pegs(name);
        dslib::Component* panel = pegs.getMenuPanel();
        if (c.panel) {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel, pegs.getTopRoot());
            EXPECT_TRUE(panel->instanceOf(dslib::NewPanel::CLASS_ID));
        } else {
            EXPECT_EQ(panel, nullptr);
        }
    }
}

// Each board as data: every pin object names one of the three pin arts (any
// other art would silently become a bumper), stands inside the field clear
// of every wall line, and becomes a body; every board has gold pins to hit.
TEST_F(PegBoardsTest, EveryBoardsPinsStandInsideTheWallsWithGoldAmongThem)
{
    for (const std::string& name : boardNames()) {
        SCOPED_TRACE(name);
        const std::string text = readLayoutFile(name);
        ASSERT_FALSE(text.empty());
        build(name, text);
        int objects = 0;
        const dslib::ResourceLoader* const arts[] = {library->manager().get(BLUE).getLoader(),
                                                     library->manager().get(GOLD).getLoader(),
                                                     library->manager().get(BUMPER).getLoader()};
        for (int i = 1; i <= PachinkoPhysicsWorld::MAX_PINS; ++i) {
            char pin[8];
            std::snprintf(pin, sizeof pin, "Pin%02d", i);
            if (!owner->layout.hasObject(pin)) continue;
            ++objects;
            auto* object = dynamic_cast<dslib::NewSpriteObject*>(owner->layout.getObject(pin));
            ASSERT_NE(object, nullptr) << pin;
            ASSERT_NE(object->getResourceLoader(), nullptr) << pin;
            const dslib::ResourceLoader* art = object->getResourceLoader();
            EXPECT_TRUE(art == arts[0] || art == arts[1] || art == arts[2]) << pin << " draws " << art->getName();
        }
        ASSERT_EQ(int(world->getPins().size()), objects);
        EXPECT_GE(world->getNumDestructableTargetPinsRemaining(), 1);
        EXPECT_GT(world->getNumDestructablePinsRemaining(), world->getNumDestructableTargetPinsRemaining());

        const float left = PachinkoPhysicsWorld::convToPhysicsX(148 + (tablet ? 48 : 0));
        const float right = PachinkoPhysicsWorld::convToPhysicsX(307 + (tablet ? 48 : 0));
        const float floorY = PachinkoPhysicsWorld::convToPhysicsY(239 + (tablet ? 16 : 0));
        for (b2Body* pin : world->getPins()) {
            const b2Vec2 p = pin->GetPosition();
            const float r = pin->GetFixtureList()->GetShape()->m_radius;
            SCOPED_TRACE(testing::Message() << "pin at board pixel (" << p.x * 5 << ", " << 240 - p.y * 5 << ")");
            EXPECT_GT(p.x - r, left);
            EXPECT_LT(p.x + r, right);
            EXPECT_GT(p.y - r, floorY);
            for (b2Body* wall : world->getWalls()) {
                const auto* edge = static_cast<const b2EdgeShape*>(wall->GetFixtureList()->GetShape());
                const b2Vec2 a = edge->m_vertex1, d = edge->m_vertex2 - edge->m_vertex1;
                const float t = std::clamp(b2Dot(p - a, d) / b2Dot(d, d), 0.0f, 1.0f);
                EXPECT_GT(b2Distance(p, a + t * d), r) << "a wall line cuts the pin";
            }
        }
    }
}

// Every board in the real world: one ball at a time, launched at each of the
// 41 angles the swinging launcher stops at (-4100 to 4100 in steps of 205),
// the catcher off the board, each ball on the full board. A ball falling past
// every pin leaves in under a second; bounces and rolls take a little longer,
// and a ball held by a pocket of pins would never leave.
TEST_F(PegBoardsTest, EveryBallLeavesEveryBoardInTime)
{
    constexpr int LIMIT = 10 * 60; // ten seconds of play
    const bool figures = std::getenv("GLYPHMILL_PEG_FIGURES") != nullptr;
    for (const std::string& name : boardNames()) {
        SCOPED_TRACE(name);
        build(name, readLayoutFile(name));
        ASSERT_FALSE(world->getPins().empty());
        int worst = 0, worstAngle = 0, total = 0, balls = 0;
        for (int angle = -4100; angle <= 4100; angle += 205) {
            const int frames = framesToLeave(angle, 2 * LIMIT);
            EXPECT_LE(frames, LIMIT) << "a ball launched at angle " << angle << " stays on the board";
            if (frames > worst) worst = frames, worstAngle = angle;
            total += frames;
            ++balls;
        }
        if (figures)
            std::printf("%-24s mean %5.1f frames, worst %4d frames (angle %d)\n", name.c_str(), double(total) / balls,
                        worst, worstAngle);
    }
}

} // namespace

} // namespace peg_boards_test
