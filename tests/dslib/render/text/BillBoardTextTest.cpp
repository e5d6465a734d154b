// Billboard text on real GL: glyph quads from the font's sheet, queued in
// the command buffer and drawn when it ends.

#include "GlTextFixture.h"
#include "TextTestUtil.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/BillBoardFontOverlay.h"
#include "dslib/render/OamFontOverlay.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/SpriteVramManager.h"
#include "dslib/render/StreamingFontOverlay.h"

#include <memory>
#include <string>

namespace bill_board_text_test {

using dslib::BillBoardFontOverlay;
using dslib::FontOverlay;

namespace {

// Builds an overlay from the test font with a 320 by 240 box, which centred and right-aligned text
// is placed in. A null from construct() is passed on unchanged, for the caller to check.
std::unique_ptr<FontOverlay> billboard()
{
    std::unique_ptr<FontOverlay> o(FontOverlay::construct(testsupport::binaryResource(testsupport::makeTestFont())));
    if (o) {
        o->boxWidth = 320;
        o->boxHeight = 240;
    }
    return o;
}

class BillBoardText : public texttest::GlServicesTest {};

} // namespace

TEST_F(BillBoardText, ALineLandsWhereItsAlignmentPutsItInItsColour)
{
    auto o = billboard();
    ASSERT_TRUE(dynamic_cast<BillBoardFontOverlay*>(o.get()));
    // Colours have five bits per channel, with red in bits 0 to 4 and blue in bits 10 to 14.
    o->colour = 0x001F; // red
    // The alignment is added with an OR, so the other flags the overlay was built with stay set.
    o->flags = static_cast<std::uint8_t>(o->flags | FontOverlay::ALIGN_CENTRE << FontOverlay::FLAG_HALIGN_SHIFT);
    o->setText("AB");
    o->renderFast(0, 100, 0);
    auto right = billboard();
    right->colour = 0x7C00; // blue
    right->flags = static_cast<std::uint8_t>(right->flags | FontOverlay::ALIGN_END << FontOverlay::FLAG_HALIGN_SHIFT);
    right->setText("A");
    right->renderFast(0, 200, 0);
    // The quads are only queued until this call, so the surface has to be read after it.
    buffer().endCommandBuffer();

    const testsupport::Image image = context->readPixels();
    // "AB" is 12 wide: centred in 320 it starts at 154; glyphs are 5 x 7 at y offset 2.
    EXPECT_EQ(image.pixel(154, 102), 0xFF0000FFu);
    // Each glyph is 5 wide with an advance of 6: "A" covers columns 154 to 158, 159 is empty and
    // "B" starts at 160. The rows run from 102 to 108, and the checks below look one pixel outside
    // on the left, above and below.
    EXPECT_EQ(image.pixel(158, 108), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(159, 105), 0x000000FFu); // the gap between the glyphs
    EXPECT_EQ(image.pixel(160, 105), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(153, 105), 0x000000FFu);
    EXPECT_EQ(image.pixel(156, 101), 0x000000FFu);
    EXPECT_EQ(image.pixel(156, 109), 0x000000FFu);
    // "A" right-aligned: 320 - 1 - 6 = 313.
    EXPECT_EQ(image.pixel(313, 205), 0x0000FFFFu);
    EXPECT_EQ(image.pixel(312, 205), 0x000000FFu);
    EXPECT_TRUE(
        testsupport::matchesGolden(image, testsupport::sourcePath("dslib/render/text/golden/text_line.png"), 8));
}

TEST_F(BillBoardText, QueuedGeometryIsACopySoTwoDrawsAndADeleteAreSafe)
{
    auto o = billboard();
    o->setText("A");
    o->renderFast(10, 10, 0);
    // The same overlay is filled again before anything is drawn. If the queue only pointed at its
    // arrays, the first draw would show a "B" at x 16 to 20, where the pixel (18, 15) is expected
    // to be empty.
    o->setText("AB");
    o->renderFast(10, 50, 0);
    o.reset(); // deleted before the frame is drawn
    buffer().endCommandBuffer();
    EXPECT_EQ(context->pixel(12, 15), 0xFFFFFFFFu);
    EXPECT_EQ(context->pixel(18, 15), 0x000000FFu);
    EXPECT_EQ(context->pixel(12, 55), 0xFFFFFFFFu);
    EXPECT_EQ(context->pixel(18, 55), 0xFFFFFFFFu);
}

TEST_F(BillBoardText, CommandsCountShownGlyphsColoursAndAlpha)
{
    auto o = billboard();
    // Opacity 133 gives vertex alpha 7, 4096 gives 255; code 2 with 32, 1, 1 is pure red.
    o->opacity = 133;
    // The literal is split because a hex escape takes every hex digit that follows: "\x01C" would
    // be the single character 0x1C. The colour values start at 1, so 32 is a full channel and 1 an
    // empty one, and no zero ends the text early.
    o->setText(L"A B\x02\x20\x01\x01"
               L"C");
    o->renderFast(0, 0, 0);
    ASSERT_EQ(buffer().getCommandCount(), 1u);
    const dslib::CommandEntry* e = buffer().getCommandEntry(0);
    // Only A, B and C make quads, with six indices each; the space and the colour code add none.
    EXPECT_EQ(e->indexCount, 3 * 6);
    EXPECT_EQ(e->flags, 7);
    EXPECT_NE(e->texture, 0u);
    EXPECT_EQ(e->indices, nullptr);
    EXPECT_EQ(e->vertices[0].a, 7);
    EXPECT_EQ(e->vertices[0].r, 255);
    EXPECT_EQ(e->vertices[0].g, 255);
    // Each glyph has four vertices, so vertex 8 is the first of the third quad, the "C" after the
    // colour code.
    EXPECT_EQ(e->vertices[8].r, 255);
    EXPECT_EQ(e->vertices[8].g, 0);
    EXPECT_EQ(e->vertices[8].b, 0);
    // Left-bottom, right-bottom, left-top, right-top with the sheet's coordinates.
    EXPECT_FLOAT_EQ(e->vertices[0].x, 0.0f);
    // The glyph's top is at y offset 2 and it is 7 high, so its bottom is at 9. In the sheet v
    // grows downwards, from 0 at the top to 7 / 64 at the bottom.
    EXPECT_FLOAT_EQ(e->vertices[0].y, 9.0f);
    EXPECT_FLOAT_EQ(e->vertices[1].x, 5.0f);
    EXPECT_FLOAT_EQ(e->vertices[2].y, 2.0f);
    EXPECT_FLOAT_EQ(e->vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(e->vertices[1].u, 5.0f / 64.0f);
    EXPECT_FLOAT_EQ(e->vertices[0].v, 7.0f / 64.0f);
    EXPECT_FLOAT_EQ(e->vertices[2].v, 0.0f);

    o->opacity = 4096;
    o->revealStep = 1; // counter 0: nothing shown yet, a command with no indices
    o->renderFast(0, 0, 0);
    ASSERT_EQ(buffer().getCommandCount(), 2u);
    EXPECT_EQ(buffer().getCommandEntry(1)->indexCount, 0);
    // The counter is used first and advanced afterwards: this draw showed 0 glyphs and left 1 for
    // the next.
    EXPECT_EQ(o->revealCounter, 1);

    // Hidden or empty text queues nothing and keeps its reveal state.
    o->opacity = 132;
    // 133 was still drawn above, so 132 pins the upper end of the opacities that count as hidden.
    o->renderFast(0, 0, 0);
    o->opacity = 4096;
    o->setText("");
    o->renderFast(0, 0, 0);
    EXPECT_EQ(buffer().getCommandCount(), 2u);
    EXPECT_EQ(o->revealCounter, 1);
}

TEST_F(BillBoardText, ScaleAndTheCameraOffsetMoveTheQuads)
{
    auto o = billboard();
    // Scales and translations are fixed point with 4096 as one. Doubling makes a glyph 10 wide and
    // its advance 12.
    o->scale.x = o->scale.y = 2 * 4096;
    o->kerning = 1;
    o->setText("AB");
    buffer().setGlobalModelviewTranslate(-5 * 4096, 3 * 4096, 0);
    o->renderFast(10, 20, 0);
    const dslib::CommandEntry* e = buffer().getCommandEntry(0);
    ASSERT_EQ(e->indexCount, 12);
    EXPECT_FLOAT_EQ(e->vertices[0].x, 5.0f);          // 10 - 5
    EXPECT_FLOAT_EQ(e->vertices[1].x, 15.0f);         // 10 wide
    EXPECT_FLOAT_EQ(e->vertices[2].y, 20.0f + 3 + 4); // y offset 2, scaled
    // Kerning is taken off after scaling: 5 + 12 - 1 = 16, where a doubled kerning would give 15.
    EXPECT_FLOAT_EQ(e->vertices[4].x, 5.0f + 12 - 1); // advance 12 minus kerning
}

TEST_F(BillBoardText, LongTextsTakeOneCommandPer64GlyphsAndArraysOnlyGrow)
{
    auto o = billboard();
    auto* b = static_cast<BillBoardFontOverlay*>(o.get());
    o->setText(std::string(10, 'A').c_str());
    o->renderFast(0, 0, 0);
    // Capacity is 96 per glyph and grows to just what a text needs: 960 for 10 glyphs, 1056 for
    // 11. The single "A" further down must not shrink it.
    EXPECT_EQ(b->vertexCapacity(), 10u * 96);
    o->setText(std::string(11, 'A').c_str());
    o->renderFast(0, 0, 0);
    EXPECT_EQ(b->vertexCapacity(), 11u * 96);
    o->setText("A");
    o->renderFast(0, 0, 0);
    EXPECT_EQ(b->vertexCapacity(), 11u * 96);

    // Starts an empty queue, so the count below covers only the long text and not the three draws
    // before it.
    buffer().beginCommandBuffer();
    // 150 glyphs split into commands of 64, 64 and 22.
    o->setText(std::string(150, 'A').c_str());
    o->flags |= FontOverlay::FLAG_WRAP;
    o->renderFast(0, 0, 0);
    ASSERT_EQ(buffer().getCommandCount(), 3u);
    EXPECT_EQ(buffer().getCommandEntry(0)->indexCount, 64 * 6);
    EXPECT_EQ(buffer().getCommandEntry(2)->indexCount, 22 * 6);
    buffer().endCommandBuffer();
    EXPECT_EQ(context->pixel(2, 5), 0xFFFFFFFFu);
    EXPECT_EQ(context->pixel(2, 25), 0xFFFFFFFFu);
}

TEST_F(BillBoardText, ConstructPicksTheKindAndRefusesBadFonts)
{
    // The font's kind byte alone decides which overlay class construct() returns; the same byte is
    // at offset 14 in the changes below.
    std::unique_ptr<FontOverlay> streaming(
        FontOverlay::construct(testsupport::binaryResource(testsupport::makeTestFont(0x5F))));
    EXPECT_TRUE(dynamic_cast<dslib::StreamingFontOverlay*>(streaming.get()));
    std::vector<std::uint8_t> bytes = testsupport::makeTestFont();
    bytes[14] = 10; // console sprites: entries without a sprite table to take them here
    std::unique_ptr<FontOverlay> sprites(FontOverlay::construct(testsupport::binaryResource(bytes)));
    auto* oam = dynamic_cast<dslib::OamFontOverlay*>(sprites.get());
    ASSERT_TRUE(oam);
    EXPECT_TRUE(oam->isMainEngine());
    EXPECT_EQ(oam->getTargetTable(), nullptr);
    sprites->setText("AB C");
    sprites->renderFast(300, 5, 0);
    // The template keeps the place of the last glyph drawn. "A" and "B" advance 6 each and the
    // space 4, so "C" is at 300 + 12 + 4 = 316, cut to the 9 bits of a sprite's x.
    EXPECT_EQ(oam->spriteTemplate().x(), (300u + 2 * 6 + 4) & 0x1FF);
    EXPECT_FALSE(oam->spriteTemplate().colours256());
    bytes[14] = 42; // no such kind
    EXPECT_EQ(FontOverlay::construct(testsupport::binaryResource(bytes)), nullptr);
    bytes = testsupport::makeTestFont();
    bytes.resize(bytes.size() - 1); // the sheet is cut short
    EXPECT_EQ(FontOverlay::construct(testsupport::binaryResource(bytes)), nullptr);
    EXPECT_EQ(FontOverlay::construct(FontOverlay::FontRef()), nullptr);
    EXPECT_EQ(FontOverlay::construct("fonts/none.fnt"), nullptr); // nothing supplies the name
    dslib::BillBoardFontOverlay nameless("fonts/none.fnt");       // an overlay without a font draws nothing
    nameless.setText("AB");
    // With no font neither letter has a glyph, so each is replaced by a question mark and the
    // length stays the same.
    EXPECT_EQ(nameless.text, L"??");
    nameless.renderFast(0, 0, 0);
    EXPECT_EQ(buffer().getCommandCount(), 0u);
}

namespace {

// The test font as a console-sprite font: every glyph's tiles are 64 bytes
// of the file, at a different place per glyph record.
std::vector<std::uint8_t> spriteFont(std::uint8_t kind)
{
    std::vector<std::uint8_t> bytes = testsupport::makeTestFont();
    bytes[14] = kind;
    // The fields are little-endian: the code count at 12 and the sheet offset at 4. The glyph
    // records start after the 20-byte header and 4 bytes for each code.
    const unsigned codes = bytes[12] | bytes[13] << 8;
    const std::size_t records = 20 + 4 * std::size_t(codes);
    const std::uint32_t tiles = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t(bytes[7]) << 24;
    // Records are 16 bytes long and must end before the sheet. The limit of 64 glyphs keeps the
    // tiles within 64 * 64 = 4096 bytes from the sheet offset.
    for (std::size_t r = records, i = 0; r + 16 <= tiles && i < 64; r += 16, ++i) {
        // Bytes 10 and 11 hold the tile size and bytes 12 to 15 the tile offset, counted from the
        // start of the file. Record 2, for example, gets the sheet offset plus 128.
        bytes[r + 10] = 64;
        bytes[r + 11] = 0;
        const std::uint32_t at = tiles + std::uint32_t(i) * 64;
        for (int k = 0; k < 4; ++k)
            bytes[r + 12 + k] = std::uint8_t(at >> (8 * k));
    }
    return bytes;
}

} // namespace

TEST(OamText, EachGlyphPlacesItsTilesAndOneEntryOnTheChosenEngine)
{
    dslib::OamManager oamManager;
    dslib::SpriteVramManager spriteMemory;
    dslib::OamPaletteManager palettes;
    oamManager.initMain();
    oamManager.initSub();
    // Only the main bank is given memory, so tile numbers are compared for the main engine alone.
    spriteMemory.getMain().init(32, 0x06400000, 0x20000);
    theDSLib->oamManager = &oamManager;
    theDSLib->spriteVramManager = &spriteMemory;
    theDSLib->oamPaletteManager = &palettes;

    struct Case {
        std::uint8_t kind;
        bool mainEngine;
    } cases[] = {{10, true}, {11, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.mainEngine ? " main" : " sub"));
        // Both tables start each case empty, so the counts below belong to this case only.
        oamManager.clear();
        dslib::OamFontOverlay text(testsupport::binaryResource(spriteFont(c.kind)), true);
        text.setMainEngine(c.mainEngine);
        dslib::OamTable& table = c.mainEngine ? oamManager.getMain() : oamManager.getSub();
        ASSERT_EQ(text.getTargetTable(), &table);
        text.boxWidth = 256;
        text.boxHeight = 192;
        text.setText("AB C");
        text.renderFast(300, 5, 0);
        // Three glyphs (the space places nothing), at the pen's x within 9
        // bits and the glyph's top within 8 bits.
        ASSERT_EQ(table.getUsed(), 3u);
        // "A" and "B" advance 6 each and the space 4: 300, 306, then 306 + 6 + 4 = 316.
        const unsigned xs[] = {300, 306, 316};
        for (unsigned i = 0; i < 3; ++i) {
            const dslib::OamTable::Entry& e = table.getEntry(i);
            EXPECT_EQ(e.attr1 & 0x1FFu, xs[i] & 0x1FF) << i;
            EXPECT_EQ(e.attr0 & 0xFFu, 5u + 2) << i;
            // Bit 13 of attr0 selects 256 colours, which is set for kind 11 and clear for kind 10.
            EXPECT_EQ((e.attr0 >> 13) & 1u, c.kind == 11 ? 1u : 0u) << i;
            EXPECT_EQ(e.attr2 >> 12, 0u) << "the palette slot the bank gives";
        }
        // The main bank hands out 32-byte characters: 64 bytes of tiles per glyph.
        if (c.mainEngine) {
            EXPECT_EQ(table.getEntry(1).attr2 & 0x3FFu, (table.getEntry(0).attr2 & 0x3FFu) + 2);
            EXPECT_EQ(table.getEntry(2).attr2 & 0x3FFu, (table.getEntry(0).attr2 & 0x3FFu) + 4);
        }
        // The engine that was not chosen must get no entries.
        EXPECT_EQ((c.mainEngine ? oamManager.getSub() : oamManager.getMain()).getUsed(), 0u);
    }
    // The managers are locals of this test, so the table must not keep their addresses after it.
    theDSLib->oamManager = nullptr;
    theDSLib->spriteVramManager = nullptr;
    theDSLib->oamPaletteManager = nullptr;
}

} // namespace bill_board_text_test
