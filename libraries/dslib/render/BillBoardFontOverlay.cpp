/*
 * Draws a text overlay as textured quads through the GLES command buffer. renderFast lets the
 * inherited walk visit the glyphs, builds four vertices for each in a buffer owned by the overlay,
 * and queues copies of them in batches. The sheet texture is found by a key that all overlays
 * using the same sheet share through one map. The destructor removes the texture and its key once
 * no other overlay needs the font.
 */
#include "dslib/render/BillBoardFontOverlay.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/FontByName.h"
#include "dslib/render/Opacity.h"
#include "dslib/render/TextureVramManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace dslib {

namespace {

// The device keyed a glyph sheet's texture by the sheet's address. Here keys
// come from a counter, one per sheet in memory, in a range of their own.
constexpr std::uint32_t SHEET_KEY_BASE = 0x02000000;
constexpr std::uint32_t SHEET_KEY_STEP = 0x20;
// A function-local static is built on first use, so the map is ready even if another static object
// asks for it during start-up.
std::map<const void*, std::uint32_t>& sheetKeys()
{
    static std::map<const void*, std::uint32_t> keys;
    return keys;
}
std::uint32_t s_nextSheetKey = SHEET_KEY_BASE;

std::uint32_t keyForSheet(const void* sheet)
{
    auto& keys = sheetKeys();
    const auto found = keys.find(sheet);
    if (found != keys.end()) return found->second;
    // The counter moves before it is used, so the first key is 0x02000020 and the base itself is
    // not handed out. Reaching 0x04000000 starts the range again.
    s_nextSheetKey += SHEET_KEY_STEP;
    if (s_nextSheetKey < SHEET_KEY_BASE || s_nextSheetKey >= 0x04000000)
        s_nextSheetKey = SHEET_KEY_BASE + SHEET_KEY_STEP;
    keys[sheet] = s_nextSheetKey;
    return s_nextSheetKey;
}

} // namespace

BillBoardFontOverlay::BillBoardFontOverlay(const char* name) : BillBoardFontOverlay(fontByName(name))
{}

BillBoardFontOverlay::BillBoardFontOverlay(FontRef font) : FontOverlay(font)
{}

BillBoardFontOverlay::~BillBoardFontOverlay()
{
    // The last overlay on this font takes its sheet texture away.
    const ResourceLoader* loader = m_fontRef.getLoader();
    // This body runs before the base class is destroyed, so the font and its loader can still be
    // read. A count of 1 is this overlay's own hold on the font.
    if (m_font.valid() && loader && loader->getLoadCount() <= 1) {
        const auto& keys = sheetKeys();
        // Looks the key up directly, since keyForSheet would create one for a sheet that was never
        // drawn.
        const auto found = keys.find(m_font.sheet());
        if (found != keys.end()) {
            if (theDSLib && theDSLib->textureVramManager) theDSLib->textureVramManager->removeGLES(found->second, true);
            // The key must go with the sheet: a later sheet at the same address would otherwise be
            // given the old key.
            sheetKeys().erase(found);
        }
    }
}

std::uint32_t BillBoardFontOverlay::sheetKey() const
{
    return m_font.valid() ? keyForSheet(m_font.sheet()) : 0;
}

void BillBoardFontOverlay::renderSimple(int x, int y, int z)
{
    renderFast(x, y, z);
}

