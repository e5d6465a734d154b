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

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
    struct Placed {
        std::string name;
        int x, y;
        int frame = 0;
    };
    // Draws glyphs at screen positions through the engine's sprites, each
    // about its "center" pivot as the title's sprite objects draw them, on
    // the surface that is current (cleared, with the pixel projection).
    void draw(const std::vector<Placed>& glyphs)
    {
        statecache_InitGLESCache();
        cb->beginCommandBuffer();
        // The loading references keep the frames (and their textures) alive
        // until the command buffer has drawn them.
        std::vector<ResourceRef<SpriteResourceData, 1>> loaded;
        std::vector<std::unique_ptr<dslib::BillboardNewSprite>> drawn;
        for (const Placed& p : glyphs) {
            SCOPED_TRACE(p.name);
            auto s = sprite(p.name);
            ASSERT_NE(s.get(), nullptr);
            const dslib::Param* center = s->getParams() ? s->getParams()->find("center", -1, -1) : nullptr;
            ASSERT_NE(center, nullptr);
            auto b = std::make_unique<dslib::BillboardNewSprite>(s);
            b->m_pivot = Vec::fromRaw(center->getInt(0) * 4096, center->getInt(1) * 4096, 0);
            b->setFrame(p.frame);
            b->render(Vec::fromRaw(p.x * 4096, p.y * 4096, 0), 0);
            drawn.push_back(std::move(b));
            loaded.push_back(s);
        }
        cb->endCommandBuffer();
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
// plain ones are one still frame. Every glyph has its pivot in the middle but
// the talking letter's descenders.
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
        EXPECT_EQ(center->getInt(0), (size.x.raw() >> 12) / 2) << "whole pixels";
        EXPECT_EQ(center->getInt(1), (size.y.raw() >> 12) / 2);
    }
    // The talking letter's descenders, which the title lifts 18 px, have their
    // pivot lifted as far; the same letters of the other sets do not.
    for (const char* name : {"white/lower_g", "white/lower_j", "white/lower_p", "white/lower_q", "white/lower_y",
                             "white/lower_a", "mediumColoredLetters/lower_g_idle_up", "cvcurry_black/lower_y"}) {
        SCOPED_TRACE(name);
        auto s = sprite(name);
        ASSERT_NE(s.get(), nullptr);
        const dslib::Param* center = animationParam(*s.get(), "center");
        ASSERT_NE(center, nullptr);
        const bool lifted =
            std::string(name).rfind("white/lower_a", 0) != 0 && std::string(name).rfind("white/", 0) == 0;
        EXPECT_EQ(center->getInt(1), (s->getSize(0).y.raw() >> 12) / 2 - (lifted ? 18 : 0));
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
    row(176, 80,
        {"largeColoredLetters/upper_w", "dressedColoredLetters/upper_a_dance", "largeKlomperLetters/upper_k_dance",
         "cvcurry_black_large/lower_g"});

    gl.setPixelProjection();
    gl.clear(200, 210, 230);
    std::vector<GlyphSheet::Placed> glyphs;
    for (const Placed& p : sheet)
        glyphs.push_back({p.name, p.x, p.y});
    draw(glyphs);
    // Text edges are anti-aliased by the renderer that made the art: allow
    // small differences along them.
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(), testsupport::sourcePath("data/golden/glyph_sheet.png"),
                                           12, 300));
}

// The dressed looks' whole alphabets as a child sees them, one picture a
// look: the costumed letters standing still, the companion as each letter
// upright in its dance, the letters asleep and wide awake on the menu's
// grass. Their faces sit above the letters, never on them.
TEST_F(GlyphSheet, EveryDressedLooksAlphabetMatchesGolden)
{
    struct Look {
        const char* golden;
        const char* folder;
        const char* suffix;
        int frame;
        int perRow, stepX, stepY, firstY;
    };
    const Look looks[] = {
        {"dressed_alphabet", "dressedColoredLetters", "_idle", 0, 13, 52, 100, 50},
        {"companion_alphabet", "largeKlomperLetters", "_dance", 1, 9, 78, 112, 58},
        {"sleeping_alphabet", "mediumColoredLetters", "_sleep_up", 0, 13, 48, 72, 36},
        {"waking_alphabet", "mediumColoredLetters", "_wakeUp_up", 2, 13, 48, 72, 40},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.golden);
        const int rows = (26 + look.perRow - 1) / look.perRow;
        testsupport::GlContext surface(look.perRow * look.stepX + 8, rows * look.stepY);
        ASSERT_TRUE(surface.ok()) << surface.error();
        surface.setPixelProjection();
        surface.clear(124, 191, 90);
        std::vector<Placed> glyphs;
        for (int i = 0; i < 26; ++i)
            glyphs.push_back({std::string(look.folder) + "/upper_" + char('a' + i) + look.suffix,
                              4 + look.stepX / 2 + (i % look.perRow) * look.stepX,
                              look.firstY + (i / look.perRow) * look.stepY, look.frame});
        draw(glyphs);
        EXPECT_TRUE(testsupport::matchesGolden(
            surface.readPixels(), testsupport::sourcePath(std::string("data/golden/") + look.golden + ".png"), 12,
            400));
    }
}

// The talking letter lands 18 px higher when it is a g, j, p, q or y: drawn
// as the title places it, every letter stands on one baseline and the tails
// hang below it (the tops of the x-height letters line up). Below, the medium
// coloured letters set in a line as words without the lift.
TEST_F(GlyphSheet, RaisedDescendersStandOnTheLine)
{
    constexpr int kLine = 44, kRaise = 18, kStep = 34;
    const std::string letters = "agjpqyex";
    std::vector<Placed> glyphs;
    for (size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i];
        const bool descender = std::string("gjpqy").find(c) != std::string::npos;
        glyphs.push_back({std::string("white/lower_") + c, 24 + int(i) * kStep, kLine - (descender ? kRaise : 0)});
    }
    const char* words[] = {"p", "i", "g", "", "j", "a", "y", "", "q", "u", "y"};
    for (size_t i = 0; i < std::size(words); ++i)
        if (*words[i])
            glyphs.push_back(
                {std::string("mediumColoredLetters/lower_") + words[i] + "_idle_up", 24 + int(i) * 27, 108});

    gl.setPixelProjection();
    gl.clear(200, 210, 230);
    draw(glyphs);
    const testsupport::Image picture = gl.readPixels();

    // The first row of each column band that is not the background.
    auto top = [&](int centreX) {
        for (int y = 0; y < 80; ++y)
            for (int x = centreX - 14; x <= centreX + 14; ++x) {
                const std::uint8_t* p = picture.at(x, y);
                if (std::abs(p[0] - 200) + std::abs(p[1] - 210) + std::abs(p[2] - 230) > 60) return y;
            }
        return -1;
    };
    const int aTop = top(24);
    ASSERT_GT(aTop, 0);
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == 'j') continue; // its dot stands above the x-height
        SCOPED_TRACE(std::string(1, letters[i]));
        EXPECT_NEAR(top(24 + int(i) * kStep), aTop, 1);
    }
    EXPECT_TRUE(testsupport::matchesGolden(picture, testsupport::sourcePath("data/golden/descender_row.png"), 12, 300));
}
