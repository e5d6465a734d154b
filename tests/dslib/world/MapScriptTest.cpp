// A script of touches and keys on a real engine frame loop: the input hub
// merges a scripted source every frame, a key combination fires from it, and
// a map controller is dragged, glides, and is moved by the direction keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineLoop.h"
#include "WorldFixture.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/world/KeyCombo.h"
#include "dslib/world/MapController.h"

namespace map_script_test {

using namespace dslib;

namespace {

using worldtest::PX;

using worldtest::ScriptSource;

class Map : public BaseMapController {
public:
    Map() : BaseMapController(0, new DragControlMethod(0, 16, 2048), new DPadControlMethod(0, 4)) {}
    bool isChildEvent(const Event<InputEvent>&) override { return false; }
};

class Combos : public Listener<KeyComboEvent> {
public:
    void receive(const Event<KeyComboEvent>& e) override { fired.push_back(e.getData().id); }
    std::vector<unsigned> fired;
};

Map* g_map = nullptr;

struct MapState : GameState {
    static const GameStateID ID;
    std::unique_ptr<Map> map;
    MapState()
    {
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
        map = std::make_unique<Map>();
        g_map = map.get();
    }
    ~MapState() override { g_map = nullptr; }
    GameStateID getId() const override { return ID; }
};
const GameStateID MapState::ID = GameState::initAndGetId<MapState>(false, "MapState");

class MapScript : public worldtest::EngineLoop<MapState> {
protected:
    void SetUp() override
    {
        MapLayerAccess::install(&layers);
        EngineLoop::SetUp();
    }
    void beforeGame() override
    {
        source = new ScriptSource();
        table.input->registerInputSource(Ref<InputSource>(source));
    }
    void TearDown() override
    {
        EngineLoop::TearDown();
        MapLayerAccess::install(nullptr);
    }
    double layerX() const { return layers.position.x.raw() / double(PX); }
    double layerY() const { return layers.position.y.raw() / double(PX); }

    worldtest::PreciseLayers layers;
    ScriptSource* source = nullptr;
};

TEST_F(MapScript, TouchesAndKeysDriveTheMapAndFireACombination)
{
    ASSERT_NE(g_map, nullptr);
    Combos combos;
    KeyCombo secret(42); // down, down, then A within 20 frames each
    secret.addKeyEvent(KEY_DOWN, 0, 0, 20);
    secret.addKeyEvent(0, KEY_DOWN, 0, 20);
    secret.addKeyEvent(KEY_DOWN, 0, 0, 20);
    secret.addKeyEvent(KEY_A, KEY_DOWN, 0, 20);
    table.input->getKeyComboProcessor().addKeyCombo(secret);
    table.input->getKeyComboProcessor().subscribe(&combos);

    struct Step {
        int frames;
        std::uint8_t touching;
        std::uint16_t x, y, keys;
    };
    // The pen goes down at (200, 100), drags 40 pixels left at 10 a frame,
    // lifts and the map glides; then the keys: down (the map moves 4 a
    // frame while held), up, down, A.
    const Step script[] = {
        {1, 1, 200, 100, 0},    {1, 1, 190, 100, 0},  {1, 1, 180, 100, 0},    {1, 1, 170, 100, 0},
        {1, 1, 160, 100, 0},    {25, 0, 160, 100, 0}, {3, 0, 0, 0, KEY_DOWN}, {2, 0, 0, 0, 0},
        {1, 0, 0, 0, KEY_DOWN}, {1, 0, 0, 0, KEY_A},  {2, 0, 0, 0, 0},
    };
    std::vector<double> xs, ys;
    for (const Step& s : script) {
        for (int i = 0; i < s.frames; ++i) {
            source->touching = s.touching;
            source->x = s.x;
            source->y = s.y;
            source->keys = s.keys;
            frame();
            xs.push_back(layerX());
            ys.push_back(layerY());
        }
    }
    // Dragged 40 pixels left: the view moved 40 pixels right of 96.
    EXPECT_EQ(xs[4], 136);
    // The glide: 10 a frame at release, losing half a pixel each frame, after
    // the release frame itself.
    EXPECT_EQ(xs[5], 136);
    EXPECT_EQ(xs[6], 145.5);
    EXPECT_EQ(xs[7], 154.5);
    EXPECT_EQ(xs[29], 136 + 9.5 * 20 / 2 * 1); // 9.5 + 9 + ... + 0.5 = 95
    // The direction key: 4 pixels a frame for the three frames it is held,
    // then once more when pressed again.
    EXPECT_EQ(ys[30], 268);
    EXPECT_EQ(ys[32], 276);
    EXPECT_EQ(ys[35], 280);
    EXPECT_EQ(combos.fired, (std::vector<unsigned>{42}));
}

} // namespace

} // namespace map_script_test
