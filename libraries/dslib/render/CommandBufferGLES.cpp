#include "dslib/render/CommandBufferGLES.h"

#include "dslib/core/FixedPoint.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/QuadMath.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"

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
    // The highest of the first 1 to 6 indices of the pattern 0, 1, 2, 1, 3, 2.
    static const std::uint8_t kHighest[6] = {0, 1, 2, 2, 3, 3};
    return (count - 1) / 6 * 4 + kHighest[(count - 1) % 6];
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

// A vertex's colour, its four bytes as one word (to compare colours whole).
inline std::uint32_t colourOf(const CommandVertex& v)
{
    std::uint32_t c;
    std::memcpy(&c, &v.r, sizeof c);
    return c;
}

bool allOpaqueWhite(const CommandVertex* v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if (colourOf(v[i]) != 0xFFFFFFFFu) return false;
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
[[gnu::always_inline]] inline bool texelPerPixel(const CommandVertex* q, float width, float height)
{
    const float w = q[1].x - q[0].x, h = q[2].y - q[0].y;
    if (!(q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x && w != 0 && h != 0 &&
          q[0].u == q[2].u && q[1].u == q[3].u && q[0].v == q[1].v && q[2].v == q[3].v &&
          (q[1].u - q[0].u) * width == w && (q[2].v - q[0].v) * height == h))
        return false;
    const float corners[4] = {q[0].x, q[1].x, q[0].y, q[2].y};
    const float texels[4] = {q[0].u * width, q[1].u * width, q[0].v * height, q[2].v * height};
    return quadmath::wholeAndSmall(corners) && quadmath::wholeAndSmall(texels);
}

// Where a quad laid one texel per pixel puts its texels: it shows the
// texels [s0, s1) x [t0, t1), and texel (s, t) lands on pixel (s + dx, t + dy).
struct TexelRect {
    float s0, t0, s1, t1, dx, dy;
    bool inside(std::uint32_t width, std::uint32_t height) const
    {
        return s0 >= 0 && t0 >= 0 && s1 <= float(width) && t1 <= float(height);
    }
    // Whether every texel it shows is opaque.
    bool opaque(const TextureVramManager::Facts* facts) const
    {
        return s0 >= 0 && t0 >= 0 &&
               TextureVramManager::isOpaque(facts, std::uint32_t(s0), std::uint32_t(t0), std::uint32_t(s1),
                                            std::uint32_t(t1));
    }
};

// The texels of a quad known to be laid one texel per pixel.
[[gnu::always_inline]] inline TexelRect texelsOf(const CommandVertex* q, std::uint32_t width, std::uint32_t height)
{
    const float w = float(width), h = float(height);
    return {std::min(q[0].u, q[1].u) * w, std::min(q[0].v, q[2].v) * h, std::max(q[0].u, q[1].u) * w,
            std::max(q[0].v, q[2].v) * h, q[0].x - q[0].u * w,          q[0].y - q[0].v * h};
}

bool laidOneToOne(const CommandVertex* q, std::uint32_t width, std::uint32_t height, TexelRect& texels)
{
    if (!texelPerPixel(q, float(width), float(height))) return false;
    texels = texelsOf(q, width, height);
    return true;
}

bool oneColour(const CommandVertex* q)
{
    const std::uint32_t c = colourOf(q[0]);
    return colourOf(q[1]) == c && colourOf(q[2]) == c && colourOf(q[3]) == c;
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
    m_plan.reserve(COMMAND_POOL_SIZE);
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

CommandEntry* CommandBufferGLES::allocCommandEntry()
{
    if (m_commandCount >= m_commandBlocks.size() * COMMAND_POOL_SIZE)
        m_commandBlocks.emplace_back(new CommandEntry[COMMAND_POOL_SIZE]());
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

void CommandBufferGLES::drawEntry(CommandEntry& entry, std::uint32_t first, std::uint32_t last)
{
    const CommandVertex* v = entry.vertices;
    glVertexPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->x);
    bool opaque = false, trimmed = false;
    const unsigned blend = m_plan[first].blend;

    if (entry.flags & FLAG_TEXTURED) {
        statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->u);
        statecache_glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, entry.texture);
        opaque = chooseTexturing(entry, first, last, blend == FLAG_BLEND_ALPHA, trimmed);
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

    const bool blending = !opaque && (blend == FLAG_BLEND_ALPHA || blend == FLAG_BLEND_PREMULTIPLIED);
    // The pixel box findCovers found for each planned command (or found
    // again for a quad shrunk since).
    int box[4] = {0, 0, 0, 0};
    int boxed = trimmed ? kBoxUnasked : kBoxKnown;
    for (std::uint32_t i = first; boxed == kBoxKnown && i <= last; ++i) {
        const Plan& p = m_plan[i];
        boxed = p.boxed;
        if (i == first) {
            std::copy(p.box, p.box + 4, box);
        } else {
            box[0] = std::min(box[0], p.box[0]);
            box[1] = std::min(box[1], p.box[1]);
            box[2] = std::max(box[2], p.box[2]);
            box[3] = std::max(box[3], p.box[3]);
        }
    }
    drawUncovered(entry, entry.indices ? entry.indices : m_quadIndices, m_plan[last].cover,
                  blending && first == last ? m_plan[first].opaque : nullptr, boxed, box);
}

// Texturing that gives the same pixels for less work: opaque white vertex
// colours leave the texel as it is, so the texel replaces the colour rather
// than being multiplied by one; a texture laid one texel per pixel is
// sampled with nearest filtering (see texelPerPixel). Both are undone at the
// end of the pass. Answers whether every pixel drawn is opaque (each quad
// one texel per pixel over opaque texels, every vertex alpha 255), which
// blending would leave as it is.
bool CommandBufferGLES::chooseTexturing(CommandEntry& entry, std::uint32_t first, std::uint32_t last,
                                        bool blendsByAlpha, bool& trimmed)
{
    // (A command's count of vertices was found while planning; a run of
    // quads uses all of theirs; a batch has indices of its own.)
    const unsigned used = entry.indices == m_batchIndices ? verticesUsed(entry, entry.indices)
                          : first == last                 ? m_plan[first].used
                                                          : (last - first + 1) * 4;
    const bool replace = (entry.flags & FLAG_VERTEX_COLOURS) && allOpaqueWhite(entry.vertices, used);
    if (replace != m_replacing) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, replace ? GL_REPLACE : GL_MODULATE);
        m_replacing = replace;
    }
    std::uint32_t width = 0, height = 0;
    const TextureVramManager::Facts* facts =
        m_plan[first].facts ? m_plan[first].facts : TextureVramManager::facts(entry.texture);
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    bool nearest = m_pixelProjection && entry.indices == nullptr && primitive != FLAG_TRIANGLE_STRIP &&
                   primitive != FLAG_LINES && entry.indexCount % 6 == 0 &&
                   TextureVramManager::textureSize(facts, width, height);
    bool opaque = nearest && (entry.flags & FLAG_VERTEX_COLOURS);
    // Each quad of a command of one quad per planned command was seen by
    // findCovers (and no other command's vertices moved since, see below).
    const bool seen = (last - first + 1) * 4 == used;
    for (unsigned q = 0; nearest && q * 4 < used; ++q) {
        const CommandVertex* v = entry.vertices + q * 4;
        const unsigned quad = seen ? m_plan[first + q].quad : unsigned(kUnseen);
        bool opaqueTexels = quad == kLaidOpaque;
        if (quad == kUnseen) {
            TexelRect texels;
            nearest = laidOneToOne(v, width, height, texels);
            opaqueTexels = nearest && texels.opaque(facts);
        } else {
            nearest = quad != kNotLaid;
        }
        opaque = opaque && nearest && v[0].a == 255 && v[1].a == 255 && v[2].a == 255 && v[3].a == 255 && opaqueTexels;
    }
    opaque = opaque && nearest;
    // (Moving corners that another command draws too would move its
    // picture.)
    if (nearest && !opaque && blendsByAlpha && !m_sharedVertices)
        trimmed = trimToShownTexels(entry, used, width, height, facts, seen ? &m_plan[first] : nullptr);
    // A texture of one colour throughout (a wash stretched from a single
    // texel) gives that colour to every filter, however it is laid; opaque,
    // under opaque vertex colours, it covers what is under it.
    if (!nearest && TextureVramManager::isUniform(facts) && TextureVramManager::textureSize(facts, width, height)) {
        nearest = true;
        opaque = (entry.flags & FLAG_VERTEX_COLOURS) && TextureVramManager::isOpaque(facts, 0, 0, width, height);
        for (unsigned i = 0; opaque && i < used; ++i)
            opaque = entry.vertices[i].a == 255;
    }
    // (Neighbouring commands often draw from one texture: the last one's
    // filter is known without a search.)
    const bool listed = m_lastFiltered == entry.texture && m_lastFiltered != 0
                            ? m_lastNearest
                            : std::find(m_nearest.begin(), m_nearest.end(), entry.texture) != m_nearest.end();
    if (nearest != listed) {
        const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        if (nearest)
            m_nearest.push_back(entry.texture);
        else
            m_nearest.erase(std::find(m_nearest.begin(), m_nearest.end(), entry.texture));
    }
    m_lastFiltered = entry.texture;
    m_lastNearest = nearest;
    return opaque;
}

