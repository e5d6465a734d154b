// The background manager: configuration of the layer table, control words,
// named backgrounds and positions.

#include "BgTestUtil.h"

#include "lib/IbitWriter.h"

#include <cstdlib>

namespace bg_manager_test {

using dslib::BGLayer;
using dslib::BGManager;
using dslib::BGSpec;

namespace {

// The size goes through screenSize, which rounds the width up to a power of two and keeps the
// height: tiled(600, 600) gives a layer 1024 wide and 600 high. That size, not the one written in
// the cases, decides which mode the layer gets.
BGSpec tiled(unsigned w = 256, unsigned h = 256, bool affine = false)
{
    BGSpec s(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_TILED);
    s.screenSize(static_cast<unsigned short>(w), static_cast<unsigned short>(h));
    s.affine(affine);
    return s;
}

BGSpec bitmap()
{
    return BGSpec(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_BITMAP);
}

} // namespace

// Entries get their hardware layers in the order they were added. Small tiled layers take mode 1
// and the lowest free number, while large ones take mode 3 and find room on layers 3 and 2 only,
// so a third one makes the whole configuration fail.
TEST(BGManager, ConfigurationGivesModesAndHardwareLayers)
{
    struct Expect {
        unsigned mode, hardware;
    };
    struct Case {
        const char* what;
        std::vector<BGSpec> specs;
        bool ok;
        // One element for each spec, in the order of adding. Failing cases leave it empty, because
        // the loop moves on before reading it.
        std::vector<Expect> layers;
    } cases[] = {
        {"two small tiled layers", {tiled(), tiled()}, true, {{1, 0}, {1, 1}}},
        {"large tiled layers go from layer 3 down", {tiled(600, 600), tiled(600, 600)}, true, {{3, 3}, {3, 2}}},
        {"a third large layer fails", {tiled(600, 600), tiled(600, 600), tiled(600, 600)}, false, {}},
        {"affine asks for the extended mode", {tiled(256, 256, true)}, true, {{3, 3}}},
        {"bitmaps take the texture mode", {bitmap(), tiled()}, true, {{6, 0}, {1, 1}}},
        {"five layers on one screen fail", {tiled(), tiled(), tiled(), tiled(), tiled()}, false, {}},
    };
    for (Case& c : cases) {
        // A new manager for each case, so that hardware layers claimed by one case cannot push the
        // layers of the next one elsewhere.
        BGManager m;
        for (const BGSpec& s : c.specs)
            m.addSpec(s);
        EXPECT_EQ(m.configure(), c.ok) << c.what;
        EXPECT_EQ(m.isConfigured(), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(m.getEntryCount(), 0u) << c.what; // nothing of a failed table remains
            continue;
        }
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            const BGLayer* layer = m.getLayer(static_cast<unsigned>(i));
            EXPECT_EQ(layer->getMode(), c.layers[i].mode) << c.what << " #" << i;
            EXPECT_EQ(layer->getHardwareIndex(), c.layers[i].hardware) << c.what << " #" << i;
            EXPECT_EQ(layer->getEngine(), 1u) << c.what;
            // getClaim takes the engine and the hardware layer and gives the mode that holds it. A
            // free layer reads 0, which none of the expected modes is.
            EXPECT_EQ(m.getClaim(1, c.layers[i].hardware), c.layers[i].mode) << c.what;
        }
    }
}

// A forced layer keeps its number and the others are placed around it: entry 0 takes hardware
// layer 2, so entries 1 and 2 get 0 and 1. Table index and hardware index are therefore different
// things, and callers must not mix them.
TEST(BGManager, ForcedLayersAndTheTableLifecycle)
{
    BGManager m;
    BGSpec forced = tiled();
    forced.forceLayerIndex(2);
    EXPECT_EQ(m.addSpec(forced), 0);
    EXPECT_EQ(m.addSpec(tiled()), 1);
    // Sharing names an earlier entry by its table index, so that entry has to be added first. The
    // refused spec uses up no index: the corrected one still becomes entry 2.
    BGSpec sharing = tiled();
    sharing.shareTileset(5); // no such entry
    EXPECT_EQ(m.addSpec(sharing), -1);
    sharing.shareTileset(0);
    EXPECT_EQ(m.addSpec(sharing), 2);
    ASSERT_TRUE(m.configure());
    EXPECT_EQ(m.getLayer(0)->getHardwareIndex(), 2u);
    EXPECT_EQ(m.getLayer(1)->getHardwareIndex(), 0u);
    EXPECT_EQ(m.getLayer(2)->getHardwareIndex(), 1u);
    EXPECT_EQ(m.addSpec(tiled()), -1); // configured: nothing can be added until clear
    // The refused spec left the table as it was.
    EXPECT_EQ(m.getEntryCount(), 3u);
    m.clear();
    EXPECT_FALSE(m.isConfigured());
    EXPECT_EQ(m.getEntryCount(), 0u);
    // clear must also release the hardware claims, or the forced layer 2 would stay taken for the
    // next table.
    EXPECT_EQ(m.getClaim(1, 2), 0u);
    EXPECT_EQ(m.addSpec(tiled()), 0);
    EXPECT_TRUE(m.init(tiled()));
}

