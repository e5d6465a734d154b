#include "dslib/render/CommandBufferGLES.h"

#include "dslib/core/FixedPoint.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dslib {

namespace {

const std::int32_t kUnitQuad[4][3] = {
    {0, 0, fx::ONE},
    {fx::ONE, 0, fx::ONE},
    {0, fx::ONE, fx::ONE},
    {fx::ONE, fx::ONE, fx::ONE},
};

const std::uint16_t kQuadPattern[6] = {0, 1, 2, 1, 3, 2};

// The largest vertex index that the first `count` static quad indices use.
unsigned highestStaticIndex(unsigned count)
{
    const unsigned quad = (count - 1) / 6;
    unsigned high = 0;
    for (unsigned i = 0; i <= (count - 1) % 6; ++i)
        high = std::max<unsigned>(high, kQuadPattern[i]);
    return quad * 4 + high;
}

GLenum primitiveOf(std::uint16_t flags)
{
    switch (flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK) {
    case CommandBufferGLES::FLAG_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case CommandBufferGLES::FLAG_LINES: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

// The number of vertices that `count` indices of the entry reach.
unsigned verticesUsed(const CommandEntry& entry, const std::uint16_t* indices)
{
    if (entry.indexCount == 0) return 0;
    if (indices == nullptr)
        return highestStaticIndex(std::min<unsigned>(entry.indexCount, CommandBufferGLES::QUAD_INDEX_COUNT)) + 1;
    unsigned high = 0;
    for (unsigned i = 0; i < entry.indexCount; ++i)
        high = std::max<unsigned>(high, indices[i]);
    return high + 1;
}

bool allOpaqueWhite(const CommandVertex* v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if ((v[i].r & v[i].g & v[i].b & v[i].a) != 255) return false;
    return true;
}

bool whole(float f)
{
    return f == static_cast<float>(static_cast<int>(f));
}

// A quad (corners 0 and 1 along one row, 0 and 2 along one column, 3
// opposite 0; the rows top down or bottom up) that lays its texels one to
// one onto whole pixels, unflipped: every pixel centre then falls on a texel
// centre, where linear filtering weighs one texel alone and so gives what
// nearest filtering gives, at a fraction of the cost.
bool texelPerPixel(const CommandVertex* q, float width, float height)
{
    const float w = q[1].x - q[0].x, h = q[2].y - q[0].y;
    const auto inRange = [](float f) { return std::abs(f) < 32768.0f; };
    return q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x && w != 0 && h != 0 &&
           q[0].u == q[2].u && q[1].u == q[3].u && q[0].v == q[1].v && q[2].v == q[3].v &&
           (q[1].u - q[0].u) * width == w && (q[2].v - q[0].v) * height == h && inRange(q[0].x) && inRange(q[1].x) &&
           inRange(q[0].y) && inRange(q[2].y) && inRange(q[0].u * width) && inRange(q[1].u * width) &&
           inRange(q[0].v * height) && inRange(q[2].v * height) && whole(q[0].x) && whole(q[1].x) && whole(q[0].y) &&
           whole(q[2].y) && whole(q[0].u * width) && whole(q[1].u * width) && whole(q[0].v * height) &&
           whole(q[2].v * height);
}

} // namespace

bool isPixelProjection()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    if (viewport[2] <= 0 || viewport[3] <= 0) return false;
    // glOrthof(0, width, height, 0, near, far): x and y scale to the
    // viewport, nothing turns, and the origin is the top left corner.
    return m[0] == 2.0f / float(viewport[2]) && m[5] == -2.0f / float(viewport[3]) && m[1] == 0 && m[2] == 0 &&
           m[3] == 0 && m[4] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[11] == 0 && m[12] == -1.0f &&
           m[13] == 1.0f && m[15] == 1.0f;
}

CommandBufferGLES::CommandBufferGLES()
    : m_modelviewTranslate{0, 0, 0}, m_textureTranslate{0, 0, 0}, m_commandCount(0), m_vertexTotal(0), m_vertexBlock(0),
      m_vertexCount(0), m_matrixIndex(0)
{
    m_commandBlocks.emplace_back(new CommandEntry[COMMAND_POOL_SIZE]());
    m_nearest.reserve(COMMAND_POOL_SIZE);
    m_vertexBlocks.push_back(
        {std::unique_ptr<CommandVertex[]>(new CommandVertex[VERTEX_POOL_SIZE]()), VERTEX_POOL_SIZE});
    for (unsigned q = 0; q < QUAD_INDEX_COUNT / 6; ++q)
        for (unsigned i = 0; i < 6; ++i)
            m_quadIndices[q * 6 + i] = static_cast<std::uint16_t>(q * 4 + kQuadPattern[i]);
    std::memset(m_batchIndices, 0, sizeof m_batchIndices);
    std::memcpy(m_batchIndices, kQuadPattern, sizeof kQuadPattern);
    std::memset(m_matrices, 0, sizeof m_matrices);
}

CommandBufferGLES::~CommandBufferGLES() = default;

void CommandBufferGLES::beginCommandBuffer()
{
    m_commandCount = 0;
    m_vertexTotal = 0;
    m_vertexBlock = 0;
    m_vertexCount = 0;
    m_matrixIndex = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
}

CommandEntry* CommandBufferGLES::getCommandEntry(std::uint32_t index)
{
    if (index >= m_commandBlocks.size() * COMMAND_POOL_SIZE) return nullptr;
    return &m_commandBlocks[index / COMMAND_POOL_SIZE][index % COMMAND_POOL_SIZE];
}

CommandEntry* CommandBufferGLES::allocCommandEntry()
{
    if (m_commandCount >= m_commandBlocks.size() * COMMAND_POOL_SIZE)
        m_commandBlocks.emplace_back(new CommandEntry[COMMAND_POOL_SIZE]());
    m_nearest.reserve(COMMAND_POOL_SIZE);
    CommandEntry* entry = getCommandEntry(m_commandCount++);
    std::memset(entry, 0, sizeof *entry);
    return entry;
}

CommandVertex* CommandBufferGLES::allocVertices(unsigned n)
{
    if (m_vertexCount + n > m_vertexBlocks[m_vertexBlock].size) {
        // Move on to the next block that can hold the whole run; earlier
        // runs of this frame stay where they are.
        unsigned next = m_vertexBlock + 1;
        while (next < m_vertexBlocks.size() && m_vertexBlocks[next].size < n)
            ++next;
        if (next >= m_vertexBlocks.size()) {
            const unsigned size = std::max(n, VERTEX_POOL_SIZE);
            m_vertexBlocks.push_back({std::unique_ptr<CommandVertex[]>(new CommandVertex[size]()), size});
            next = static_cast<unsigned>(m_vertexBlocks.size() - 1);
        }
        m_vertexBlock = next;
        m_vertexCount = 0;
    }
    CommandVertex* run = &m_vertexBlocks[m_vertexBlock].vertices[m_vertexCount];
    m_vertexCount += n;
    m_vertexTotal += n;
    return run;
}

std::int32_t* CommandBufferGLES::allocMatrix(const void*)
{
    std::int32_t* m = m_matrices[m_matrixIndex];
    m_matrixIndex = static_cast<std::uint16_t>((m_matrixIndex + 1) % MATRIX_POOL_SIZE);
    return m;
}

const std::int32_t (*CommandBufferGLES::getStaticQuadVertsFx32())[3]
{
    return kUnitQuad;
}

void CommandBufferGLES::setGlobalModelviewTranslate(std::int32_t x, std::int32_t y, std::int32_t z)
{
    m_modelviewTranslate[0] = x;
    m_modelviewTranslate[1] = y;
    m_modelviewTranslate[2] = z;
}

void CommandBufferGLES::setGlobalTextureTranslate(std::int32_t x, std::int32_t y, std::int32_t z)
{
    m_textureTranslate[0] = x;
    m_textureTranslate[1] = y;
    m_textureTranslate[2] = z;
}

const CommandBufferGLES::VertexBlock* CommandBufferGLES::blockOf(const CommandVertex* v) const
{
    for (const VertexBlock& block : m_vertexBlocks) {
        const CommandVertex* begin = block.vertices.get();
        if (v >= begin && v < begin + block.size) return &block;
    }
    return nullptr;
}

void CommandBufferGLES::drawEntry(CommandEntry& entry)
{
    const CommandVertex* v = entry.vertices;
    glVertexPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->x);
    bool opaque = false;
    // A command that keeps the blending of the previous one gets what that
    // one asked for.
    unsigned blend = entry.flags & FLAG_BLEND_MASK;
    if (blend == FLAG_BLEND_KEEP)
        blend = m_askedBlend;
    else
        m_askedBlend = blend;