// Blended by source alpha, a texel of alpha 0 leaves the pixel under it as
// it was: each quad of a texture laid one texel per pixel, and inside the
// texture, shrinks to the texels that show (its corners move by whole
// texels and pixels together, so every pixel left is drawn from the same
// texel), and a quad of none shrinks to nothing. Only a quad of one colour
// at every corner: the colours of corners that moved would have to be
// blended from the others, which the rasteriser would not do to the same
// bit.
bool CommandBufferGLES::trimToShownTexels(CommandEntry& entry, unsigned used, std::uint32_t width, std::uint32_t height,
                                          const TextureVramManager::Facts* facts, Plan* plans)
{
    std::uint32_t shown[4];
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0 ||
        !TextureVramManager::shownTexels(facts, shown[0], shown[1], shown[2], shown[3]))
        return false;
    bool moved = false;
    const float w = float(width), h = float(height);
    for (unsigned q = 0; q * 4 < used; ++q) {
        CommandVertex* v = entry.vertices + q * 4;
        const TexelRect texels = texelsOf(v, width, height);
        // Past the texture's edge its edge texels repeat (clamping): such a
        // quad is left whole.
        if (!texels.inside(width, height)) continue;
        if ((entry.flags & FLAG_VERTEX_COLOURS) && !oneColour(v)) continue;
        const float k0 = std::max(texels.s0, float(shown[0])), k1 = std::min(texels.s1, float(shown[2]));
        const float r0 = std::max(texels.t0, float(shown[1])), r1 = std::min(texels.t1, float(shown[3]));
        // All it shows shows: it stays as it is (the sizes are powers of
        // two, so texel over size gives back the very coordinate).
        if (k0 == texels.s0 && k1 == texels.s1 && r0 == texels.t0 && r1 == texels.t1) continue;
        if (k0 >= k1 || r0 >= r1) {
            for (int i = 1; i < 4; ++i) {
                v[i].x = v[0].x;
                v[i].y = v[0].y;
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                const float s = std::clamp(v[i].u * w, k0, k1), t = std::clamp(v[i].v * h, r0, r1);
                v[i].x += s - v[i].u * w;
                v[i].y += t - v[i].v * h;
                v[i].u = s / w;
                v[i].v = t / h;
            }
        }
        // The quad's pixel box, when the draw takes it from the plan: its
        // corners still lie on whole pixels, within 32768 of 0.
        if (plans && plans[q].boxed != kBoxUnasked) {
            int* box = plans[q].box;
            box[0] = std::clamp(int(std::min(v[0].x, v[1].x)), 0, m_viewport[2]);
            box[1] = std::clamp(int(std::min(v[0].y, v[2].y)), 0, m_viewport[3]);
            box[2] = std::clamp(int(std::max(v[0].x, v[1].x)), 0, m_viewport[2]);
            box[3] = std::clamp(int(std::max(v[0].y, v[2].y)), 0, m_viewport[3]);
            plans[q].boxed = kBoxKnown;
        } else {
            moved = true;
        }
    }
    return moved;
}