TEST(BGManager, ControlWordsAndSizes)
{
    BGManager m;
    BGSpec small = tiled(256, 192);
    small.priority(2);
    small.bpp(4);
    small.screenTileLimit(100);
    BGSpec large = tiled(600, 600);
    large.repeat(false);
    ASSERT_TRUE(m.init(small, large, bitmap()));

    const BGLayer* a = m.getLayer(0);
    EXPECT_EQ(a->getPriority(), 2u);
    EXPECT_EQ(a->getScreenSize(), 0u);
    EXPECT_EQ(a->getScreenWidth(), 256u);
    EXPECT_EQ(a->getScreenHeight(), 192u);
    // One 16-bit map entry for each tile of 8 by 8 pixels: 256 * 192 / 64 = 768 tiles, which makes
    // 1536 bytes.
    EXPECT_EQ(a->getScreenSizeBytes(), 16u * (256 * 192 / 64) / 8);
    // Character memory follows the tile limit and not the screen: 100 tiles of 64 pixels at 4 bits
    // are 3200 bytes, although the screen shows 768 tiles.
    EXPECT_EQ(a->getCharacterSizeBytes(), 100u * 4 * 64 / 8);
    EXPECT_EQ(a->getRepeat(), 1u);
    EXPECT_EQ(a->getBPP(), 4u);
    EXPECT_EQ(a->getScreenAlignment(), 2048u);
    EXPECT_EQ(a->getCharacterAlignment(), 0x4000u);
    EXPECT_EQ(a->getChangedMask() & 0x3, 0x3); // priority bits were written

    const BGLayer* b = m.getLayer(1); // extended tiles on layer 3, 1024 square
    EXPECT_EQ(b->getScreenSize(), 3u);
    EXPECT_EQ(b->getRepeat(), 0u);
    EXPECT_EQ(b->getControl() & 0x80, 0);
    // The width was rounded up to 1024 but the height stays 600, even though the size code 3
    // stands for the full square: 1024 * 600 / 64 = 9600 entries, or 19200 bytes.
    EXPECT_EQ(b->getScreenSizeBytes(), 16u * (1024 * 600 / 64) / 8);

    const BGLayer* c = m.getLayer(2); // bitmap on layer 1
    EXPECT_EQ(c->getMode(), 6u);
    EXPECT_EQ(c->getScreenSize(), 0u);
    // A bitmap needs 16 bits for each pixel instead of each tile, 262144 bytes for 512 by 256. It
    // has no tiles, hence the character size of 0 on the next line.
    EXPECT_EQ(c->getScreenSizeBytes(), 16u * (512 * 256) / 8);
    EXPECT_EQ(c->getCharacterSizeBytes(), 0u);
    EXPECT_TRUE(c->isBmp());
    EXPECT_EQ(c->getScreenAlignment(), 0x4000u);

    // A layer outside any manager starts in mode 7 with each changed bit set except 0x40. The
    // setMode calls below show that the colour depth follows from the mode, and for the extended
    // mode from its second argument too.
    BGLayer unassigned(0);
    EXPECT_EQ(unassigned.getMode(), 7u);
    EXPECT_EQ(unassigned.getChangedMask(), 0xFFBF);
    unassigned.setMode(dslib::BG_MODE_IPHONE_TEXTURE);
    EXPECT_EQ(unassigned.getBPP(), 16u);
    unassigned.setMode(dslib::BG_MODE_AFFINE_EXTENDED, dslib::BG_EXT_BITMAP_DIRECT);
    EXPECT_EQ(unassigned.getBPP(), 16u);
    unassigned.setMode(dslib::BG_MODE_AFFINE);
    EXPECT_EQ(unassigned.getBPP(), 8u);
}