    if (entry.flags & FLAG_TEXTURED) {
        statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->u);
        statecache_glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, entry.texture);
        opaque = chooseTexturing(entry, blend == FLAG_BLEND_ALPHA);
    } else {
        statecache_glDisable(GL_TEXTURE_2D);
        statecache_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    if (entry.flags & FLAG_VERTEX_COLOURS) {
        statecache_glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(CommandVertex), &v->r);
    } else {
        statecache_glDisableClientState(GL_COLOR_ARRAY);
    }

    // Blending an opaque pixel over another gives the opaque pixel: such a
    // draw goes without.
    switch (blend) {
    case FLAG_BLEND_OFF: statecache_glDisable(GL_BLEND); break;
    case FLAG_BLEND_ALPHA:
        opaque ? statecache_glDisable(GL_BLEND) : statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case FLAG_BLEND_PREMULTIPLIED:
        opaque ? statecache_glDisable(GL_BLEND) : statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default: // as the state before the pass left it
        break;
    }

    const std::uint16_t* indices = entry.indices ? entry.indices : m_quadIndices;
    drawUncovered(entry, blend, opaque, indices);
}

// Texturing that gives the same pixels for less work: opaque white vertex
// colours leave the texel as it is, so the texel replaces the colour rather
// than being multiplied by one; a texture laid one texel per pixel is
// sampled with nearest filtering (see texelPerPixel). Both are undone at the
// end of the pass. Answers whether every pixel drawn is opaque (each quad
// one texel per pixel over opaque texels, every vertex alpha 255), which
// blending would leave as it is.
bool CommandBufferGLES::chooseTexturing(CommandEntry& entry, bool blendsByAlpha)
{
    const unsigned used = verticesUsed(entry, entry.indices);
    const bool replace = (entry.flags & FLAG_VERTEX_COLOURS) && allOpaqueWhite(entry.vertices, used);
    if (replace != m_replacing) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, replace ? GL_REPLACE : GL_MODULATE);
        m_replacing = replace;
    }
    std::uint32_t width = 0, height = 0;
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    bool nearest = m_pixelProjection && entry.indices == nullptr && primitive != FLAG_TRIANGLE_STRIP &&
                   primitive != FLAG_LINES && entry.indexCount % 6 == 0 &&
                   TextureVramManager::textureSize(entry.texture, width, height);
    bool opaque = nearest && (entry.flags & FLAG_VERTEX_COLOURS);
    for (unsigned q = 0; nearest && q * 4 < used; ++q) {
        const CommandVertex* v = entry.vertices + q * 4;
        nearest = texelPerPixel(v, float(width), float(height));
        const float u0 = std::min(v[0].u, v[1].u) * float(width), u1 = std::max(v[0].u, v[1].u) * float(width);
        const float t0 = std::min(v[0].v, v[2].v) * float(height), t1 = std::max(v[0].v, v[2].v) * float(height);
        opaque = opaque && nearest && v[0].a == 255 && v[1].a == 255 && v[2].a == 255 && v[3].a == 255 && u0 >= 0 &&
                 t0 >= 0 &&
                 TextureVramManager::isOpaque(entry.texture, std::uint32_t(u0), std::uint32_t(t0), std::uint32_t(u1),
                                              std::uint32_t(t1));
    }
    opaque = opaque && nearest;
    if (nearest && !opaque && blendsByAlpha) trimToShownTexels(entry, used, width, height);
    // A texture of one colour throughout (a wash stretched from a single
    // texel) gives that colour to every filter, however it is laid; opaque,
    // under opaque vertex colours, it covers what is under it.
    if (!nearest && TextureVramManager::isUniform(entry.texture) &&
        TextureVramManager::textureSize(entry.texture, width, height)) {
        nearest = true;
        opaque =
            (entry.flags & FLAG_VERTEX_COLOURS) && TextureVramManager::isOpaque(entry.texture, 0, 0, width, height);
        for (unsigned i = 0; opaque && i < used; ++i)
            opaque = entry.vertices[i].a == 255;
    }
    const auto it = std::find(m_nearest.begin(), m_nearest.end(), entry.texture);
    if (nearest != (it != m_nearest.end())) {
        const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        if (nearest)
            m_nearest.push_back(entry.texture);
        else
            m_nearest.erase(it);
    }
    return opaque;
}