// Pixels: leaving out fewer costs more in draw calls (one for each band
// drawn around them) than it saves.
constexpr long kWorthLeavingOut = 16384;

namespace {

inline long area(const int box[4])
{
    return box[0] < box[2] && box[1] < box[3] ? long(box[2] - box[0]) * (box[3] - box[1]) : 0;
}

// The pixels that two boxes share.
[[gnu::always_inline]] inline long overlap(const int a[4], const int b[4])
{
    const long w = std::min(a[2], b[2]) - std::max(a[0], b[0]);
    const long h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

// The pixels a command's triangles may touch: the box of the vertices it
// uses, out to whole pixels, cut to the viewport (x0, y0, x1, y1, the last
// two past). False when that is not known.
bool CommandBufferGLES::pixelBox(const CommandEntry& entry, int box[4]) const
{
    return pixelBox(entry.vertices, verticesUsed(entry, entry.indices), box);
}

bool CommandBufferGLES::pixelBox(const CommandVertex* vertices, unsigned used, int box[4]) const
{
    return used > 0 && quadmath::pixelBox(vertices, used, m_viewport[2], m_viewport[3], box);
}

// The pixels that a command's one quad leaves wholly opaque, whatever was
// under them, in `box` (as pixelBox gives it): a quad on whole pixels, all
// of it when drawn without blending or when it blends texels that are all
// opaque (laid one texel per pixel, or of one colour throughout) under
// vertex alphas of 255, else the largest rectangle of opaque texel blocks
// of a large quad laid one texel per pixel. False when there is none known.
bool CommandBufferGLES::opaquePixels(const CommandEntry& entry, const Plan& plan, int box[4]) const
{
    const unsigned blend = plan.blend;
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    if (entry.indexCount != 6 || entry.indices != nullptr || (entry.flags & FLAG_MERGEABLE) ||
        primitive == FLAG_TRIANGLE_STRIP || primitive == FLAG_LINES || blend == FLAG_BLEND_KEEP)
        return false;
    const CommandVertex* q = entry.vertices;
    const auto onPixels = [](float f) { return std::abs(f) < 32768.0f && whole(f); };
    // (A quad laid one texel per pixel lies on whole pixels.)
    const bool laid = plan.quad == kLaid || plan.quad == kLaidOpaque;
    if (!laid && (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[2].x || q[1].x != q[3].x || q[0].x == q[1].x ||
                  q[0].y == q[2].y || !onPixels(q[0].x) || !onPixels(q[1].x) || !onPixels(q[0].y) || !onPixels(q[2].y)))
        return false;
    box[0] = int(std::min(q[0].x, q[1].x));
    box[1] = int(std::min(q[0].y, q[2].y));
    box[2] = int(std::max(q[0].x, q[1].x));
    box[3] = int(std::max(q[0].y, q[2].y));
    if (blend == FLAG_BLEND_OFF) return true;
    constexpr unsigned kTextured = FLAG_TEXTURED | FLAG_VERTEX_COLOURS;
    if ((entry.flags & kTextured) != kTextured || q[0].a != 255 || q[1].a != 255 || q[2].a != 255 || q[3].a != 255)
        return false;
    std::uint32_t width = 0, height = 0;
    const TextureVramManager::Facts* facts = plan.facts;
    if (!TextureVramManager::textureSize(facts, width, height)) return false;
    if (plan.quad == kNotLaid)
        return TextureVramManager::isUniform(facts) && TextureVramManager::isOpaque(facts, 0, 0, width, height);
    if (plan.quad == kLaidOpaque) return true;
    if (long(box[2] - box[0]) * (box[3] - box[1]) < kWorthLeavingOut) return false;
    const TexelRect texels = texelsOf(q, width, height);
    if ((texels.s1 - texels.s0) * (texels.t1 - texels.t0) < float(kWorthLeavingOut) || texels.s0 < 0 || texels.t0 < 0)
        return false;
    std::uint32_t r[4] = {std::uint32_t(texels.s0), std::uint32_t(texels.t0), std::uint32_t(texels.s1),
                          std::uint32_t(texels.t1)};
    if (!TextureVramManager::opaqueInside(facts, r[0], r[1], r[2], r[3])) return false;
    box[0] = int(float(r[0]) + texels.dx);
    box[1] = int(float(r[1]) + texels.dy);
    box[2] = int(float(r[2]) + texels.dx);
    box[3] = int(float(r[3]) + texels.dy);
    return true;
}

// Links each mergeable quad to be drawn to the next one of the same texture.
void CommandBufferGLES::linkMergeable()
{
    m_lastOfTexture.clear();
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        const CommandEntry& entry = *getCommandEntry(i);
        if (!(entry.flags & FLAG_MERGEABLE) || entry.indexCount == 0 || entry.vertices == nullptr) continue;
        auto last = std::find_if(m_lastOfTexture.rbegin(), m_lastOfTexture.rend(),
                                 [&](const auto& t) { return t.first == entry.texture; });
        if (last == m_lastOfTexture.rend()) {
            m_lastOfTexture.emplace_back(entry.texture, i);
        } else {
            m_plan[last->second].sameTexture = i;
            last->second = i;
        }
    }
}

// What the pass draws, decided before it draws (each command's flags cut to
// those it reads): which commands are drawn
// (mergeable quads batched with the first of their texture, static index
// counts bounded by the list and the vertices), and the blending each is
// drawn with, that of the last command drawn before it for one that keeps
// the blending.
void CommandBufferGLES::planFrame()
{
    m_plan.assign(m_commandCount, Plan{});
    for (std::uint32_t i = 0; i < m_commandCount; ++i)
        getCommandEntry(i)->flags &= FLAGS_READ;
    linkMergeable();
    m_sharedVertices = false;
    std::uintptr_t end = 0; // past the vertices of the commands so far, while they follow one another
    unsigned asked = FLAG_BLEND_KEEP;
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        CommandEntry& entry = *getCommandEntry(i);
        if (entry.indexCount == 0 || entry.vertices == nullptr) continue;
        const VertexBlock* block = blockOf(entry.vertices);
        if (block) m_plan[i].room = static_cast<std::uint32_t>(block->vertices.get() + block->size - entry.vertices);
        if (entry.flags & FLAG_MERGEABLE) {
            // Batch the later mergeable quads of the same texture that lie
            // after this one in the same vertex block, up to the 64 quads
            // the batch index list holds; the rest start batches of their
            // own. (Walking the later quads of the texture alone, and
            // unlinking those taken, keeps the pass linear in the queue.)
            unsigned k = 6;
            std::uint32_t* link = &m_plan[i].nextMerged;
            for (std::uint32_t* at = &m_plan[i].sameTexture; *at != kNone && k + 6 <= QUAD_INDEX_COUNT;) {
                const std::uint32_t j = *at;
                CommandEntry& other = *getCommandEntry(j);
                const auto fits = [&] {
                    if (!block || other.vertices < entry.vertices || blockOf(other.vertices) != block) return false;
                    const std::ptrdiff_t b = other.vertices - entry.vertices;
                    return b + 3 < std::ptrdiff_t(block->vertices.get() + block->size - entry.vertices) &&
                           b + 3 <= 0xFFFF;
                };
                if (!fits()) {
                    at = &m_plan[j].sameTexture;
                    continue;
                }
                *at = m_plan[j].sameTexture;
                other.indexCount = 0;
                *link = j;
                link = &m_plan[j].nextMerged;
                k += 6;
            }
            entry.indexCount = static_cast<std::uint16_t>(k);
        } else if (entry.indices == nullptr) {
            // The static list holds 64 quads; never index past it or past the
            // vertices the entry's block holds.
            unsigned count = std::min<unsigned>(entry.indexCount, QUAD_INDEX_COUNT);
            if (block) {
                const unsigned room = static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices);
                while (count > 0 && highestStaticIndex(count) >= room)
                    --count;
            }
            entry.indexCount = static_cast<std::uint16_t>(count);
            if (count == 0) continue;
            m_plan[i].used = highestStaticIndex(count) + 1;
        } else if (block) {
            // An own list is held to the same bound: it is drawn up to its
            // first index past the entry's vertex block.
            const unsigned room = static_cast<unsigned>(block->vertices.get() + block->size - entry.vertices);
            unsigned count = 0;
            while (count < entry.indexCount && entry.indices[count] < room)
                ++count;
            if (count < entry.indexCount) {
                OSi_Printf("CommandBufferGLES: command %u indexes vertex %u of %u in its block; drawn up to index %u "
                           "of %u\n",
                           static_cast<unsigned>(i), static_cast<unsigned>(entry.indices[count]), room, count,
                           static_cast<unsigned>(entry.indexCount));
                entry.indexCount = static_cast<std::uint16_t>(count);
                if (count == 0) continue;
            }
        }
        // Whether any vertex may be drawn by two commands: producers take
        // vertices in queue order, a run of its own for each command.
        const auto begin = reinterpret_cast<std::uintptr_t>(entry.vertices);
        m_sharedVertices = m_sharedVertices || begin < end;
        if (entry.flags & FLAG_MERGEABLE)
            m_plan[i].used = 4;
        else if (entry.indices)
            m_plan[i].used = verticesUsed(entry, entry.indices);
        end = begin + sizeof(CommandVertex) * m_plan[i].used;
        unsigned blend = entry.flags & FLAG_BLEND_MASK;
        if (blend == FLAG_BLEND_KEEP)
            blend = asked;
        else
            asked = blend;
        m_plan[i].blend = static_cast<std::uint8_t>(blend);
    }
}

