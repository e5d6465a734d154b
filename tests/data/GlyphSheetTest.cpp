// The glyph sprites of the built data, loaded from the resource archive and
// drawn through the engine's sprites as the title draws them.

#include "BuiltData.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Files.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using dslib::ResourceRef;
using dslib::SpriteResourceData;
using Vec = dslib::basic_sVector<int>;

namespace {

constexpr const char* kLetters = "objects/letters/";

class GlyphSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datatest::builtData());
        ASSERT_TRUE(gl.ok()) << gl.error();
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS((datatest::installDir() + "/").c_str());
        previous = theDSLib->fileMan;
        theDSLib->fileMan = &fileMan;
        factory = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        ASSERT_TRUE(factory->hasIndex());
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
    }
    void TearDown() override {
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
        factory.reset();
        theDSLib->fileMan = previous;
    }
    // Looked up as the resource manager does: by the normalised name.
    ResourceRef<SpriteResourceData, 1> sprite(const std::string& name) {
        return ResourceRef<SpriteResourceData, 1>(
            factory->create(dslib::normalizePath(std::string(kLetters) + name)).getLoader());
    }

    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    dslib::FileMan fileMan;
    dslib::FileMan* previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> factory;
};

const dslib::Param* animationParam(const SpriteResourceData& s, const char* key) {
    const dslib::ParamsResourceData* p = s.getParams();
    return p ? p->find(key, -1, -1) : nullptr;
}

}  // namespace

// Animated glyphs are short loops the carriers play with their defaults; the
// plain ones are one still frame. Every glyph has its pivot in the middle.
TEST_F(GlyphSheet, AnimationsFramesLoopsAndPivots) {
    struct Case {
        const char* name;
        int frames;
        bool loops;
    };
    const Case cases[] = {
        {"smallColoredLetters/upper_a_idle", 4, true},
        {"mediumColoredLetters/lower_c_idle_up", 4, true},
        {"mediumColoredLetters/upper_x_sleep_up", 4, true},
        {"mediumColoredLetters/upper_x_wakeUp_up", 4, true},
        {"largeColoredLetters/upper_m", 1, false},
        {"dressedColoredLetters/upper_q_dance", 4, true},
        {"dressedColoredLetters/upper_q_idle", 4, true},
        {"cvcurry_black/lower_l_uk", 1, false},
        {"cvcurry_black/symbol_2", 1, false},
        {"cvcurry_black/9", 1, false},
        {"cvcurry_black_large/upper_z", 1, false},
        {"cvcurry_hint/lower_t_uk", 1, false},
        {"cvcurry_outline/lower_y", 1, false},
        {"cvcurry_small/upper_b", 1, false},
        {"white/lower_w", 1, false},
        {"numbers/mediumWhite/3_idle", 4, true},
        {"largeKlomperLetters/upper_k_dance", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sprite(c.name);
        ASSERT_NE(s.get(), nullptr);
        EXPECT_EQ(s->getFrameCount(), c.frames);
        const dslib::Param* looping = animationParam(*s.get(), "looping");
        EXPECT_EQ(looping != nullptr && looping->getValue()[0] != 0, c.loops);
        const dslib::Param* center = animationParam(*s.get(), "center");
        ASSERT_NE(center, nullptr);
        const Vec size = s->getSize(0);
        EXPECT_EQ(center->getInt(0), size.x.raw() / 2);
        EXPECT_EQ(center->getInt(1), size.y.raw() / 2);
    }
    EXPECT_EQ(sprite("cvcurry_outline/upper_a").get(), nullptr) << "the outline set is lower case only";
    EXPECT_EQ(sprite("white/lower_l_uk").get(), nullptr) << "the white set has no UK forms";
}

// A sheet of glyphs from every set: the letters children confuse side by side
// (I l 1, 0 O, 5 S, 2 Z, b d p q), the UK forms, and each set's look.
TEST_F(GlyphSheet, ASheetOfEverySetMatchesGolden) {
    struct Placed {
        const char* name;
        int x, y;
    };
    std::vector<Placed> sheet;
    auto row = [&](int y, int step, std::initializer_list<const char*> names) {
        int x = step / 2;
        for (const char* n : names) {
            sheet.push_back({n, x, y});
            x += step;
        }
    };
    row(26, 32, {"cvcurry_black/upper_i", "cvcurry_black/lower_l", "cvcurry_black/1", "cvcurry_black/0",
                 "cvcurry_black/upper_o", "cvcurry_black/5", "cvcurry_black/upper_s", "cvcurry_black/2",
                 "cvcurry_black/upper_z", "cvcurry_black/symbol_0"});
    row(74, 32, {"cvcurry_black/lower_b", "cvcurry_black/lower_d", "cvcurry_black/lower_p", "cvcurry_black/lower_q",
                 "cvcurry_hint/upper_a", "cvcurry_hint/lower_g", "cvcurry_outline/lower_a",
                 "cvcurry_outline/lower_l_uk", "cvcurry_small/lower_t_uk", "cvcurry_small/upper_m"});
    row(128, 53, {"mediumColoredLetters/upper_b_idle_up", "mediumColoredLetters/upper_c_sleep_up",
                  "mediumColoredLetters/upper_d_wakeUp_up", "smallColoredLetters/upper_e_idle", "white/lower_f",
                  "numbers/mediumWhite/7_idle"});
    row(192, 80, {"largeColoredLetters/upper_w", "dressedColoredLetters/upper_a_dance",
                  "largeKlomperLetters/upper_k_dance", "cvcurry_black_large/lower_g"});

    gl.setPixelProjection();
    gl.clear(200, 210, 230);
    statecache_InitGLESCache();
    cb->beginCommandBuffer();
    // The loading references keep the frames (and their textures) alive until
    // the command buffer has drawn them.
    std::vector<ResourceRef<SpriteResourceData, 1>> loaded;
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> drawn;
    for (const Placed& p : sheet) {
        SCOPED_TRACE(p.name);
        auto s = sprite(p.name);
        ASSERT_NE(s.get(), nullptr);
        const dslib::Param* center = animationParam(*s.get(), "center");
        ASSERT_NE(center, nullptr);
        auto b = std::make_unique<dslib::BillboardNewSprite>(s);
        b->m_pivot = Vec::fromRaw(center->getInt(0), center->getInt(1), 0);
        b->render(Vec::fromRaw(p.x * 4096, p.y * 4096, 0), 0);
        drawn.push_back(std::move(b));
        loaded.push_back(s);
    }
    cb->endCommandBuffer();
    // Text edges are anti-aliased by the renderer that made the art: allow
    // small differences along them.
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(), testsupport::sourcePath("data/golden/glyph_sheet.png"),
                                           12, 300));
}