// Blended by source alpha, a texel of alpha 0 leaves the pixel under it as
// it was: each quad of a texture laid one texel per pixel, and inside the
// texture, shrinks to the texels that show (its corners move by whole texels and pixels together,
// so every pixel left is drawn from the same texel), and a quad of none
// shrinks to nothing.
void CommandBufferGLES::trimToShownTexels(CommandEntry& entry, unsigned used, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t box[4];
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0 ||
        !TextureVramManager::shownTexels(entry.texture, box[0], box[1], box[2], box[3]))
        return;
    const float w = float(width), h = float(height);
    for (unsigned q = 0; q * 4 < used; ++q) {
        CommandVertex* v = entry.vertices + q * 4;
        const float s0 = std::min(v[0].u, v[1].u) * w, s1 = std::max(v[0].u, v[1].u) * w;
        const float t0 = std::min(v[0].v, v[2].v) * h, t1 = std::max(v[0].v, v[2].v) * h;
        // Past the texture's edge its edge texels repeat (clamping): such a
        // quad is left whole.
        if (s0 < 0 || t0 < 0 || s1 > w || t1 > h) continue;
        const float k0 = std::max(s0, float(box[0])), k1 = std::min(s1, float(box[2]));
        const float r0 = std::max(t0, float(box[1])), r1 = std::min(t1, float(box[3]));
        if (k0 >= k1 || r0 >= r1) {
            for (int i = 1; i < 4; ++i) {
                v[i].x = v[0].x;
                v[i].y = v[0].y;
            }
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            const float s = std::clamp(v[i].u * w, k0, k1), t = std::clamp(v[i].v * h, r0, r1);
            v[i].x += s - v[i].u * w;
            v[i].y += t - v[i].v * h;
            v[i].u = s / w;
            v[i].v = t / h;
        }
    }
}