// Looks at a command of one textured quad for findCovers and the draw:
// its texture's facts, and whether it is laid one texel per pixel, over
// opaque texels under opaque vertex colours.
void CommandBufferGLES::seeQuad(const CommandEntry& entry, Plan& plan) const
{
    const unsigned primitive = entry.flags & FLAG_PRIMITIVE_MASK;
    if (!(entry.flags & FLAG_TEXTURED)) return;
    plan.facts = TextureVramManager::facts(entry.texture);
    std::uint32_t width = 0, height = 0;
    if (entry.indexCount != 6 || entry.indices != nullptr || primitive == FLAG_TRIANGLE_STRIP ||
        !TextureVramManager::textureSize(plan.facts, width, height))
        return;
    const CommandVertex* q = entry.vertices;
    TexelRect texels;
    if (!laidOneToOne(q, width, height, texels))
        plan.quad = kNotLaid;
    else if ((entry.flags & FLAG_VERTEX_COLOURS) && q[0].a == 255 && q[1].a == 255 && q[2].a == 255 && q[3].a == 255 &&
             texels.opaque(plan.facts))
        plan.quad = kLaidOpaque;
    else
        plan.quad = kLaid;
}

// A picture drawn and then painted over by a later opaque quad is work
// thrown away. From the last command drawn to the first, the largest
// rectangles that later commands paint opaque, without blending or over
// opaque texels, are kept: a command that one of them hides wholly is not
// drawn (its pixels' centres all lie inside the rectangle, whose edges lie
// on whole pixels, between centres), and each other command keeps the one
// that hides most of it, which the draw leaves out when that is worth it.
// Lines, whose pixels may stray past their ends, and batches of mergeable
// quads, drawn where their first quad is queued, are neither hidden nor
// covers. Leaving pixels out keeps every triangle as it was, so on the
// rasteriser's general path each pixel drawn gets the very colour it got
// before. (Its linear path, taken tile by tile, steps colours from where a
// scissored rectangle starts, and whether a tile takes it hangs on every
// command there: see docs/DESIGN.md.)
void CommandBufferGLES::findCovers()
{
    if (!m_pixelProjection) return;
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    constexpr unsigned kCovers = 4;
    struct Cover {
        int box[4];
        long area;
    } covers[kCovers];
    unsigned coverCount = 0;
    const int screen[4] = {0, 0, m_viewport[2], m_viewport[3]};
    for (std::uint32_t i = m_commandCount; i-- > 0;) {
        CommandEntry& entry = *getCommandEntry(i);
        Plan& plan = m_plan[i];
        if (entry.indexCount == 0 || entry.vertices == nullptr || (entry.flags & FLAG_MERGEABLE) ||
            (entry.flags & FLAG_PRIMITIVE_MASK) == FLAG_LINES)
            continue;
        // (The draw needs a box for triangles, and this pass once there
        // are covers.)
        int* box = plan.box;
        if (coverCount > 0 || primitiveOf(entry.flags) == GL_TRIANGLES) {
            plan.boxed = pixelBox(entry.vertices, plan.used, box) ? kBoxKnown : kBoxNone;
            if (coverCount > 0 && plan.boxed == kBoxNone) continue;
        }
        long hidden = 0;
        for (unsigned c = 0; c < coverCount; ++c) {
            const long o = overlap(covers[c].box, box);
            if (o <= hidden) continue;
            hidden = o;
            std::copy(covers[c].box, covers[c].box + 4, plan.cover);
        }
        if (hidden > 0 && hidden == area(box)) {
            entry.indexCount = 0;
            continue;
        }
        seeQuad(entry, plan);
        int opaque[4];
        if (!opaquePixels(entry, plan, opaque)) continue;
        const long size = overlap(opaque, screen);
        if (size == 0) continue;
        std::copy(opaque, opaque + 4, plan.opaque);
        // Keep the largest.
        unsigned slot = coverCount;
        if (coverCount < kCovers) {
            ++coverCount;
        } else {
            slot = 0;
            for (unsigned c = 1; c < kCovers; ++c)
                if (covers[c].area < covers[slot].area) slot = c;
            if (covers[slot].area >= size) continue;
        }
        std::copy(plan.opaque, plan.opaque + 4, covers[slot].box);
        covers[slot].area = size;
    }
}

