/*
 * Checks that tilesets are shared by file name while the wanted budget fits, and that tile counts
 * and atlas coordinates follow from the file size. Two files held in memory are registered with a
 * local file manager, which takes the place of the global one while the tilesets load.
 */
#include "dslib/render/TilesetManager.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tileset_manager_test {

TEST(TilesetManager, SharesByNameAndBudgetAndLaysOutAtlasCoordinates)
{
    dslib::FileMan fileMan;
    dslib::FileMan* previous = theDSLib->fileMan;
    theDSLib->fileMan = &fileMan;
    std::vector<std::uint8_t> big(256 * 1024, 1), odd(1000, 2);
    ASSERT_TRUE(fileMan.registerRamFile("/tiles/a.bin", big.data(), std::uint32_t(big.size())));
    ASSERT_TRUE(fileMan.registerRamFile("/tiles/b.bin", odd.data(), std::uint32_t(odd.size())));
    {
        // The inner block destroys the tilesets while the local file manager is still the global
        // one.
        dslib::TilesetManager tilesets;
        const std::string sameName = "/tiles/a.bin";
        dslib::TileVramManager* a = tilesets.loadTilesetShared("/tiles/a.bin", 0, 4096, 7);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(tilesets.loadTilesetShared(sameName.c_str(), 0, 4096, 0), a); // same file name
        EXPECT_EQ(tilesets.loadTilesetShared(sameName.c_str(), 0, 1024, 0), a); // within budget
        EXPECT_NE(tilesets.loadTilesetShared(sameName.c_str(), 0, 8192, 0), a); // larger budget: a new one
        EXPECT_EQ(tilesets.getTilesetCount(), 2u);
        EXPECT_EQ(a->getConfig().fifth, 8u);
        EXPECT_EQ(a->getFileData().size(), big.size());
        // The first 512 bytes hold no tiles: (262144 - 512) / 64 = 4088.
        EXPECT_EQ(a->getTileCounterCount(), (big.size() - 512) / 64);
        EXPECT_EQ(a->getSlotCount(), 4096u / 64);
        // 256 KiB: a 512 x 256 atlas of 8 x 8 tiles, row by row.
        const auto& coords = a->getTextureCoordinates();
        ASSERT_EQ(coords.size(), 64u * 32u);
        EXPECT_FLOAT_EQ(coords[1].x0, 8.0f);
        EXPECT_FLOAT_EQ(coords[64].y0, 8.0f);
        // The far edge stops just short of 16, where the next row begins.
        EXPECT_FLOAT_EQ(coords[64].y1, 15.99f);
        EXPECT_EQ(a->getTile(77), 77u);

        dslib::TileVramManager* b = tilesets.loadTilesetShared("/tiles/b.bin", 0, 64, 0);
        EXPECT_TRUE(b->getTextureCoordinates().empty());
        // 488 / 64 is cut down to 7, so a partial tile is not counted.
        EXPECT_EQ(b->getTileCounterCount(), (1000u - 512) / 64);
        dslib::TileVramManager* missing = tilesets.loadTilesetShared("/tiles/none.bin", 0, 64, 0);
        EXPECT_TRUE(missing->getFileData().empty());
        EXPECT_EQ(missing->getTileCounterCount(), 0u);

        tilesets.clear(false);
        // The four are a, its 8192 twin, b and the missing file, which gets a manager too.
        EXPECT_EQ(tilesets.getTilesetCount(), 4u);
        tilesets.clear(true);
        EXPECT_EQ(tilesets.getTilesetCount(), 0u);
        EXPECT_EQ(tilesets.getManagerForTilesetData(sameName.c_str()), nullptr);
    }
    theDSLib->fileMan = previous;
}

} // namespace tileset_manager_test