// Pixels: leaving out fewer costs more in draw calls (one for each band
// drawn around them) than it saves.
constexpr long kWorthLeavingOut = 16384;

// The pixels that a command's one quad leaves wholly opaque, whatever was
// under them: a textured quad laid one texel per pixel under vertex colours
// of alpha 255, all of it when it does not blend, else the largest
// rectangle of opaque texel blocks inside it. False when there is none
// worth knowing.
bool CommandBufferGLES::opaquePixels(const CommandEntry& entry, unsigned blend, int box[4]) const
{
    constexpr unsigned kTextured = FLAG_TEXTURED | FLAG_VERTEX_COLOURS;
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    std::uint32_t width = 0, height = 0;
    if (!m_pixelProjection || (entry.flags & kTextured) != kTextured || (entry.flags & FLAG_MERGEABLE) ||
        entry.indices != nullptr || entry.indexCount != 6 || entry.vertices == nullptr ||
        primitive == FLAG_TRIANGLE_STRIP || primitive == FLAG_LINES ||
        !TextureVramManager::textureSize(entry.texture, width, height))
        return false;
    const CommandVertex* v = entry.vertices;
    if (!texelPerPixel(v, float(width), float(height)) || v[0].a != 255 || v[1].a != 255 || v[2].a != 255 ||
        v[3].a != 255)
        return false;
    // Texel s of the row lands on pixel column s + dx, texel t of the column
    // on pixel row t + dy.
    const float dx = v[0].x - v[0].u * float(width), dy = v[0].y - v[0].v * float(height);
    const float s0 = std::min(v[0].u, v[1].u) * float(width), s1 = std::max(v[0].u, v[1].u) * float(width);
    const float t0 = std::min(v[0].v, v[2].v) * float(height), t1 = std::max(v[0].v, v[2].v) * float(height);
    if ((s1 - s0) * (t1 - t0) < float(kWorthLeavingOut)) return false;
    float texels[4] = {s0, t0, s1, t1};
    if (blend != FLAG_BLEND_OFF) {
        if ((blend != FLAG_BLEND_ALPHA && blend != FLAG_BLEND_PREMULTIPLIED) || s0 < 0 || t0 < 0) return false;
        std::uint32_t r[4] = {std::uint32_t(s0), std::uint32_t(t0), std::uint32_t(s1), std::uint32_t(t1)};
        if (!TextureVramManager::opaqueInside(entry.texture, r[0], r[1], r[2], r[3])) return false;
        for (int i = 0; i < 4; ++i)
            texels[i] = float(r[i]);
    }
    box[0] = int(texels[0] + dx);
    box[1] = int(texels[1] + dy);
    box[2] = int(texels[2] + dx);
    box[3] = int(texels[3] + dy);
    return true;
}

