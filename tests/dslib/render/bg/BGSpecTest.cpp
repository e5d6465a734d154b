// A background's settings (BGSpec): the setters' limits and the two loaders.

#include "BgTestUtil.h"

#include "dslib/render/BGSpec.h"
#include "lib/IbitWriter.h"
#include "port/Display.h"

#include <cstdio>

namespace bg_spec_test {

using dslib::BGSpec;

namespace {

BGSpec tiled()
{
    return BGSpec(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_TILED);
}

// Fields not set here stay zero, the map size among them. The name is also what the loader reports
// as its path.
dslib::BGLayerData record(unsigned tiles, unsigned priority)
{
    dslib::BGLayerData r{};
    std::snprintf(r.name, sizeof r.name, "levels/map.bin");
    r.tileCount = static_cast<std::uint16_t>(tiles);
    r.priority = static_cast<std::uint8_t>(priority);
    return r;
}

} // namespace

TEST(BGSpec, DefaultsFollowThePresetAndTheScreen)
{
    const BGSpec t = tiled();
    EXPECT_TRUE(t.isTiled());
    EXPECT_EQ(t.getScreenChoice(), 1u);
    EXPECT_EQ(t.getWidth(), 256u);
    EXPECT_EQ(t.getHeight(), 256u);
    EXPECT_EQ(t.getBpp(), 8u);
    // 255 means that no hardware layer is forced, as -1 below means that no tileset is shared.
    EXPECT_EQ(t.getForcedLayer(), 255u);
    EXPECT_EQ(t.getSharedTileset(), -1);
    EXPECT_TRUE(t.getRepeat());
    // The default limit is one tile for each cell of the screen, so it moves with the screen size
    // and is not a fixed number.
    EXPECT_EQ(t.getTileLimit(), unsigned(dslib::LCD_WIDTH_TILES * dslib::LCD_HEIGHT_TILES));
    const BGSpec b(dslib::SCREEN_CHOICE_0, BGSpec::PRESET_BITMAP);
    EXPECT_FALSE(b.isTiled());
    EXPECT_EQ(b.getScreenChoice(), 0u);
}

TEST(BGSpec, SettersKeepToTheirLimits)
{
    // The width is rounded up to a power of two, 300 to 512, while the height is taken as given. A
    // zero width or a side above 1024 drops the whole call, so even the valid height 16 is not
    // taken over and 256 by 256 remains.
    struct SizeCase {
        unsigned short w, h;
        unsigned width, height;
    } sizes[] = {
        {300, 300, 512, 300}, {2048, 16, 256, 256}, {0, 16, 256, 256}, {64, 1025, 256, 256}, {1024, 1, 1024, 1}};
    for (const SizeCase& c : sizes) {
        BGSpec s = tiled();
        s.screenSize(c.w, c.h);
        EXPECT_EQ(s.getWidth(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(s.getHeight(), c.height) << c.w << "x" << c.h;
    }
    struct LimitCase {
        unsigned short n;
        unsigned limit;
    } limits[] = {{0, 768}, {1025, 768}, {1, 1}, {1024, 1024}};
    for (const LimitCase& c : limits) {
        BGSpec s = tiled();
        // A known starting value, so that a refused 0 or 1025 shows up as 768 whatever the screen
        // size is.
        s.screenTileLimit(768);
        s.screenTileLimit(c.n);
        EXPECT_EQ(s.getTileLimit(), c.limit) << c.n;
    }
    BGSpec s = tiled();
    s.bpp(5);
    EXPECT_EQ(s.getBpp(), 8u);
    s.bpp(16);
    EXPECT_EQ(s.getBpp(), 16u);
    // Priorities run from 0 to 3. A refused one must leave the flag unset, because a level record
    // fills in its own priority only when none was given.
    s.priority(4);
    EXPECT_FALSE(s.isPrioritySet());
    s.priority(3);
    EXPECT_EQ(s.getPriority(), 3u);
    EXPECT_TRUE(s.isPrioritySet());
    s.forceLayerIndex(4);
    EXPECT_EQ(s.getForcedLayer(), 255u);
    s.forceLayerIndex(2);
    EXPECT_EQ(s.getForcedLayer(), 2u);

    // Palette numbers: tiled layers take 0-15; bitmaps only 0.
    s.paletteNumber(16);
    EXPECT_FALSE(s.isPaletteSet());
    s.paletteNumber(15);
    EXPECT_EQ(s.getPaletteNumber(), 15u);
    EXPECT_TRUE(s.isPaletteSet());
    EXPECT_FALSE(s.isDefaultPalette());
    BGSpec b(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_BITMAP);
    b.paletteNumber(0);
    EXPECT_TRUE(b.isPaletteSet());
    // On a bitmap a refused number also takes back the earlier setting: the flag was set by the 0
    // above and is clear afterwards.
    b.paletteNumber(3);
    EXPECT_FALSE(b.isPaletteSet());
    EXPECT_EQ(b.getPaletteNumber(), 0u);
}

TEST(BGSpec, NamedBackgroundsNeedTheirFiles)
{
    bgtest::BgServices services;
    writer::RgbaImage picture(16, 16);
    services.addFile("bg/bitmap.ibit", writer::buildIbit(picture));
    services.addFile("bg/raw.nbfs", std::vector<std::uint8_t>(2048));
    services.addFile("bg/raw.nbfc", std::vector<std::uint8_t>(65536));
    services.addFile("bg/raw.nbfp", std::vector<std::uint8_t>(512));
    services.addFile("bg/nopal.nbfs", std::vector<std::uint8_t>(2048));
    services.addFile("bg/nopal.nbfc", std::vector<std::uint8_t>(65536));
    // The palette file exists but is empty, which counts as a failed load just like a missing
    // file.
    services.addFile("bg/nopal.nbfp", std::vector<std::uint8_t>());
    struct Case {
        const char* name;
        bool loads;
        unsigned tileLimit;
    } cases[] = {
        {"bg/bitmap", true, 16384},
        {"bg/raw", true, 512},
        {"bg/nopal", false, 768},
        {"bg/missing", false, 768},
    };
    for (const Case& c : cases) {
        BGSpec s = tiled();
        // The limit and the size are set before loading, to values that no successful load
        // produces. A failed load must leave both of them untouched.
        s.screenTileLimit(768);
        s.screenSize(512, 512);
        s.load(c.name);
        EXPECT_EQ(bool(s.getLoader()), c.loads) << c.name;
        EXPECT_EQ(s.getTileLimit(), c.tileLimit) << c.name;
        if (c.loads) {
            // The spec takes these values whatever the picture's own size; the one in bg/bitmap is
            // only 16 by 16.
            EXPECT_EQ(s.getBpp(), 16u);
            EXPECT_EQ(s.getWidth(), 256u);
            EXPECT_EQ(s.getHeight(), 192u);
            EXPECT_EQ(s.getLoader()->getType(), dslib::BGLoader::TYPE_NAMED);
            // A named loader does not report its name here, unlike the loader of a level record.
            EXPECT_EQ(s.getLoader()->getPath(), "UNKNOWN");
        } else {
            EXPECT_EQ(s.getWidth(), 512u) << c.name;
        }
    }
}

// The record's tile count is rounded up to a power of two and capped at 1024: 300 gives 512, 256
// stays, and 5000 gives 1024.
TEST(BGSpec, LevelLayersTakeTheirRecord)
{
    struct Case {
        unsigned tiles;
        unsigned limit;
    } cases[] = {{300, 512}, {1000, 1024}, {256, 256}, {5000, 1024}};
    for (const Case& c : cases) {
        const dslib::BGLayerData r = record(c.tiles, 2);
        BGSpec s = tiled();
        // Set on purpose, so that the check below proves that loading a record turns it off.
        s.affine(true);
        s.load(&r);
        EXPECT_EQ(s.getTileLimit(), c.limit) << c.tiles;
        // The record's map size is zero here, so the 512 by 256 does not come from it.
        EXPECT_EQ(s.getWidth(), 512u);
        EXPECT_EQ(s.getHeight(), 256u);
        EXPECT_FALSE(s.isAffine());
        EXPECT_EQ(s.getPriority(), 2u);
        EXPECT_EQ(s.getLoader()->getType(), dslib::BGLoader::TYPE_LEVEL_LAYER);
        EXPECT_EQ(s.getLoader()->getPath(), "levels/map.bin");
    }
    // A priority given before the record wins.
    const dslib::BGLayerData r = record(10, 2);
    BGSpec s = tiled();
    s.priority(1);
    s.load(&r);
    EXPECT_EQ(s.getPriority(), 1u);
    // A loader without a record still has to answer, with a fixed text.
    EXPECT_EQ(dslib::BGLayerDataLoader(nullptr).getPath(), "NULL");
}

} // namespace bg_spec_test
