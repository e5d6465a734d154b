// Level map layers: limits, clamping, wrapping and map lookups.

#include "BgTestUtil.h"

#include "port/Display.h"

#include <cstdio>
#include <cstring>

namespace background_test {

using dslib::basic_uVector;
using dslib::Layer;

namespace {

// The screen size is global and enters a layer's scroll limits, so this object must exist before
// the layers are initialised. The old values are saved before they are overwritten, and the
// destructor puts them back even when a failed ASSERT leaves the test early.
struct ScreenSize {
    // The device screen for these tests, restored afterwards.
    ScreenSize() : w(dslib::LCD_WIDTH), h(dslib::LCD_HEIGHT)
    {
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
    }
    ~ScreenSize()
    {
        dslib::LCD_WIDTH = w;
        dslib::LCD_HEIGHT = h;
    }
    std::int32_t w, h;
};

dslib::BGLayerData record(unsigned width, unsigned height, bool wrap)
{
    dslib::BGLayerData r{};
    std::snprintf(r.name, sizeof r.name, "maps/level.map");
    r.mapWidth = static_cast<std::uint16_t>(width);
    r.mapHeight = static_cast<std::uint16_t>(height);
    r.wrap = wrap;
    return r;
}

basic_uVector<int> pixels(int x, int y)
{
    return basic_uVector<int>(x, y, 0);
}

} // namespace

// The limit is the map size less the screen size, in raw units, minus one. 80 tiles are 640
// pixels, and (640 - 320) * 4096 - 1 = 1310719; 41 tiles leave 8 pixels. A map no larger than the
// screen gets 0, never a negative limit.
TEST(Background, LimitsFollowTheMapAndTheScreen)
{
    ScreenSize screen;
    bgtest::BgServices services;
    struct Case {
        unsigned w, h;
        int maxX, maxY;
    } cases[] = {{80, 60, 1310719, 983039}, {40, 30, 0, 0}, {10, 10, 0, 0}, {41, 31, 8 * 4096 - 1, 8 * 4096 - 1}};
    for (const Case& c : cases) {
        const dslib::BGLayerData r = record(c.w, c.h, false);
        Layer layer;
        layer.init(5, &r, true, pixels(0, 0));
        EXPECT_EQ(layer.getMaxX(), c.maxX) << c.w;
        EXPECT_EQ(layer.getMaxY(), c.maxY) << c.h;
        // Layer number 5 is reported as index 1 with marker 3, while number 1 has marker 1. A
        // cleared layer reads 0.
        EXPECT_EQ(layer.getIndex(), 1u);
        EXPECT_EQ(layer.getScreenMarker(), 3u);
        // Far beyond the limit in each case, so the position has to land exactly on it.
        layer.setPos(pixels(5000, 5000), true);
        EXPECT_EQ(layer.getPosition().x.raw(), c.maxX);
        EXPECT_EQ(layer.getPosition().y.raw(), c.maxY);
    }
}

// Wrapping applies to x only: with a map 320 pixels wide -325 becomes 315, which is tile 39
// (starting at 312) and 3 pixels into it. A negative y is kept as it is, as the -3 shows. Without
// wrapping, -100 is clamped to 0.
TEST(Background, ClampingAndWrapping)
{
    ScreenSize screen;
    bgtest::BgServices services;
    struct Case {
        bool wrap;
        unsigned width;
        int x, y;
        int wantX, wantY;
        unsigned tileX, fineX;
    } cases[] = {
        {false, 80, -100, 50, 0, 50 * 4096, 0, 0},
        {true, 40, -8, 0, (320 - 8) * 4096, 0, 39, 0},
        {true, 40, -325, 0, (320 - 5) * 4096, 0, 39, 3},
        {true, 40, 12, -3, 12 * 4096, -3 * 4096, 1, 4},
        {true, 0, -8, 0, 0, 0, 0, 0}, // a wrapping map of width 0 stays at 0
    };
    for (const Case& c : cases) {
        const dslib::BGLayerData r = record(c.width, 60, c.wrap);
        Layer layer;
        layer.init(0, &r, true, pixels(0, 0));
        EXPECT_EQ(layer.getClamp(), !c.wrap);
        layer.setPos(pixels(c.x, c.y), true);
        EXPECT_EQ(layer.getPosition().x.raw(), c.wantX) << c.x << " wrap " << c.wrap;
        EXPECT_EQ(layer.getPosition().y.raw(), c.wantY) << c.y;
        EXPECT_EQ(layer.getTileX(), c.tileX) << c.x;
        EXPECT_EQ(layer.getFineX(), c.fineX) << c.x;
        EXPECT_FALSE(layer.getRefresh());
    }
}

TEST(Background, MapLookupsStayInsideTheMap)
{
    ScreenSize screen;
    bgtest::BgServices services;
    // A 4 x 3 map whose entries are their own index.
    std::vector<std::uint8_t> map;
    // Each entry is stored low byte first and holds its index plus 100, so that the first entry
    // cannot be confused with the 0 returned when there is none.
    for (unsigned i = 0; i < 12; ++i) {
        map.push_back(static_cast<std::uint8_t>(i + 100));
        map.push_back(0);
    }
    services.addResource("maps/level.map", map);
    // Six bytes are only three entries, although the record claims 4 by 3. Lookups must therefore
    // be limited by the resource's real length as well.
    services.addResource("maps/short.map", std::vector<std::uint8_t>(6, 7));
    dslib::Background& bg = services.background();
    const dslib::BGLayerData r = record(4, 3, false);
    bg.getLayer(2).init(2, &r, true, pixels(0, 0));
    dslib::BGLayerData shortRecord = record(4, 3, false);
    std::snprintf(shortRecord.name, sizeof shortRecord.name, "maps/short.map");
    bg.getLayer(3).init(3, &shortRecord, true, pixels(0, 0));
    // Pixels are divided by 8 and the entry is row * width + column: (31, 23) is column 3 of row
    // 2, index 2 * 4 + 3 = 11, so 111. The column is not checked against the width, which is why x
    // = 32 reads index 4.
    struct Case {
        unsigned layer;
        int x, y;
        bool enabled;
        unsigned entry;
    } cases[] = {
        {2, 0, 0, true, 100},    {2, 9, 0, true, 101}, {2, 31, 23, true, 111}, {2, 0, 0, false, 0}, // disabled
        {2, 32, 0, true, 104},                        // past the row end: the next row's first entry
        {2, 0, 24, true, 0},                          // past the map's end
        {2, -8, 0, true, 0},                          // negative columns under the full mask are far outside
        {0, 0, 0, true, 0},                           // a layer without map data
        {3, 8, 0, true, 0x0707}, {3, 24, 0, true, 0}, // inside the record's size but beyond the resource
        {9, 0, 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bg.getTileIndexFrom(c.layer, c.x, c.y, c.enabled), c.entry) << c.layer << " " << c.x << "," << c.y;

    bg.getLayer(2).setMask(1, 0xFFFF);
    EXPECT_EQ(bg.getTileIndexFrom(2, 16, 0, true), 100u); // column 2 & 1 = 0
    // Back to the full masks, or the mask of 1 would still fold the columns in the screen lookup.
    bg.getLayer(2).setMask(0xFFFF, 0xFFFF);
    bg.getLayer(2).scrollTo(pixels(8, 8));
    // Clamped: a map smaller than the screen stays at 0, so the screen origin is the map origin.
    EXPECT_EQ(bg.getTileIndexFromScreen(2, 8, 0, true), 101u);
}

TEST(Background, UpdateRunsTheCallbacksAndDeinitClearsEverything)
{
    bgtest::BgServices services;
    dslib::Background& bg = services.background();
    // Static, because the callbacks are lambdas without captures and can reach only such
    // variables. It keeps its contents between runs of the test, hence the clear.
    static std::vector<std::uint32_t> calls;
    calls.clear();
    bg.update(); // nothing set
    bg.setCallbackA([](std::uint32_t a) { calls.push_back(a); }, 1);
    bg.setCallbackB([](std::uint32_t a) { calls.push_back(a); }, 2);
    bg.pushEffect(
        new dslib::TemplateEffect<dslib::Background>(0, dslib::TemplateEffect<dslib::Background>::NEVER_ENDS));
    bg.pushEffect(new dslib::TemplateEffect<dslib::Background>(0, 5));
    EXPECT_EQ(bg.getQueuedEffects().size(), 2u);
    // Effects wait in the queue until an update moves them to the running list and gives them
    // their target. Neither of the two ends within this first update.
    bg.update();
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(bg.getRunningEffects().size(), 2u); // the effects run first
    EXPECT_EQ(bg.getRunningEffects().front()->getTarget(), &bg);
    // Pushed after the update, so that deinit finds something in both lists.
    bg.pushEffect(new dslib::TemplateEffect<dslib::Background>(0, 5));

    bg.init2dMain(0, 0);
    EXPECT_EQ(bg.getTileCountString(), "Tiles: ");
    const dslib::BGLayerData r = record(4, 3, false);
    bg.getLayer(1).init(1, &r, true, pixels(0, 0));
    // A level layer without a tileset still adds its group, with 0 for both numbers.
    EXPECT_EQ(bg.getTileCountString(), "Tiles:    0/   0 ");
    bg.deinit();
    EXPECT_TRUE(bg.getRunningEffects().empty());
    EXPECT_TRUE(bg.getQueuedEffects().empty());
    EXPECT_EQ(bg.getTileCountString(), "");
    EXPECT_EQ(bg.getLayer(1).getRecord(), nullptr);
    EXPECT_EQ(bg.getLayer(1).getScreenMarker(), 0u);
    bg.update();
    // Still the two calls from before: deinit dropped both callbacks.
    EXPECT_EQ(calls.size(), 2u);

    std::vector<std::uint8_t> from(10), to(10);
    for (int i = 0; i < 10; ++i)
        from[i] = static_cast<std::uint8_t>(i);
    static std::vector<std::uint32_t> pieces;
    pieces.clear();
    // The copy runs in steps of at most 4 bytes, and the last step carries only what is left: 10
    // bytes give 4, 4 and 2.
    dslib::Background::loadIncremental(
        [](const void* s, void* d, std::uint32_t n) {
            std::memcpy(d, s, n);
            pieces.push_back(n);
        },
        from.data(), to.data(), 10, 4);
    EXPECT_EQ(to, from);
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{4, 4, 2}));
}

} // namespace background_test