// A picture drawn and then painted over by a later opaque quad is work
// thrown away. The frame's covering quads of some size are listed first;
// each command then leaves out the part of it that the largest later cover
// hides (or all of it, when that is hidden), and a large blended quad draws
// its own opaque middle without blending. Leaving pixels out by scissor
// boxes keeps every triangle as it was, so each pixel drawn gets the very
// colour it got before.
void CommandBufferGLES::findCovers()
{
    m_covers.clear();
    if (!m_pixelProjection) return;
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    unsigned asked = FLAG_BLEND_KEEP;
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        const CommandEntry& entry = *getCommandEntry(i);
        unsigned blend = entry.flags & FLAG_BLEND_MASK;
        if (blend == FLAG_BLEND_KEEP)
            blend = asked;
        else
            asked = blend;
        Cover cover{i, {0, 0, 0, 0}};
        if (entry.indexCount == 0 || !opaquePixels(entry, blend, cover.box)) continue;
        if (long(cover.box[2] - cover.box[0]) * (cover.box[3] - cover.box[1]) >= kWorthLeavingOut)
            m_covers.push_back(cover);
    }
}

void CommandBufferGLES::drawUncovered(const CommandEntry& entry, unsigned blend, bool opaque,
                                      const std::uint16_t* indices)
{
    const GLenum mode = primitiveOf(entry.flags);
    const unsigned used = verticesUsed(entry, entry.indices);
    int box[4] = {m_viewport[2], m_viewport[3], 0, 0};
    bool known = m_pixelProjection && mode == GL_TRIANGLES && !(entry.flags & FLAG_MERGEABLE) && used > 0;
    for (unsigned i = 0; known && i < used; ++i) {
        const CommandVertex& v = entry.vertices[i];
        known = std::abs(v.x) < 32768.0f && std::abs(v.y) < 32768.0f;
        if (!known) break;
        box[0] = std::min(box[0], int(std::floor(v.x)));
        box[1] = std::min(box[1], int(std::floor(v.y)));
        box[2] = std::max(box[2], int(std::ceil(v.x)));
        box[3] = std::max(box[3], int(std::ceil(v.y)));
    }
    if (!known) {
        glDrawElements(mode, entry.indexCount, GL_UNSIGNED_SHORT, indices);
        return;
    }
    box[0] = std::max(box[0], 0);
    box[1] = std::max(box[1], 0);
    box[2] = std::min(box[2], m_viewport[2]);
    box[3] = std::min(box[3], m_viewport[3]);
    if (box[0] >= box[2] || box[1] >= box[3]) return; // nothing of it lands on the screen
    // The commands drawn in this call: a run of plain quads is one call.
    const std::uint32_t last = m_drawIndex + std::max(1u, entry.indexCount / 6u) - 1;
    const auto overlap = [&](const int* a) {
        const long w = std::min(a[2], box[2]) - std::max(a[0], box[0]);
        const long h = std::min(a[3], box[3]) - std::max(a[1], box[1]);
        return w > 0 && h > 0 ? w * h : 0;
    };
    const Cover* hiding = nullptr;
    long hidden = 0;
    for (const Cover& c : m_covers)
        if (c.entry > last && overlap(c.box) > hidden) {
            hiding = &c;
            hidden = overlap(c.box);
        }
    if (hidden == long(box[2] - box[0]) * (box[3] - box[1])) return; // all of it is painted over later
    const bool blending = !opaque && (blend == FLAG_BLEND_ALPHA || blend == FLAG_BLEND_PREMULTIPLIED);
    if (hidden >= kWorthLeavingOut) {
        drawAround(box, hiding->box, entry, indices);
        return;
    }
    int middle[4];
    if (blending && opaquePixels(entry, blend, middle) && overlap(middle) >= kWorthLeavingOut) {
        // The rim blends; the opaque middle, which blending would leave as
        // it is, does not.
        drawAround(box, middle, entry, indices);
        for (int i = 0; i < 4; ++i)
            middle[i] = std::clamp(middle[i], box[i & 1], box[2 + (i & 1)]);
        statecache_glEnable(GL_SCISSOR_TEST);
        glScissor(m_viewport[0] + middle[0], m_viewport[1] + m_viewport[3] - middle[3], middle[2] - middle[0],
                  middle[3] - middle[1]);
        statecache_glDisable(GL_BLEND);
        glDrawElements(mode, entry.indexCount, GL_UNSIGNED_SHORT, indices);
        statecache_glEnable(GL_BLEND);
        statecache_glDisable(GL_SCISSOR_TEST);
        return;
    }
    glDrawElements(mode, entry.indexCount, GL_UNSIGNED_SHORT, indices);
}

