// The glyph sprites of the built data, loaded from the resource archive and
// drawn through the engine's sprites as the title draws them.

#include "BuiltData.h"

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
#include "port/Files.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace glyph_sheet_test {

using dslib::ResourceRef;
using dslib::SpriteResourceData;
using Vec = dslib::basic_sVector<int>;

namespace {

constexpr const char* kLetters = "objects/letters/";

class GlyphSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    void TearDown() override
    {
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
        factory.reset();
        theDSLib->fileMan = previous;
    }
    struct Placed {
        std::string name;
        int x, y;
        int frame = 0;
        // Placed by its top left corner, as a sprite object whose resource
        // was set without its parameters is, instead of by its pivot.
        bool corner = false;
    };
    // Draws sprites at screen positions through the engine's sprites, each
    // about its "center" pivot as the title's sprite objects draw them (or
    // by its corner), on the surface that is current (cleared, with the
    // pixel projection). Names are under objects/letters/ unless they start
    // with a folder of their own (characters/, minigames/).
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
            if (!p.corner) b->m_pivot = Vec::fromRaw(center->getInt(0) * 4096, center->getInt(1) * 4096, 0);
            b->setFrame(p.frame);
            b->render(Vec::fromRaw(p.x * 4096, p.y * 4096, 0), 0);
            drawn.push_back(std::move(b));
            loaded.push_back(s);
        }
        cb->endCommandBuffer();
    }
    // Looked up as the resource manager does: by the normalised name.
    ResourceRef<SpriteResourceData, 1> sprite(const std::string& name)
    {
        const bool ownFolder = name.rfind("characters/", 0) == 0 || name.rfind("minigames/", 0) == 0;
        return ResourceRef<SpriteResourceData, 1>(
            factory->create(dslib::normalizePath((ownFolder ? "" : kLetters) + name)).getLoader());
    }

    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    dslib::FileMan fileMan;
    dslib::FileMan* previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> factory;
};

const dslib::Param* animationParam(const SpriteResourceData& s, const char* key)
{
    const dslib::ParamsResourceData* p = s.getParams();
    return p ? p->find(key, -1, -1) : nullptr;
}

} // namespace

// Animated glyphs are short loops the carriers play with their defaults; the
// plain ones are one still frame. Every glyph has its pivot in the middle but
// the descenders the title lifts.
TEST_F(GlyphSheet, AnimationsFramesLoopsAndPivots)
{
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
    // The descenders the title lifts 18 px: the talking letter's are drawn
    // as much lower on a canvas as much taller (the title places it by its
    // corner), the belt's have their pivot lifted (the belt places them by
    // it); the same letters of the other sets are as every other.
    const struct {
        const char* name;
        int height, pivotY;
    } lifted[] = {
        {"white/lower_g", 74, 28},
        {"white/lower_y", 74, 28},
        {"white/lower_a", 56, 28},
        {"mediumColoredLetters/lower_j_idle_up", 56, 10},
        {"mediumColoredLetters/lower_a_idle_up", 56, 28},
        {"cvcurry_black/lower_y", 48, 24},
    };
    for (const auto& l : lifted) {
        SCOPED_TRACE(l.name);
        auto s = sprite(l.name);
        ASSERT_NE(s.get(), nullptr);
        const dslib::Param* center = animationParam(*s.get(), "center");
        ASSERT_NE(center, nullptr);
        EXPECT_EQ(s->getSize(0).y.raw() >> 12, l.height);
        EXPECT_EQ(center->getInt(1), l.pivotY);
    }
    EXPECT_EQ(sprite("cvcurry_outline/upper_a").get(), nullptr) << "the outline set is lower case only";
    EXPECT_EQ(sprite("white/lower_l_uk").get(), nullptr) << "the white set has no UK forms";
}