// Positions are fixed point with 12 fraction bits, so one pixel is 4096 raw. A texture layer keeps
// whole pixels in an unsigned 16-bit scroll: -8 reads back as 65536 - 8 = 65528, not as a negative
// number.
TEST(BGManager, PositionsOfTextureLayersAreSixteenBitScrolls)
{
    BGManager m;
    ASSERT_TRUE(m.init(tiled()));
    m.setPosition(0, dslib::basic_uVector<int>(-8, 3, 0));
    const dslib::basic_uVector<int> p = m.getPosition(0);
    EXPECT_EQ(p.x.raw(), 65528 * 4096);
    EXPECT_EQ(p.y.raw(), 3 * 4096);
    m.scrollToPosition(0, dslib::basic_uVector<int>(5, 6, 0));
    EXPECT_EQ(m.getPosition(0).x.raw(), 5 * 4096);
    EXPECT_EQ(m.getPosition(7).x.raw(), 0); // outside the table
    // Nothing is checked after this call; it only has to return for an index outside the table.
    m.setPosition(7, dslib::basic_uVector<int>(1, 1, 0));
    // Null has two meanings here: entry 0 exists but was not loaded from a level record, and entry
    // 9 does not exist.
    EXPECT_EQ(m.getBGLayerData(0), nullptr);
    EXPECT_EQ(m.getBGLayerData(9), nullptr);
}

TEST(BGManager, NamedBackgroundsLoadIntoTiledLayersOnly)
{
    bgtest::BgServices services;
    writer::RgbaImage picture(320, 240);
    services.addFile("bg/title.ibit", writer::buildIbit(picture));
    services.addFile("bg/raw.nbfs", std::vector<std::uint8_t>(64));
    services.addFile("bg/raw.nbfc", std::vector<std::uint8_t>(256));
    services.addFile("bg/raw.nbfp", std::vector<std::uint8_t>(32));
    // Only one of the three files that a raw set consists of, for the incomplete case further
    // down.
    services.addFile("bg/half.nbfs", std::vector<std::uint8_t>(64));
    BGManager& m = services.manager();
    BGSpec named = tiled();
    named.load("bg/title");
    // Only entry 0 starts with a name. The other three are targets for the setBg calls below: the
    // bitmap, the complete raw set and the incomplete one.
    ASSERT_TRUE(m.init(named, bitmap(), tiled(), tiled()));

    // Without a texture manager there is no texture, but the layer takes the picture's sizes.
    const BGLayer* layer = m.getLayer(0);
    // Loading the picture moved the layer from the tiled mode 1 to mode 5.
    EXPECT_EQ(layer->getMode(), 5u);
    // Texture sides are the picture's sides rounded up to powers of two, 320 to 512 and 240 to
    // 256. The extents are the used part of each side: 320 / 512 = 0.625 and 240 / 256 = 0.9375.
    EXPECT_EQ(layer->getTextureWidth(), 512u);
    EXPECT_EQ(layer->getTextureHeight(), 256u);
    EXPECT_EQ(layer->getImageWidth(), 320u);
    EXPECT_EQ(layer->getImageHeight(), 240u);
    EXPECT_FLOAT_EQ(layer->getExtentU(), 0.625f);
    EXPECT_FLOAT_EQ(layer->getExtentV(), 0.9375f);
    // The block read for the picture stays pending until preFrame lets it go, so the count must be
    // back at 0 before the raw files are counted below.
    EXPECT_EQ(m.getPendingBlockCount(), 1u);
    m.preFrame();
    EXPECT_EQ(m.getPendingBlockCount(), 0u);

    // A bitmap layer ignores named backgrounds; its picture comes from outside.
    m.setBg(1, "bg/title", false);
    EXPECT_EQ(m.getLayer(1)->getMode(), 6u);
    EXPECT_EQ(m.getLayer(1)->getTextureID(), 0u);
    // A texture given from outside is accepted by the bitmap layer and leaves its mode alone.
    m.setLayerTextureID(1, 77, 256, 256, 200, 100);
    EXPECT_EQ(m.getLayer(1)->getTextureID(), 77u);
    EXPECT_EQ(m.getLayer(1)->getMode(), 6u);

    // The raw console files load (to nothing on this device); a set with a
    // missing file changes nothing and frees what it read.
    m.setBg(2, "bg/raw", false);
    // One block for each of the three files. The bitmap layer's refused load added none, and the
    // three refused calls below must leave the count at 3.
    EXPECT_EQ(m.getPendingBlockCount(), 3u);
    EXPECT_EQ(m.getLayer(2)->getMode(), 1u);
    m.setBg(3, "bg/half", false);
    m.setBg(3, "bg/none", false);
    m.setBg(9, "bg/title", false);
    EXPECT_EQ(m.getPendingBlockCount(), 3u);
    EXPECT_EQ(m.getLayer(3)->getMode(), 1u);
}