// Draws a command's pixels inside `box` but outside `hole` (both in pixels,
// rows top down), band by band.
void CommandBufferGLES::drawAround(const int box[4], const int hole[4], const CommandEntry& entry,
                                   const std::uint16_t* indices)
{
    const int h0 = std::clamp(hole[1], box[1], box[3]), h1 = std::clamp(hole[3], box[1], box[3]);
    const int bands[4][4] = {{box[0], box[1], box[2], h0},
                             {box[0], h1, box[2], box[3]},
                             {box[0], h0, std::min(hole[0], box[2]), h1},
                             {std::max(hole[2], box[0]), h0, box[2], h1}};
    statecache_glEnable(GL_SCISSOR_TEST);
    for (const auto& b : bands) {
        if (b[0] >= b[2] || b[1] >= b[3]) continue;
        // GL counts window rows bottom up.
        glScissor(m_viewport[0] + b[0], m_viewport[1] + m_viewport[3] - b[3], b[2] - b[0], b[3] - b[1]);
        glDrawElements(primitiveOf(entry.flags), entry.indexCount, GL_UNSIGNED_SHORT, indices);
    }
    statecache_glDisable(GL_SCISSOR_TEST);
}

void CommandBufferGLES::restoreTexturing()
{
    if (m_replacing) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        m_replacing = false;
    }
    for (const std::uint32_t texture : m_nearest) {
        statecache_glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    m_nearest.clear();
}