// A sheet of glyphs from every set: the letters children confuse side by side
// (I l 1, 0 O, 5 S, 2 Z, b d p q), the UK forms, and each set's look.
TEST_F(GlyphSheet, ASheetOfEverySetMatchesGolden)
{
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
    row(26, 32,
        {"cvcurry_black/upper_i", "cvcurry_black/lower_l", "cvcurry_black/1", "cvcurry_black/0",
         "cvcurry_black/upper_o", "cvcurry_black/5", "cvcurry_black/upper_s", "cvcurry_black/2",
         "cvcurry_black/upper_z", "cvcurry_black/symbol_0"});
    row(74, 32,
        {"cvcurry_black/lower_b", "cvcurry_black/lower_d", "cvcurry_black/lower_p", "cvcurry_black/lower_q",
         "cvcurry_hint/upper_a", "cvcurry_hint/lower_g", "cvcurry_outline/lower_a", "cvcurry_outline/lower_l_uk",
         "cvcurry_small/lower_t_uk", "cvcurry_small/upper_m"});
    row(128, 53,
        {"mediumColoredLetters/upper_b_idle_up", "mediumColoredLetters/upper_c_sleep_up",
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
    EXPECT_TRUE(
        testsupport::matchesGolden(gl.readPixels(), testsupport::sourcePath("data/golden/glyph_sheet.png"), 12, 300));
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

// A row of every set's small letters drawn as the title places them: the
// talking letter by its corner, lifted 18 px when it is a g, j, p, q or y;
// the belt's letters by their pivot, lifted as much; the word machine's
// coloured letters by their corner without the lift; the other sets without
// it. In every row the x-height tops line up within a pixel (one font size,
// so one baseline), the tails hanging below it.
TEST_F(GlyphSheet, EverySetsRowOfLettersStandsOnOneBaseline)
{
    const std::string letters = "agjpqyex";
    struct Row {
        const char* label;
        const char* folder;
        const char* suffix;
        bool corner, lifted;
        int step, height;
    };
    const Row rows[] = {
        {"talking letter", "white", "", true, true, 34, 76},
        {"belt", "mediumColoredLetters", "_idle_up", false, true, 34, 56},
        {"word machine", "mediumColoredLetters", "_idle_up", true, false, 34, 56},
        {"black", "cvcurry_black", "", false, false, 30, 48},
        {"hint", "cvcurry_hint", "", false, false, 30, 48},
        {"outline", "cvcurry_outline", "", false, false, 30, 48},
        {"small", "cvcurry_small", "", false, false, 24, 36},
        {"large black", "cvcurry_black_large", "", false, false, 56, 96},
    };
    constexpr int kLift = 18, kWidth = 460;
    int height = 0;
    for (const Row& r : rows)
        height += r.height;
    testsupport::GlContext surface(kWidth, height);
    ASSERT_TRUE(surface.ok()) << surface.error();
    std::vector<Placed> glyphs;
    std::vector<int> lines;
    int y = 0;
    for (const Row& r : rows) {
        // The line the title would give every letter: for a corner the top
        // of the canvas, for a pivot the middle of the unlifted canvas.
        const int line = r.corner ? y + 2 : y + r.height / 2;
        lines.push_back(line);
        for (size_t i = 0; i < letters.size(); ++i) {
            const bool descender = std::string("gjpqy").find(letters[i]) != std::string::npos;
            // Both corner-placed sets are 48 px wide: their letters centred
            // where the others' pivots are.
            const int centre = 4 + r.step / 2 + int(i) * r.step;
            const int x = r.corner ? centre - 24 : centre;
            glyphs.push_back({std::string(r.folder) + "/lower_" + letters[i] + r.suffix, x,
                              line - (descender && r.lifted ? kLift : 0), 0, r.corner});
        }
        y += r.height;
    }
    surface.setPixelProjection();
    surface.clear(200, 210, 230);
    draw(glyphs);
    const testsupport::Image picture = surface.readPixels();

    y = 0;
    for (size_t row = 0; row < std::size(rows); ++row) {
        const Row& r = rows[row];
        SCOPED_TRACE(r.label);
        // The first line of the letter's column band, in its row, that is
        // not the background.
        auto top = [&](size_t i) {
            const int left = 4 + int(i) * r.step;
            for (int yy = y; yy < y + r.height; ++yy)
                for (int x = left + 2; x < left + r.step - 2; ++x) {
                    const std::uint8_t* p = picture.at(x, yy);
                    if (std::abs(p[0] - 200) + std::abs(p[1] - 210) + std::abs(p[2] - 230) > 60) return yy;
                }
            return -1;
        };
        const int aTop = top(0);
        ASSERT_GT(aTop, y);
        for (size_t i = 1; i < letters.size(); ++i) {
            if (letters[i] == 'j') continue; // its dot stands above the x-height
            SCOPED_TRACE(std::string(1, letters[i]));
            EXPECT_NEAR(top(i), aTop, 1);
        }
        y += r.height;
    }
    EXPECT_TRUE(testsupport::matchesGolden(picture, testsupport::sourcePath("data/golden/descender_row.png"), 12, 400));
}

// The companion's hammer resting and its strike frame by frame: each frame
// whole, the strike's head down on the left, nothing of one frame in the
// next.
TEST_F(GlyphSheet, TheHammerStrikeMatchesGolden)
{
    testsupport::GlContext surface(4 * 72, 72);
    ASSERT_TRUE(surface.ok()) << surface.error();
    surface.setPixelProjection();
    surface.clear(200, 210, 230);
    std::vector<Placed> frames{{"characters/klomper/hammer_idle", 36, 64}};
    for (int f = 0; f < 3; ++f)
        frames.push_back({"characters/klomper/hammer_hit", 36 + 72 * (f + 1), 64, f});
    draw(frames);
    EXPECT_TRUE(testsupport::matchesGolden(surface.readPixels(),
                                           testsupport::sourcePath("data/golden/hammer_strike.png"), 12, 100));
}

// Tracing letters of both locales as the machine shows them: the grey
// letter and, over the next, the painted letter at its last frame; the
// round ends of the tails and tops whole.
TEST_F(GlyphSheet, TracingLettersMatchGolden)
{
    const char* names[] = {"g/upper_g", "b/lower_b", "h/lower_h",       "m/lower_m",       "p/lower_p",
                           "q/lower_q", "y/lower_y", "en-gb/g/upper_g", "en-gb/t/lower_t", "en-gb/j/lower_j"};
    testsupport::GlContext surface(5 * 90, 2 * 2 * 150);
    ASSERT_TRUE(surface.ok()) << surface.error();
    surface.setPixelProjection();
    surface.clear(255, 255, 255);
    std::vector<Placed> letters;
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string base = std::string("minigames/Strokeby/letters/") + names[i];
        auto painted = sprite(base);
        ASSERT_NE(painted.get(), nullptr) << base;
        const int x = int(i % 5) * 90 - 16, y = int(i / 5) * 300;
        letters.push_back({base + "_disabled", x, y, 0, true});
        letters.push_back({base, x, y + 150, int(painted->getFrameCount()) - 1, true});
    }
    draw(letters);
    EXPECT_TRUE(testsupport::matchesGolden(surface.readPixels(),
                                           testsupport::sourcePath("data/golden/tracing_letters.png"), 12, 300));
}

} // namespace glyph_sheet_test