// Draws a command, leaving out the pixels of `hole` (a later cover) when
// that hides it wholly or enough of it, or else, for a blended quad, drawing
// its opaque `middle` (null: none) without blending when that is large.
// `box` is its pixel box when `boxed` says it is known.
void CommandBufferGLES::drawUncovered(const CommandEntry& entry, const std::uint16_t* indices, const int hole[4],
                                      const int* middle, int boxed, int box[4])
{
    const GLenum mode = primitiveOf(entry.flags);
    if (!m_pixelProjection || mode != GL_TRIANGLES || (entry.flags & FLAG_MERGEABLE) || boxed == kBoxNone ||
        (boxed == kBoxUnasked && !pixelBox(entry, box))) {
        glDrawElements(mode, entry.indexCount, GL_UNSIGNED_SHORT, indices);
        return;
    }
    const long size = area(box);
    if (size == 0) return; // nothing of it lands on the screen
    const long hidden = overlap(hole, box);
    if (hidden == size) return; // all of it is painted over later
    if (hidden >= kWorthLeavingOut) {
        drawAround(box, hole, entry, indices);
        return;
    }
    if (middle && overlap(middle, box) >= kWorthLeavingOut) {
        // The rim blends; the opaque middle, which blending would leave as
        // it is, does not.
        drawAround(box, middle, entry, indices);
        int inside[4];
        for (int i = 0; i < 4; ++i)
            inside[i] = std::clamp(middle[i], box[i & 1], box[2 + (i & 1)]);
        statecache_glEnable(GL_SCISSOR_TEST);
        glScissor(m_viewport[0] + inside[0], m_viewport[1] + m_viewport[3] - inside[3], inside[2] - inside[0],
                  inside[3] - inside[1]);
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
    m_lastFiltered = 0;
}

void CommandBufferGLES::endCommandBuffer()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    m_pixelProjection = m_commandCount > 0 && isPixelProjection();
    planFrame();
    findCovers();
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        CommandEntry& entry = *getCommandEntry(i);
        if (entry.indexCount == 0 || entry.vertices == nullptr) continue;
        if (entry.flags & FLAG_MERGEABLE) {
            unsigned k = 6;
            for (std::uint32_t j = m_plan[i].nextMerged; j != kNone; j = m_plan[j].nextMerged, k += 6) {
                const std::uint16_t base = static_cast<std::uint16_t>(getCommandEntry(j)->vertices - entry.vertices);
                for (unsigned p = 0; p < 6; ++p)
                    m_batchIndices[k + p] = static_cast<std::uint16_t>(base + kQuadPattern[p]);
            }
            entry.indices = m_batchIndices;
            drawEntry(entry, i, i);
            continue;
        }
        // (One strip of two quads' indices is not the two strips.)
        const bool quad = entry.indices == nullptr && entry.indexCount == 6 &&
                          (entry.flags & FLAG_PRIMITIVE_MASK) != FLAG_TRIANGLE_STRIP;
        const unsigned room = quad ? m_plan[i].room : 0;
        if (room >= 8) {
            // Runs of plain quads with the same state whose vertices follow
            // one another go to GL in one call; the order of the triangles,
            // and so the picture, is the same as drawing them one by one.
            const std::uint32_t first = i;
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
            drawEntry(run, first, i);
            continue;
        }
        drawEntry(entry, i, i);
    }
    restoreTexturing();
}

} // namespace dslib