// Whether the entry is one quad laid on whole pixels that the pass draws
// without blending: asked so, or blended over opaque texels under opaque
// colours (what chooseTexturing finds opaque). It then paints every pixel
// whose centre lies inside its rectangle, `rect` (x0, y0, x1, y1).
bool CommandBufferGLES::paintsOpaqueRect(const CommandEntry& entry, float rect[4]) const
{
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    const unsigned blend = entry.flags & FLAG_BLEND_MASK;
    if (entry.indexCount != 6 || entry.indices != nullptr || entry.vertices == nullptr ||
        (entry.flags & FLAG_MERGEABLE) || primitive == FLAG_TRIANGLE_STRIP || primitive == FLAG_LINES ||
        blend == FLAG_BLEND_KEEP)
        return false;
    const VertexBlock* block = blockOf(entry.vertices);
    if (!block || block->vertices.get() + block->size - entry.vertices < 4) return false;
    const CommandVertex* q = entry.vertices;
    const auto onPixels = [](float f) { return std::abs(f) < 32768.0f && whole(f); };
    if (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[2].x || q[1].x != q[3].x || q[0].x == q[1].x ||
        q[0].y == q[2].y || !onPixels(q[0].x) || !onPixels(q[1].x) || !onPixels(q[0].y) || !onPixels(q[2].y))
        return false;
    rect[0] = std::min(q[0].x, q[1].x);
    rect[1] = std::min(q[0].y, q[2].y);
    rect[2] = std::max(q[0].x, q[1].x);
    rect[3] = std::max(q[0].y, q[2].y);
    if (blend == FLAG_BLEND_OFF) return true;
    std::uint32_t width = 0, height = 0;
    if (!(entry.flags & FLAG_TEXTURED) || !(entry.flags & FLAG_VERTEX_COLOURS) ||
        !TextureVramManager::textureSize(entry.texture, width, height))
        return false;
    for (int i = 0; i < 4; ++i)
        if (q[i].a != 255) return false;
    if (texelPerPixel(q, float(width), float(height))) {
        const float u0 = std::min(q[0].u, q[1].u) * float(width), u1 = std::max(q[0].u, q[1].u) * float(width);
        const float t0 = std::min(q[0].v, q[2].v) * float(height), t1 = std::max(q[0].v, q[2].v) * float(height);
        return u0 >= 0 && t0 >= 0 &&
               TextureVramManager::isOpaque(entry.texture, std::uint32_t(u0), std::uint32_t(t0), std::uint32_t(u1),
                                            std::uint32_t(t1));
    }
    return TextureVramManager::isUniform(entry.texture) &&
           TextureVramManager::isOpaque(entry.texture, 0, 0, width, height);
}

// Whatever a later quad paints over entirely, without blending, leaves
// nothing of itself in the picture, and is not drawn: a primitive whose
// every vertex lies inside such a quad's rectangle has every pixel centre it
// covers inside it (the rectangle's edges lie on whole pixels, between
// centres). Lines, whose pixels may stray past their ends, and batches of
// mergeable quads, drawn where their first quad is queued, are left alone,
// and so is a command whose blending the next one drawn keeps.
void CommandBufferGLES::skipCoveredEntries()
{
    if (!m_pixelProjection) return;
    constexpr unsigned kCovers = 4;
    float covers[kCovers][4];
    unsigned coverCount = 0;
    bool nextKeepsBlend = false; // the next entry drawn keeps the blending before it
    for (std::uint32_t i = m_commandCount; i-- > 0;) {
        CommandEntry& entry = *getCommandEntry(i);
        if (entry.indexCount == 0 || entry.vertices == nullptr) continue;
        const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
        const bool asksBlend = (entry.flags & FLAG_BLEND_MASK) != FLAG_BLEND_KEEP;
        unsigned used = 0;
        if (coverCount > 0 && !(entry.flags & FLAG_MERGEABLE) && primitive != FLAG_LINES &&
            !(asksBlend && nextKeepsBlend)) {
            if (entry.indices) {
                used = verticesUsed(entry, entry.indices);
            } else if (const VertexBlock* block = blockOf(entry.vertices)) {
                const unsigned count = std::min<unsigned>(entry.indexCount, QUAD_INDEX_COUNT);
                const unsigned room = static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices);
                if (highestStaticIndex(count) < room) used = highestStaticIndex(count) + 1;
            }
        }
        for (unsigned c = 0; used > 0 && c < coverCount; ++c) {
            const float* r = covers[c];
            unsigned k = 0;
            while (k < used && entry.vertices[k].x >= r[0] && entry.vertices[k].x <= r[2] &&
                   entry.vertices[k].y >= r[1] && entry.vertices[k].y <= r[3])
                ++k;
            if (k == used) {
                entry.indexCount = 0;
                break;
            }
        }
        if (entry.indexCount == 0) continue;
        nextKeepsBlend = !asksBlend || (entry.flags & FLAG_MERGEABLE);
        float rect[4];
        if (!paintsOpaqueRect(entry, rect)) continue;
        // Keep the largest rectangles.
        unsigned slot = coverCount < kCovers ? coverCount++ : kCovers;
        const auto area = [](const float* r) { return (r[2] - r[0]) * (r[3] - r[1]); };
        for (unsigned c = 0; slot == kCovers && c < kCovers; ++c)
            if (area(covers[c]) < area(rect)) slot = c;
        if (slot < kCovers) std::copy(rect, rect + 4, covers[slot]);
    }
}

