#include "dslib/render/BillboardNewSprite.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/Opacity.h"
#include "dslib/render/QuadMath.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Display.h"

#include <algorithm>

namespace dslib {

namespace {

// Palette-indexed formats (4 to 7) have no GL pixel type on this device: a
// sprite of one uploads nothing and queues nothing, rather than a quad
// without a texture.
bool drawable(const SpriteResourceData& data)
{
    return TextureVramManager::convertToNativeTextureFormat(data.getFormat()) != 0;
}

} // namespace

NewSprite::~NewSprite() = default;

BillboardNewSprite::BillboardNewSprite() = default;

BillboardNewSprite::BillboardNewSprite(const ResourceRef<SpriteResourceData, 0>& resource)
{
    setResource(resource);
}

BillboardNewSprite::~BillboardNewSprite() = default;

SpriteResourceData* BillboardNewSprite::sprite() const
{
    return m_resource.get();
}

void BillboardNewSprite::setResource(const ResourceRef<SpriteResourceData, 0>& resource)
{
    m_currentFrame = -1;
    m_resource = resource;
    recalcMaxTexSize();
    if (m_resource) setFrame(0);
}

std::uint32_t BillboardNewSprite::upload()
{
    TextureVramManager* tex = theDSLib->textureVramManager;
    SpriteResourceData* data = sprite();
    if (!tex || !data) return 0;
    SpriteResourceData::FrameInfo* f = data->getFrame(unsigned(m_currentFrame));
    if (!f) return 0;
    std::uint8_t* unpacked = nullptr;
    const void* pixels = f->data;
    if (f->flags & SpriteResourceData::FRAME_PACKED) {
        unpacked = data->getDecompressedData(unsigned(m_currentFrame));
        pixels = unpacked;
    }
    std::uint32_t name = 0;
    if (pixels && m_textureWidth && m_textureHeight)
        name = tex->addGLES(f->textureKey, pixels, m_textureByteSize, nullptr,
                            TextureVramManager::convertToNativeTextureFormat(data->getFormat()), m_textureWidth,
                            m_textureHeight, 0);
    delete[] unpacked;
    return name;
}

void BillboardNewSprite::setFrame(int frame)
{
    if (frame == m_currentFrame) return;
    m_currentFrame = static_cast<std::int16_t>(frame);
    SpriteResourceData* data = sprite();
    TextureVramManager* tex = theDSLib->textureVramManager;
    if (!data || !tex) return;
    SpriteResourceData::FrameInfo* f = data->getFrame(unsigned(frame));
    if (!f) {
        m_textureWidth = m_textureHeight = m_textureByteSize = 0;
        return;
    }
    const bool loaded = tex->textureLoadedGLES(f->textureKey) != 0;
    // A packed frame not in GL is decoded once, for its sizes and its upload.
    std::uint8_t* unpacked = nullptr;
    if (!loaded && (f->flags & SpriteResourceData::FRAME_PACKED)) unpacked = data->getDecompressedData(unsigned(frame));
    const basic_sVector<int>& size = data->getDataSize(unsigned(frame));
    m_textureWidth = std::uint32_t(size.x.toInt());
    m_textureHeight = std::uint32_t(size.y.toInt());
    m_textureByteSize = TextureVramManager::calcTexSize(data->getFormat(), m_textureWidth, m_textureHeight);
    if (!loaded && drawable(*data)) {
        const void* pixels = (f->flags & SpriteResourceData::FRAME_PACKED) ? unpacked : f->data;
        if (pixels && m_textureWidth && m_textureHeight)
            tex->addGLES(f->textureKey, pixels, m_textureByteSize, nullptr,
                         TextureVramManager::convertToNativeTextureFormat(data->getFormat()), m_textureWidth,
                         m_textureHeight, 0);
    }
    delete[] unpacked;
}

void BillboardNewSprite::render(const basic_sVector<int>& position, int depth)
{
    SpriteResourceData* data = m_resource.get();
    CommandBufferGLES* cb = theDSLib->commandBuffer;
    TextureVramManager* tex = theDSLib->textureVramManager;
    if (!data || !cb || !tex || m_opacity <= MAX_UNDRAWN_OPACITY || !drawable(*data)) return;
    SpriteResourceData::FrameInfo* f = data->getFrame(unsigned(m_currentFrame));
    if (!f || m_textureWidth == 0 || m_textureHeight == 0) return;

    std::uint32_t texture = tex->textureLoadedGLES(f->textureKey);
    if (texture == 0) texture = upload();

    CommandVertex* v = cb->allocVertices(4);
    CommandEntry* e = cb->allocCommandEntry();
    e->texture = texture;
    e->vertices = v;
    e->indexCount = 6;

    // The frame rectangle in the sprite's own space, in 20.12 (a packed
    // frame is decoded once for it, after any upload above has done so).
    data->getFrameGeometry(unsigned(m_currentFrame));
    const std::int32_t* global = cb->getGlobalModelviewTranslate();
    const QuadSource source{f->displaySize,    f->origin, m_textureWidth, m_textureHeight,
                            data->getFormat(), position,  depth,          global};
    std::int32_t inputs[LastQuad::kInputs];
    listInputs(source, inputs);
    LastQuad& last = m_lastQuad;
    if (last.data == data && last.frame == f && quadmath::sameWords(inputs, last.inputs, LastQuad::kInputs)) {
        e->flags = last.flags;
        e->indexCount = last.indexCount;
        std::copy(last.vertices, last.vertices + 4, v);
        return;
    }
    e->flags = layQuad(source, v);
    if (!cutToClip(v)) e->indexCount = 0;

    last.data = data;
    last.frame = f;
    std::copy(inputs, inputs + LastQuad::kInputs, last.inputs);
    last.flags = e->flags;
    last.indexCount = e->indexCount;
    std::copy(v, v + 4, last.vertices);
}

void BillboardNewSprite::clipColumns(int left, int right)
{
    m_clipLeft = left;
    m_clipRight = right;
}

// The corners come in rows, (0, 1) with (1, 1) and (0, 0) with (1, 0). A
// quad on the screen's axes has two edges across the columns: its rows when
// it stands unturned or half turned, the pairs (0, 2) and (1, 3) when it lies
// a quarter turned. Cutting both edges at the same columns, the texture
// coordinates following, keeps the quad a rectangle whose picture stands
// where it stood.
bool BillboardNewSprite::cutToClip(CommandVertex v[4]) const
{
    if (m_clipLeft == INT_MIN && m_clipRight == INT_MAX) return true;
    if (m_clipLeft >= m_clipRight) return false; // an empty or reversed span shows nothing
    int edges[2][2];
    if (v[0].x == v[2].x && v[1].x == v[3].x && v[0].x != v[1].x)
        edges[0][0] = 0, edges[0][1] = 1, edges[1][0] = 2, edges[1][1] = 3;
    else if (v[0].x == v[1].x && v[2].x == v[3].x && v[0].x != v[2].x)
        edges[0][0] = 0, edges[0][1] = 2, edges[1][0] = 1, edges[1][1] = 3;
    else
        return true; // turned off the axes (or no wider than a line): drawn whole
    const float left = float(m_clipLeft), right = float(m_clipRight);
    const float low = std::min(v[0].x, v[3].x), high = std::max(v[0].x, v[3].x);
    if (high <= left || low >= right) return false;
    if (low >= left && high <= right) return true;
    for (const auto& edge : edges) {
        CommandVertex& a = v[edge[0]];
        CommandVertex& b = v[edge[1]];
        const float ax = a.x, au = a.u, av = a.v, span = b.x - a.x, uSpan = b.u - a.u, vSpan = b.v - a.v;
        const auto cutAt = [&](CommandVertex& corner, float x) {
            const float t = (x - ax) / span;
            corner.x = x;
            corner.u = au + uSpan * t;
            corner.v = av + vSpan * t;
        };
        for (CommandVertex* corner : {&a, &b}) {
            if (corner->x < left)
                cutAt(*corner, left);
            else if (corner->x > right)
                cutAt(*corner, right);
        }
    }
    return true;
}

// Everything the quad is worked out from, the sprite's drawing state and
// the frame's geometry, as words to compare with the last quad's.
void BillboardNewSprite::listInputs(const QuadSource& q, std::int32_t inputs[LastQuad::kInputs]) const
{
    const std::int32_t words[LastQuad::kInputs] = {
        q.display.x.raw(),
        q.display.y.raw(),
        q.origin.x.raw(),
        q.origin.y.raw(),
        std::int32_t(q.textureWidth),
        std::int32_t(q.textureHeight),
        std::int32_t(q.format),
        std::int32_t(m_colour | std::uint32_t(std::uint16_t(m_opacity)) << 16),
        std::int32_t(m_flags | std::uint32_t(m_opaque) << 8 | std::uint32_t(m_batched) << 16),
        m_size.x.raw(),
        m_size.y.raw(),
        m_pivot.x.raw(),
        m_pivot.y.raw(),
        m_scale.x.raw(),
        m_scale.y.raw(),
        m_rotation.z.raw(),
        q.position.x.raw(),
        q.position.y.raw(),
        q.depth,
        q.global[0],
        q.global[1],
        std::int32_t(DSLIBI_BGPriorities[0]),
        m_clipLeft,
        m_clipRight,
    };
    static_assert(LastQuad::kInputs % 4 == 0, "compared four at a time");
    std::copy(words, words + LastQuad::kInputs, inputs);
}

// The command's flags: a textured quad with its colour at each vertex,
// drawn without blending when the sprite is opaque; blended by source alpha
// when its texels' alpha comes in steps (4-4-4-4 and 8-8-8-8 formats) or the
// sprite is faded, else (5-5-5-1 texels, wholly clear or opaque) as
// premultiplied colour.
std::uint16_t BillboardNewSprite::commandFlags(std::uint32_t format, std::uint8_t alpha) const
{
    constexpr std::uint32_t kFormat4444 = 2, kFormat8888 = 3;
    constexpr std::uint16_t kQuad = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_VERTEX_COLOURS;
    std::uint16_t flags;
    if (m_opaque)
        flags = kQuad | CommandBufferGLES::FLAG_BLEND_OFF;
    else if (format == kFormat4444 || format == kFormat8888 || alpha <= 254)
        flags = kQuad | CommandBufferGLES::FLAG_BLEND_ALPHA;
    else
        flags = kQuad | CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED;
    if (m_batched) flags |= CommandBufferGLES::FLAG_MERGEABLE;
    return flags;
}

// Works out the quad's four vertices; answers the command's flags.
std::uint16_t BillboardNewSprite::layQuad(const QuadSource& q, CommandVertex v[4]) const
{
    // Colour: 5-bit channels widened to bytes; alpha from the opacity.
    auto widen = [](unsigned c) { return std::uint8_t((c << 3) | (c >> 2)); };
    const std::uint8_t r = widen(m_colour & 0x1F), g = widen((m_colour >> 5) & 0x1F),
                       b = widen((m_colour >> 10) & 0x1F);
    const std::uint8_t a = std::uint8_t((m_opacity >> 4) - 1);
    const float z = -0.25f * float(DSLIBI_BGPriorities[0]) + float(q.depth) / float(fx::ONE);

    // The quad's size and its share of the texture; index 0 of u and tv is
    // the corner at 0 of the unit square, 1 the one at 1.
    const std::int64_t w = m_size.x.raw() ? m_size.x.raw() : q.display.x.raw();
    const std::int64_t h = m_size.y.raw() ? m_size.y.raw() : q.display.y.raw();
    const std::int64_t texW = fx::fromPixels64(q.textureWidth), texH = fx::fromPixels64(q.textureHeight);
    const std::int64_t uLen = texW ? fx::div64(w, texW) : 0, vLen = texH ? fx::div64(h, texH) : 0;
    std::int64_t startX, startY;
    float u[2], tv[2];
    if (m_flags & FLIP_H) {
        startX = std::int64_t(m_pivot.x.raw()) - q.origin.x.raw() - w;
        u[0] = float(uLen) / float(fx::ONE);
        u[1] = 0.0f;
    } else {
        startX = std::int64_t(q.origin.x.raw()) - m_pivot.x.raw();
        u[0] = 0.0f;
        u[1] = float(uLen) / float(fx::ONE);
    }
    if (m_flags & FLIP_V) {
        startY = std::int64_t(m_pivot.y.raw()) - q.origin.y.raw() - h;
        tv[0] = float(vLen) / float(fx::ONE);
        tv[1] = 0.0f;
    } else {
        startY = std::int64_t(q.origin.y.raw()) - m_pivot.y.raw();
        tv[0] = 0.0f;
        tv[1] = float(vLen) / float(fx::ONE);
    }

    float x[4], y[4];
    placeCorners(startX, startY, w, h, std::int64_t(q.position.x.raw()) + q.global[0],
                 std::int64_t(q.position.y.raw()) + q.global[1], x, y);
    v[0] = {x[0], y[0], z, u[0], tv[1], r, g, b, a};
    v[1] = {x[1], y[1], z, u[1], tv[1], r, g, b, a};
    v[2] = {x[2], y[2], z, u[0], tv[0], r, g, b, a};
    v[3] = {x[3], y[3], z, u[1], tv[0], r, g, b, a};
    return commandFlags(q.format, a);
}

// The corners on screen, in the order (0, 1), (1, 1), (0, 0), (1, 0) of the
// unit square: the w x h rectangle from (startX, startY), scaled and turned
// about the sprite's origin as its flags ask, then moved by (tx, ty).
void BillboardNewSprite::placeCorners(std::int64_t startX, std::int64_t startY, std::int64_t w, std::int64_t h,
                                      std::int64_t tx, std::int64_t ty, float x[4], float y[4]) const
{
    bool rotate = false;
    std::int64_t sn = 0, cs = fx::ONE;
    if (m_flags & APPLY_ROTATION) {
        const std::uint16_t angle = std::uint16_t(-m_rotation.z.toInt());
        if (angle != 0) {
            rotate = true;
            sn = SinCosTable16[2 * (angle >> 4)];
            cs = SinCosTable16[2 * (angle >> 4) + 1];
        }
    }
    const bool scale = (m_flags & APPLY_SCALE) != 0;
    if (!rotate) {
        // Each corner's x depends on its x alone and its y on its y alone:
        // two of each are worked out.
        std::int64_t x0 = startX, x1 = startX + w, y0 = startY, y1 = startY + h;
        if (scale) {
            x0 = fx::mul64(x0, m_scale.x.raw());
            x1 = fx::mul64(x1, m_scale.x.raw());
            y0 = fx::mul64(y0, m_scale.y.raw());
            y1 = fx::mul64(y1, m_scale.y.raw());
        }
        const float left = float(x0 + tx) / float(fx::ONE), right = float(x1 + tx) / float(fx::ONE);
        const float top = float(y0 + ty) / float(fx::ONE), bottom = float(y1 + ty) / float(fx::ONE);
        x[0] = x[2] = left;
        x[1] = x[3] = right;
        y[0] = y[1] = bottom;
        y[2] = y[3] = top;
        return;
    }
    static const int kCorners[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        std::int64_t cx = startX + kCorners[i][0] * w;
        std::int64_t cy = startY + kCorners[i][1] * h;
        if (scale) {
            cx = fx::mul64(cx, m_scale.x.raw());
            cy = fx::mul64(cy, m_scale.y.raw());
        }
        x[i] = float(fx::floorProduct64(cx * cs - cy * sn) + tx) / float(fx::ONE);
        y[i] = float(fx::floorProduct64(cx * sn + cy * cs) + ty) / float(fx::ONE);
    }
}

void BillboardNewSprite::setPalette(const ResourceRef<ResourceData, 0>&, int, int)
{}
void BillboardNewSprite::setPalette(const void*, int, int)
{}
void BillboardNewSprite::resetPalette()
{}

} // namespace dslib