TEST(BGManager, LevelLayersFillTheMapLayerOfTheirHardwareIndex)
{
    bgtest::BgServices services;
    // The manager hands back this very pointer, so the record has to outlive it. The zeroed wrap
    // flag makes the layer clamp its position.
    dslib::BGLayerData record{};
    std::snprintf(record.name, sizeof record.name, "level/front.map");
    record.mapWidth = 80;
    record.mapHeight = 60;
    record.tileCount = 300;
    // Two bytes for each map entry, 80 by 60 entries.
    services.addResource("level/front.map", std::vector<std::uint8_t>(80 * 60 * 2, 1));
    BGManager& m = services.manager();
    BGSpec level = tiled();
    level.load(&record);
    // The plain layer comes first and takes hardware layer 0, so the level layer lands on 1 and
    // fills map layer 1.
    ASSERT_TRUE(m.init(tiled(), level));
    EXPECT_EQ(m.getBGLayerData(1), &record);
    const dslib::Layer& map = services.background().getLayer(1);
    EXPECT_EQ(map.getRecord(), &record);
    EXPECT_EQ(map.getScreenMarker(), 1u);
    EXPECT_NE(map.getMapData(), nullptr);

    // Level layers keep their position in the map layer, clamped.
    m.setPosition(1, dslib::basic_uVector<int>(-100, 50, 0));
    // Here -100 becomes 0, where a texture layer would wrap it to a large scroll value.
    EXPECT_EQ(m.getPosition(1).x.raw(), 0);
    EXPECT_EQ(m.getPosition(1).y.raw(), 50 * 4096);
    // A named background is refused on a level layer unless forced.
    m.setBg(1, "bg/none", false);
    EXPECT_EQ(m.getLayer(1)->getMode(), 1u);
}

TEST(BGManager, LevelLayersOfOneTilesetShareItAndCountItsSlots)
{
    bgtest::BgServices services;
    services.addFile("/level/tiles.bin", std::vector<std::uint8_t>(128 * 1024, 0));
    // Both records and the lookup further down use this one array, so they all carry the same
    // pointer.
    static const char tilesetName[] = "/level/tiles.bin";
    dslib::BGLayerData front{}, back{};
    for (dslib::BGLayerData* r : {&front, &back}) {
        r->tileset = tilesetName;
        r->mapWidth = 40;
        r->mapHeight = 30;
        r->tileCount = 300;
    }
    std::snprintf(front.name, sizeof front.name, "level/front.map");
    std::snprintf(back.name, sizeof back.name, "level/back.map");
    BGSpec frontSpec = tiled(), backSpec = tiled();
    frontSpec.load(&front);
    backSpec.load(&back);
    ASSERT_TRUE(services.manager().init(tiled(), frontSpec, backSpec));

    dslib::TilesetManager& tilesets = *theDSLib->tilesetManager;
    ASSERT_EQ(tilesets.getTilesetCount(), 1u) << "the second layer shares the first layer's tileset";
    const dslib::TileVramManager* tileset = tilesets.getManagerForTilesetData(tilesetName);
    ASSERT_NE(tileset, nullptr);
    EXPECT_EQ(tileset->getFileData().size(), 128u * 1024);
    EXPECT_EQ(services.background().getLayer(1).getTileset(), tileset);
    EXPECT_EQ(services.background().getLayer(2).getTileset(), tileset);

    // Nothing is placed in tile memory here: none of its slots is in use.
    services.background().init2dMain(0, 0);
    char expected[64];
    // Each level layer adds its own group of used and total slots, so the shared tileset appears
    // twice. The plain layer on hardware layer 0 adds none.
    std::snprintf(expected, sizeof expected, "Tiles: %4u/%4zu %4u/%4zu ", 0u, tileset->getSlotCount(), 0u,
                  tileset->getSlotCount());
    EXPECT_EQ(services.background().getTileCountString(), expected);
    EXPECT_GT(tileset->getSlotCount(), 0u);
    // A tile of 64 pixels at 8 bits takes 64 bytes. The record's 300 tiles are rounded up to a
    // limit of 512, which at that depth is 32768 bytes or 512 slots.
    EXPECT_EQ(tileset->getSlotCount(), services.manager().getLayer(1)->getCharacterSizeBytes() / 64u);
}

} // namespace bg_manager_test