void CommandBufferGLES::endCommandBuffer()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    m_pixelProjection = m_commandCount > 0 && isPixelProjection();
    m_askedBlend = FLAG_BLEND_KEEP;
    skipCoveredEntries();
    findCovers();
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        m_drawIndex = i;
        CommandEntry& entry = *getCommandEntry(i);
        if (entry.indexCount == 0 || entry.vertices == nullptr) continue;
        const VertexBlock* block = blockOf(entry.vertices);
        if (entry.flags & FLAG_MERGEABLE) {
            // Batch the later mergeable quads of the same texture that lie
            // after this one in the same vertex block, up to the 64 quads
            // the batch index list holds; the rest start batches of their own.
            entry.indices = m_batchIndices;
            unsigned k = 6;
            for (std::uint32_t j = i + 1; j < m_commandCount && k + 6 <= QUAD_INDEX_COUNT; ++j) {
                CommandEntry& other = *getCommandEntry(j);
                if (other.indexCount == 0 || !(other.flags & FLAG_MERGEABLE) || other.texture != entry.texture)
                    continue;
                if (!block || other.vertices < entry.vertices || blockOf(other.vertices) != block) continue;
                const std::ptrdiff_t b = other.vertices - entry.vertices;
                if (b + 3 >= std::ptrdiff_t(block->vertices.get() + block->size - entry.vertices) || b + 3 > 0xFFFF)
                    continue;
                const std::uint16_t base = static_cast<std::uint16_t>(b);
                for (unsigned p = 0; p < 6; ++p)
                    m_batchIndices[k + p] = static_cast<std::uint16_t>(base + kQuadPattern[p]);
                other.indexCount = 0;
                k += 6;
            }
            entry.indexCount = static_cast<std::uint16_t>(k);
        } else if (entry.indices == nullptr && entry.indexCount == 6 && block &&
                   static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices) >= 8) {
            // Runs of plain quads with the same state whose vertices follow
            // one another go to GL in one call; the order of the triangles,
            // and so the picture, is the same as drawing them one by one.
            const unsigned room = static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices);
            unsigned quads = 1;
            while (i + 1 < m_commandCount && quads < QUAD_INDEX_COUNT / 6 && (quads + 1) * 4 <= room) {
                const CommandEntry& next = *getCommandEntry(i + 1);
                if (next.indexCount != 6 || next.indices != nullptr || next.flags != entry.flags ||
                    next.texture != entry.texture || next.vertices != entry.vertices + quads * 4)
                    break;
                ++quads;
                ++i;
            }
            CommandEntry run = entry;
            run.indexCount = static_cast<std::uint16_t>(quads * 6);
            drawEntry(run);
            continue;
        } else if (entry.indices == nullptr) {
            // The static list holds 64 quads; never index past it or past the
            // vertices the entry's block holds.
            unsigned count = std::min<unsigned>(entry.indexCount, QUAD_INDEX_COUNT);
            if (block) {
                const unsigned room = static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices);
                while (count > 0 && highestStaticIndex(count) >= room)
                    --count;
            }
            if (count == 0) continue;
            entry.indexCount = static_cast<std::uint16_t>(count);
        }
        drawEntry(entry);
    }
    restoreTexturing();
}

} // namespace dslib
