// The characters' art as the data build made it: every animation of the state
// tables exists with the looping the code relies on (idles, talks, walks and
// vehicles loop; timeouts and answers play once), the pivot sits between the
// feet, and the four characters standing idle, drawn through the engine's
// sprites from the resource archive.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "port/Files.h"
#include "support/GlContext.h"

namespace character_art_test {

namespace {

using dslib::ResourceRef;
using dslib::SpriteResourceData;
using Vec = dslib::basic_sVector<int>;

// Reads the built archive through the engine's own file and resource classes, so a missing or
// wrongly built animation shows up as it would in the game. SetUp() points the global table at
// this fixture's objects and TearDown() detaches them before the members are destroyed. One test
// compares each table row's parameters with the expected looping and pivot; the other draws four
// idles into an off-screen picture and compares it with a stored one.
class CharacterArt : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string install = GLYPHMILL_INSTALL_DATA_DIR;
        ASSERT_TRUE(std::filesystem::exists(install + "/game.rdt"))
            << "no built data in " << install << ": build the demodata target first";
        ASSERT_TRUE(gl.ok()) << gl.error();
        // The heaps belong to the whole process, so they are set up only if no earlier test has
        // done it.
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS((install + "/").c_str());
        // The file manager in place is remembered and put back in TearDown(). Ours must be
        // installed before the factory is made on the next line, since the factory reads the
        // archive's index.
        previous = theDSLib->fileMan;
        theDSLib->fileMan = &fileMan;
        factory = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        ASSERT_TRUE(factory->hasIndex());
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
    }
    void TearDown() override
    {
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
        // The factory goes while our file manager is still installed, the reverse of the order in
        // SetUp().
        factory.reset();
        theDSLib->fileMan = previous;
    }
    ResourceRef<SpriteResourceData, 1> sprite(const std::string& name)
    {
        return ResourceRef<SpriteResourceData, 1>(factory->create(dslib::normalizePath(name)).getLoader());
    }
    // The two -1 values ask for a parameter not tied to a frame. Null covers both a sprite without
    // parameters and one without this key.
    static const dslib::Param* param(const SpriteResourceData& s, const char* key)
    {
        const dslib::ParamsResourceData* p = s.getParams();
        return p ? p->find(key, -1, -1) : nullptr;
    }

    // Declared first, so the context exists before the command buffer and texture manager are
    // built and is destroyed after them.
    testsupport::GlContext gl{288, 80};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    dslib::FileMan fileMan;
    dslib::FileMan* previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> factory;
};

// The list is matched by prefix, so any suffix beginning with "ca" is expected to play once, while
// "wa1" must match in full. A new table row that plays once needs an entry here.
bool loops(const std::string& suffix)
{
    if (suffix == "wa1") return false;
    for (const char* once : {"timeout", "inactive", "ca"})
        if (suffix.rfind(once, 0) == 0) return false;
    return true;
}

TEST_F(CharacterArt, EveryStateHasArtThatLoopsOrEndsAsTheCodeExpects)
{
    struct Table {
        const char* folder;
        const game::GameActor2D::AnimationMapData* rows;
        unsigned count;
        // The feet's height within the picture differs: 58 for the first character and 60 for the
        // other three.
        int pivotY;
    } tables[] = {
        {"characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT, 58},
        {"characters/bront/", game::BrontAnimationData, game::MASCOT_STATE_COUNT, 60},
        {"characters/fennet/", game::FennetAnimationData, game::MASCOT_STATE_COUNT, 60},
        {"characters/nubbo/", game::NubboAnimationData, game::MASCOT_STATE_COUNT, 60},
    };
    for (const Table& t : tables)
        for (unsigned i = 0; i < t.count; ++i) {
            const std::string suffix = t.rows[i].suffix;
            SCOPED_TRACE(std::string(t.folder) + suffix);
            auto s = sprite(t.folder + suffix);
            ASSERT_NE(s.get(), nullptr);
            EXPECT_GE(s->getFrameCount(), 1);
            const dslib::Param* looping = param(*s.get(), "looping");
            // A missing parameter and one whose first byte is 0 both mean that the animation plays
            // once.
            EXPECT_EQ(looping != nullptr && looping->getValue()[0] != 0, loops(suffix));
            const dslib::Param* center = param(*s.get(), "center");
            ASSERT_NE(center, nullptr);
            EXPECT_EQ(center->getInt(0), 32) << "whole pixels";
            EXPECT_EQ(center->getInt(1), t.pivotY);
        }
    auto hammer = sprite("characters/klomper/hammer_hit");
    ASSERT_NE(hammer.get(), nullptr);
    EXPECT_EQ(hammer->getFrameCount(), 3) << "the strike is the middle frame";
}

TEST_F(CharacterArt, TheFourCharactersStandingIdleMatchGolden)
{
    gl.setPixelProjection();
    gl.clear(200, 210, 230);
    statecache_InitGLESCache();
    cb->beginCommandBuffer();
    std::vector<ResourceRef<SpriteResourceData, 1>> loaded;
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> drawn;
    // The pivots land at x = 40, 110, 180 and 250 on a picture 288 wide, all at y = 72, which
    // leaves 8 rows below the feet.
    int x = 40;
    for (const char* name :
         {"characters/klomper/idle", "characters/bront/idle", "characters/fennet/idle", "characters/nubbo/idle"}) {
        SCOPED_TRACE(name);
        auto s = sprite(name);
        ASSERT_NE(s.get(), nullptr);
        const dslib::Param* center = param(*s.get(), "center");
        ASSERT_NE(center, nullptr);
        auto b = std::make_unique<dslib::BillboardNewSprite>(s);
        // The file stores the pivot in whole pixels and the sprite takes fixed point, so 32
        // becomes 32 * 4096 = 131072.
        b->m_pivot = Vec::fromRaw(center->getInt(0) * 4096, center->getInt(1) * 4096, 0);
        b->setFrame(0);
        b->render(Vec::fromRaw(x * 4096, 72 * 4096, 0), 0);
        // Both the sprite object and its art are kept past the loop, so neither is released before
        // the command buffer is ended and the pixels are read.
        drawn.push_back(std::move(b));
        loaded.push_back(s);
        x += 70;
    }
    cb->endCommandBuffer();
    // The art's edges are anti-aliased by the renderer that made it.
    EXPECT_TRUE(testsupport::matchesGolden(
        gl.readPixels(), testsupport::sourcePath("game/foundation/golden/characters_idle.png"), 12, 200));
}

} // namespace

} // namespace character_art_test