// The third argument is unused, and vertices are written with z = 0. Nothing is queued when the
// overlay is too faint, has no valid font or has no text.
void BillBoardFontOverlay::renderFast(int x, int y, int)
{
    if (opacity <= MAX_UNDRAWN_OPACITY || !m_font.valid() || !theDSLib || !theDSLib->commandBuffer) return;
    CommandBufferGLES& buffer = *theDSLib->commandBuffer;
    const std::int32_t* translate = buffer.getGlobalModelviewTranslate();
    // Pixels are scaled to the fixed-point units of the translation before adding, in 64 bits so
    // that large coordinates do not overflow.
    const std::int64_t tx = static_cast<std::int64_t>(x) * fx::ONE + translate[0];
    const std::int64_t ty = static_cast<std::int64_t>(y) * fx::ONE + translate[1];
    if (text.empty()) return;

    const unsigned length = static_cast<unsigned>(text.size());
    // The capacity counts 96 for each character, while the array holds four vertices for each: ten
    // characters give 960 and 40 vertices. The buffer only grows, so shorter text reuses it.
    if (m_vertexCapacity < length * 96u) {
        m_vertexCapacity = length * 96u;
        m_vertices.reset(new CommandVertex[length * 4u]());
    }

    // The callback below captures nothing, so all it needs travels through this struct as a void
    // pointer.
    struct Context {
        BillBoardFontOverlay* self;
        CommandVertex* vertices;
        unsigned glyphs;
        unsigned capacity;
        std::int64_t tx, ty;
        float sheetW, sheetH;
    } context{this, m_vertices.get(), 0, length, tx, ty, float(m_font.sheetWidth()), float(m_font.sheetHeight())};

    walk(
        0, 0, true,
        [](void* p, const WalkGlyph& g) {
            auto* c = static_cast<Context*>(p);
            // The buffer has room for one glyph per character of text; any further glyph is
            // skipped.
            if (c->glyphs >= c->capacity) return;
            CommandVertex* v = c->vertices + c->glyphs * 4;
            // Sums in fixed point and divides once, keeping fractions of the translation: glyph
            // edge 3, x = 10 and a translation of one half give 13.5.
            const float left = float(static_cast<std::int64_t>(g.left) * fx::ONE + c->tx) / float(fx::ONE);
            const float right = float(static_cast<std::int64_t>(g.right) * fx::ONE + c->tx) / float(fx::ONE);
            const float top = float(static_cast<std::int64_t>(g.top) * fx::ONE + c->ty) / float(fx::ONE);
            const float bottom = float(static_cast<std::int64_t>(g.bottom) * fx::ONE + c->ty) / float(fx::ONE);
            const float uLeft = float(g.glyph->sheetX) / c->sheetW;
            const float uRight = float(g.glyph->sheetX + g.glyph->width) / c->sheetW;
            const float vTop = float(g.glyph->sheetY) / c->sheetH;
            const float vBottom = float(g.glyph->sheetY + g.glyph->height) / c->sheetH;
            // Alpha 4096 becomes 255 and 16 becomes 0. Values below 16 would wrap round to 255, so
            // glyphs have to arrive with at least 16.
            const std::uint8_t a = static_cast<std::uint8_t>((g.alpha >> 4) - 1);
            // Corners run bottom left, bottom right, top left, top right. The four arrays must
            // keep the same order, or the glyph image would be twisted on its quad.
            const float xs[4] = {left, right, left, right};
            const float ys[4] = {bottom, bottom, top, top};
            const float us[4] = {uLeft, uRight, uLeft, uRight};
            const float vs[4] = {vBottom, vBottom, vTop, vTop};
            for (int k = 0; k < 4; ++k)
                v[k] = CommandVertex{xs[k], ys[k], 0.0f, us[k], vs[k], g.r, g.g, g.b, a};
            ++c->glyphs;
        },
        &context);

    std::uint32_t texture = 0;
    if (theDSLib->textureVramManager)
        texture = theDSLib->textureVramManager->addGLES(sheetKey(), m_font.sheet(), m_font.header().sheetSize, nullptr,
                                                        GL_UNSIGNED_SHORT_4_4_4_4, m_font.sheetWidth(),
                                                        m_font.sheetHeight(), 0);

    // The queued geometry is a copy in the command buffer's own pool, so the
    // overlay may draw again or be deleted before the frame is drawn.
    unsigned done = 0;
    // Splits the glyphs into commands of at most GLYPHS_PER_COMMAND. The index count is 16 bits
    // wide at six per glyph, so that constant must not exceed 10922. If the walk gave no glyphs,
    // the loop still queues one command with an index count of 0.
    do {
        const unsigned glyphs = std::min(context.glyphs - done, GLYPHS_PER_COMMAND);
        CommandEntry* entry = buffer.allocCommandEntry();
        entry->flags = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_VERTEX_COLOURS |
                       CommandBufferGLES::FLAG_BLEND_ALPHA;
        entry->texture = texture;
        entry->indices = nullptr;
        entry->indexCount = static_cast<std::uint16_t>(glyphs * 6);
        if (glyphs) {
            entry->vertices = buffer.allocVertices(glyphs * 4);
            std::memcpy(static_cast<void*>(entry->vertices), m_vertices.get() + done * 4,
                        sizeof(CommandVertex) * glyphs * 4);
        }
        done += glyphs;
    } while (done < context.glyphs);
}

} // namespace dslib
