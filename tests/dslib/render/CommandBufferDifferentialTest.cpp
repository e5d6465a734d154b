// Seeded random frames of every kind of primitive the command buffer takes,
// drawn through the command buffer (with all its shortcuts) and through
// plain GL exactly as the queue asks (every entry in queue order, mergeable
// quads with the first of their texture, blend-keep following the last
// entry drawn, linear filtering, the colour multiplied in, the textures as
// they came), and compared pixel for pixel, frame after frame.

#include "GlCallLog.h"
#include "PlainTexture.h"

#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/PlainDraw.h"

#include <gtest/gtest.h>

#include <GLES/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace command_buffer_differential_test {

using dslib::CommandBufferGLES;
using dslib::CommandEntry;
using dslib::CommandVertex;
using testsupport::GlContext;

namespace {

constexpr int kScreenW = 320, kScreenH = 240;

// The rasteriser's fast path for 2D work is chosen per 64x64 tile from every
// command drawn in the tile, and interpolates a gradient's colours there with
// its own rounding: any shortcut that changes what a tile holds (a command
// left out, cut by a scissor box or shrunk) may move a gradient drawn nearby
// by up to two levels. With that path off (LP_PERF=no_rast_linear, the
// CTest entry "exact_differential") every pixel must match exactly; on the
// path the title runs on, to within those two levels, which no fault of the
// pass (a wrong place, picture, colour or blending) stays within.
constexpr int kTileRounding = 2;

bool driverRoundsByTile()
{
    const char* perf = std::getenv("LP_PERF");
    return !(perf && std::strstr(perf, "no_rast_linear"));
}

constexpr std::uint16_t TEXTURED = CommandBufferGLES::FLAG_TEXTURED;
constexpr std::uint16_t COLOURS = CommandBufferGLES::FLAG_VERTEX_COLOURS;
constexpr std::uint16_t OFF = CommandBufferGLES::FLAG_BLEND_OFF;
constexpr std::uint16_t ALPHA = CommandBufferGLES::FLAG_BLEND_ALPHA;
constexpr std::uint16_t PREMULTIPLIED = CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED;
constexpr std::uint16_t KEEP = CommandBufferGLES::FLAG_BLEND_KEEP;
constexpr std::uint16_t STRIP = CommandBufferGLES::FLAG_TRIANGLE_STRIP;
constexpr std::uint16_t LINES = CommandBufferGLES::FLAG_LINES;
constexpr std::uint16_t TRIANGLES_ALT = CommandBufferGLES::FLAG_TRIANGLES_ALT;
constexpr std::uint16_t MERGEABLE = CommandBufferGLES::FLAG_MERGEABLE;

// The index lists of the primitives that bring their own.
const std::uint16_t kStripIndices[4] = {0, 1, 2, 3};
const std::uint16_t kLineIndices[4] = {0, 1, 2, 3};
// Triangles with lists of their own: a quad wound the other way, one
// triangle, a quad whose second triangle comes first.
const std::uint16_t kQuadReversed[6] = {2, 1, 0, 2, 3, 1};
const std::uint16_t kOneTriangle[3] = {0, 3, 2};
const std::uint16_t kQuadSwapped[6] = {1, 3, 2, 0, 1, 2};
struct IndexList {
    const std::uint16_t* indices;
    std::uint16_t count;
};
const IndexList kTriangleLists[] = {{kQuadReversed, 6}, {kOneTriangle, 3}, {kQuadSwapped, 6}};

// The vertices of a block of the command buffer's pool.
constexpr int kBlockVertices = int(CommandBufferGLES::VERTEX_POOL_SIZE);

// A texture as it is given to the manager, in one of the title's formats.
struct Picture {
    const char* name;
    std::uint32_t width, height, type;
    std::vector<std::uint8_t> bytes;
};

std::uint8_t byteOf(unsigned v)
{
    return std::uint8_t(v & 255);
}

void put16(std::vector<std::uint8_t>& bytes, unsigned v)
{
    const std::uint16_t t = std::uint16_t(v);
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&t), reinterpret_cast<const std::uint8_t*>(&t) + 2);
}

// The title's kinds of pictures: a full-screen panel with a clear border
// and a rim fading into it, opaque tiles, a half-clear sheet, small
// see-through sprites, washes of one colour.
std::vector<Picture> makePictures()
{
    std::vector<Picture> pictures;
    {
        Picture p{"panel", 512, 256, GL_UNSIGNED_BYTE, {}};
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x) {
                const int rim = std::min({int(x) - 12, int(y) - 12, 331 - int(x), 227 - int(y)});
                const unsigned alpha = rim < 0 ? 0 : rim >= 10 ? 255 : unsigned(rim) * 25;
                const std::uint8_t t[4] = {byteOf(x * 7 + y), byteOf(x * 3 + y * 5), byteOf(200 - y * 2),
                                           byteOf(alpha)};
                p.bytes.insert(p.bytes.end(), t, t + 4);
            }
        pictures.push_back(std::move(p));
    }
    {
        Picture p{"opaque tiles 5551", 64, 64, GL_UNSIGNED_SHORT_5_5_5_1, {}};
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
                put16(p.bytes, ((x * 5 + y) & 31) << 11 | ((x + y * 3) & 31) << 6 | ((x ^ y) & 31) << 1 | 1);
        pictures.push_back(std::move(p));
    }
    {
        Picture p{"half-clear sheet 4444", 256, 128, GL_UNSIGNED_SHORT_4_4_4_4, {}};
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
                put16(p.bytes, ((x + y) & 15) << 12 | ((x * 3) & 15) << 8 | ((y * 5) & 15) << 4 | (x < 128 ? 0 : 15));
        pictures.push_back(std::move(p));
    }
    {
        Picture p{"sprite 4444", 32, 32, GL_UNSIGNED_SHORT_4_4_4_4, {}};
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
                put16(p.bytes, ((x * 5 + y) & 15) << 12 | ((x + y * 3) & 15) << 8 | ((x * y) & 15) << 4 |
                                   (x >= 28 || y < 3 ? 0
                                    : x < 12         ? 15
                                                     : (x + y) & 15));
        pictures.push_back(std::move(p));
    }
    pictures.push_back({"opaque wash 4444", 1, 1, GL_UNSIGNED_SHORT_4_4_4_4, {0x4F, 0xC8}});
    {
        Picture p{"see-through wash", 8, 8, GL_UNSIGNED_BYTE, {}};
        for (int i = 0; i < 64; ++i)
            p.bytes.insert(p.bytes.end(), {40, 200, 90, 100});
        pictures.push_back(std::move(p));
    }
    {
        Picture p{"opaque picture", 128, 128, GL_UNSIGNED_BYTE, {}};
        for (unsigned i = 0; i < p.width * p.height; ++i)
            p.bytes.insert(p.bytes.end(), {byteOf(i * 13), byteOf(i / 29), byteOf(i / 11), 255});
        pictures.push_back(std::move(p));
    }
    return pictures;
}

// One queued primitive: four vertices, its flags, its texture (an index of
// the pictures, -1 for none), its index count and own index list, the
// earlier primitive whose vertices it is queued with (-1: its own; a copy
// of them in `v`), and how many vertices are taken (and left unused) before
// its own, to bring it to the end of a block of the pool.
struct Prim {
    std::array<CommandVertex, 4> v;
    std::uint16_t flags;
    int picture;
    std::uint16_t indexCount;
    const std::uint16_t* indices;
    int shares = -1;
    int padding = 0;
};

// The block of the pool each primitive's vertices lie in, as the command
// buffer hands out runs: a run that does not fit in what is left of a block
// goes whole to the next.
std::vector<int> blocksOf(const std::vector<Prim>& prims)
{
    std::vector<int> blocks;
    int block = 0, used = 0;
    const auto take = [&](int n) {
        if (used + n > kBlockVertices) ++block, used = 0;
        used += n;
    };
    for (const Prim& p : prims) {
        if (p.shares >= 0) {
            blocks.push_back(blocks[std::size_t(p.shares)]);
            continue;
        }
        if (p.padding > 0) take(p.padding);
        take(4);
        blocks.push_back(block);
    }
    return blocks;
}

class FrameMaker {
public:
    FrameMaker(std::uint32_t seed, const std::vector<Picture>& pictures) : m_random(seed), m_pictures(pictures) {}

    std::vector<Prim> frame()
    {
        std::vector<Prim> prims;
        const int count = between(6, 26);
        while (int(prims.size()) < count) {
            switch (between(0, 15)) {
            case 0: // something never drawn, then commands that keep the blending
                if (chance(2)) prims.push_back(fullScreen());
                prims.push_back(any());
                prims.back().indexCount = 0;
                prims.back().flags = std::uint16_t((prims.back().flags & ~KEEP) | (chance(2) ? OFF : blend()));
                for (int n = between(1, 3); n-- > 0;)
                    prims.push_back(keeping(large()));
                break;
            case 1: { // a batch of mergeable quads, the last with blending of its own, then blend-keep
                const int picture = between(0, int(m_pictures.size()) - 1);
                if (chance(2)) prims.push_back(fullScreen());
                for (int n = between(2, 3); n-- > 0;) {
                    prims.push_back(quad(picture));
                    prims.back().flags |= MERGEABLE;
                    if (chance(2)) prims.push_back(any());
                }
                prims.back().flags = std::uint16_t((prims.back().flags & ~KEEP) | (chance(2) ? OFF : blend()));
                for (int n = between(1, 2); n-- > 0;)
                    prims.push_back(keeping(large()));
                break;
            }
            case 2: prims.push_back(fullScreen()); break;
            case 6: // commands queued with the vertices of an earlier one
                if (prims.empty()) break;
                for (int n = between(1, 2); n-- > 0;) {
                    Prim p = any();
                    const int earlier = between(0, int(prims.size()) - 1);
                    const Prim& shared = prims[std::size_t(earlier)];
                    p.v = shared.v;
                    p.shares = shared.shares >= 0 ? shared.shares : earlier;
                    // (A batch lays its quads' vertices after its first.)
                    p.flags &= std::uint16_t(~MERGEABLE);
                    prims.push_back(p);
                }
                break;
            case 7: { // runs of quads and batches across the end of a block of the pool
                Prim p = any();
                p.padding = kBlockVertices - between(2, 14) * 4 + (chance(2) ? 0 : 2);
                prims.push_back(p);
                const int picture = between(0, int(m_pictures.size()) - 1);
                for (int n = between(3, 6); n-- > 0;) {
                    prims.push_back(chance(2) ? quad(picture) : any());
                    if (chance(2)) prims.back().flags |= MERGEABLE;
                }
                break;
            }
            case 8: { // a large picture under a large opaque cover: drawn in bands around it
                prims.push_back(chance(2) ? large() : fullScreen());
                if (chance(2)) prims.push_back(any());
                prims.push_back(cover());
                break;
            }
            case 9: prims.push_back(ownTriangles()); break;
            case 3:
            case 4: prims.push_back(large()); break;
            case 5: { // a run of equal quads one after another
                Prim p = any();
                if (p.indices || p.indexCount != 6) break;
                for (int n = between(2, 4); n-- > 0;) {
                    prims.push_back(p);
                    for (CommandVertex& c : p.v)
                        c.x += float(between(-4, 12));
                }
                break;
            }
            default: prims.push_back(any()); break;
            }
        }
        return prims;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int inN) { return between(1, inN) == 1; }

    std::uint16_t blend()
    {
        const std::uint16_t b[] = {OFF, ALPHA, ALPHA, PREMULTIPLIED, KEEP};
        return b[between(0, 4)];
    }

    Prim keeping(Prim p)
    {
        p.flags = std::uint16_t(p.flags | KEEP);
        return p;
    }

    // Vertex colours: opaque white, a tint, faded, or a colour of each
    // corner (sometimes see-through).
    void colour(Prim& p)
    {
        const int kind = between(0, 5);
        std::uint8_t c[4] = {255, 255, 255, 255};
        if (kind == 1) c[0] = 200, c[1] = 120;
        if (kind == 2) c[3] = std::uint8_t(between(0, 254));
        for (int i = 0; i < 4; ++i) {
            CommandVertex& v = p.v[std::size_t(i)];
            v.r = c[0], v.g = c[1], v.b = c[2], v.a = c[3];
            if (kind >= 4) {
                v.r = byteOf(unsigned(between(0, 255)));
                v.g = byteOf(unsigned(between(0, 255)));
                v.b = byteOf(unsigned(between(0, 255)));
                v.a = chance(2) ? 255 : byteOf(unsigned(between(200, 255)));
            }
        }
        if (!chance(8)) p.flags |= COLOURS;
    }

    static void corners(Prim& p, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
    {
        p.v[0] = {x0, y0, 0, u0, v0, 0, 0, 0, 0};
        p.v[1] = {x1, y0, 0, u1, v0, 0, 0, 0, 0};
        p.v[2] = {x0, y1, 0, u0, v1, 0, 0, 0, 0};
        p.v[3] = {x1, y1, 0, u1, v1, 0, 0, 0, 0};
    }

    Prim blank(int picture)
    {
        Prim p{};
        p.picture = picture;
        p.indexCount = 6;
        p.flags = std::uint16_t((picture >= 0 ? TEXTURED : 0) | blend());
        if (chance(10)) p.flags |= TRIANGLES_ALT;
        return p;
    }

    // A textured quad laid one texel per pixel on whole pixels (now and then
    // shifted by part of a pixel, or past the texture's edge), in any of its
    // orientations.
    Prim oneToOne(int picture, int maxSize)
    {
        Prim p = blank(picture);
        const Picture& pic = m_pictures[std::size_t(picture)];
        const int w = std::min(int(pic.width), between(1, maxSize)), h = std::min(int(pic.height), between(1, maxSize));
        int s = between(0, int(pic.width) - w), t = between(0, int(pic.height) - h);
        if (chance(8)) s -= between(1, 6);
        float x = float(between(-40, kScreenW - 8)), y = float(between(-40, kScreenH - 8));
        if (chance(6)) x += 0.5f, y += 0.25f;
        const float W = float(pic.width), H = float(pic.height);
        float x0 = x, x1 = x + float(w), y0 = y, y1 = y + float(h);
        float u0 = float(s) / W, u1 = float(s + w) / W, v0 = float(t) / H, v1 = float(t + h) / H;
        if (chance(4)) std::swap(y0, y1), std::swap(v0, v1);
        if (chance(6)) std::swap(x0, x1), std::swap(u0, u1);
        corners(p, x0, y0, x1, y1, u0, v0, u1, v1);
        colour(p);
        return p;
    }

    Prim quad(int picture)
    {
        switch (between(0, 3)) {
        case 0:
        case 1: return oneToOne(picture, 140);
        case 2: return scaled(picture);
        default: return turned(picture);
        }
    }

    Prim scaled(int picture)
    {
        Prim p = blank(picture);
        const float x = float(between(-30, kScreenW)) + (chance(3) ? 0.375f : 0.0f), y = float(between(-30, kScreenH));
        const float w = float(between(2, 200)), h = float(between(2, 160));
        corners(p, x, y, x + w, y + h, float(between(-2, 6)) / 8, float(between(-2, 6)) / 8, float(between(5, 10)) / 8,
                float(between(5, 10)) / 8);
        colour(p);
        return p;
    }

    Prim turned(int picture)
    {
        Prim p = blank(picture);
        const float cx = float(between(0, kScreenW)), cy = float(between(0, kScreenH));
        const float hw = float(between(4, 90)), hh = float(between(4, 70)), a = float(between(0, 628)) / 100.0f;
        const float dx[4] = {-hw, hw, -hw, hw}, dy[4] = {-hh, -hh, hh, hh};
        corners(p, 0, 0, 0, 0, 0, 0, 1, 1);
        for (int i = 0; i < 4; ++i) {
            p.v[std::size_t(i)].x = cx + dx[i] * std::cos(a) - dy[i] * std::sin(a);
            p.v[std::size_t(i)].y = cy + dx[i] * std::sin(a) + dy[i] * std::cos(a);
        }
        colour(p);
        return p;
    }

    Prim untextured()
    {
        Prim p = blank(-1);
        const bool whole = !chance(4);
        const float x = float(between(-20, kScreenW)) + (whole ? 0 : 0.5f), y = float(between(-20, kScreenH));
        corners(p, x, y, x + float(between(1, 180)), y + float(between(1, 140)), 0, 0, 0, 0);
        colour(p);
        return p;
    }

    Prim lineOrStrip()
    {
        Prim p = turned(chance(2) ? -1 : between(0, int(m_pictures.size()) - 1));
        p.flags = std::uint16_t((p.flags & ~CommandBufferGLES::FLAG_PRIMITIVE_MASK) | (chance(2) ? LINES : STRIP));
        if (chance(2)) {
            p.indices = (p.flags & LINES) ? kLineIndices : kStripIndices;
            p.indexCount = 4;
        }
        return p;
    }

    // Triangles of a quad with an index list of their own.
    Prim ownTriangles()
    {
        Prim p = chance(3) ? untextured() : quad(between(0, int(m_pictures.size()) - 1));
        const IndexList& list = kTriangleLists[between(0, 2)];
        p.indices = list.indices;
        p.indexCount = list.count;
        p.flags &= std::uint16_t(~MERGEABLE);
        return p;
    }

    // A large quad that paints what is under it opaque, on whole pixels:
    // a plain colour without blending, or the opaque picture laid one texel
    // per pixel under opaque vertex colours.
    Prim cover()
    {
        Prim p;
        if (chance(2)) {
            p = untextured();
            const float x = float(between(-20, kScreenW - 100)), y = float(between(-20, kScreenH - 100));
            corners(p, x, y, x + float(between(130, 240)), y + float(between(130, 200)), 0, 0, 0, 0);
            colour(p);
            p.flags = std::uint16_t((p.flags & ~KEEP & ~CommandBufferGLES::FLAG_PRIMITIVE_MASK) | OFF);
        } else {
            p = blank(6);
            const float x = float(between(-10, kScreenW - 118)), y = float(between(-10, kScreenH - 118));
            corners(p, x, y, x + 128, y + 128, 0, 0, 1, 1);
            for (CommandVertex& c : p.v)
                c.r = c.g = c.b = c.a = 255;
            p.flags = std::uint16_t((p.flags & ~KEEP & ~CommandBufferGLES::FLAG_PRIMITIVE_MASK) | COLOURS |
                                    (chance(2) ? OFF : ALPHA));
        }
        return p;
    }

    // Something large: a big picture laid one to one, or stretched.
    Prim large()
    {
        const int big[] = {0, 0, 2, 2, 6, 1};
        const int picture = big[between(0, 5)];
        return chance(3) ? scaled(picture) : oneToOne(picture, 512);
    }

    // Over the whole screen: a plain colour, a picture stretched, the panel
    // laid one to one, a wash.
    Prim fullScreen()
    {
        Prim p;
        switch (between(0, 3)) {
        case 0:
            p = untextured();
            corners(p, 0, 0, kScreenW, kScreenH, 0, 0, 0, 0);
            break;
        case 1:
            p = blank(chance(2) ? 1 : 6);
            corners(p, 0, 0, kScreenW, kScreenH, 0, 0, 1, 1);
            break;
        case 2:
            p = blank(0);
            corners(p, 0, 0, 512, 256, 0, 0, 1, 1);
            break;
        default:
            p = blank(chance(2) ? 4 : 5);
            corners(p, -3.5f, 0, kScreenW + 2, kScreenH, 0.25f, 0, 0.75f, 1);
            break;
        }
        colour(p);
        return p;
    }

    Prim any()
    {
        switch (between(0, 7)) {
        case 0:
        case 1: return untextured();
        case 2: return lineOrStrip();
        default: return quad(between(0, int(m_pictures.size()) - 1));
        }
    }

    std::mt19937 m_random;
    const std::vector<Picture>& m_pictures;
};

// Plain GL as the queue asks, from a copy of the frame's primitives. A
// mergeable quad is batched with the first of its texture in its block of
// the pool (a batch's indices count from its first quad's vertices).
void drawPlain(const std::vector<Prim>& prims, const std::vector<GLuint>& textures, const std::uint16_t* quadIndices)
{
    const std::vector<int> blocks = blocksOf(prims);
    glEnable(GL_BLEND); // as the pass finds it
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    std::vector<std::uint16_t> counts;
    for (const Prim& p : prims)
        counts.push_back(p.indexCount);
    // All the frame's vertices one after another, as the pool holds them.
    std::vector<CommandVertex> pool;
    for (const Prim& p : prims)
        pool.insert(pool.end(), p.v.begin(), p.v.end());
    for (std::size_t i = 0; i < prims.size(); ++i) {
        if (counts[i] == 0) continue;
        const Prim& p = prims[i];
        std::vector<std::uint16_t> indices(p.indices ? p.indices : quadIndices,
                                           (p.indices ? p.indices : quadIndices) + counts[i]);
        if (p.flags & MERGEABLE) {
            indices.assign(quadIndices, quadIndices + 6);
            for (std::size_t j = i + 1; j < prims.size(); ++j) {
                if (counts[j] == 0 || !(prims[j].flags & MERGEABLE) || prims[j].picture != p.picture ||
                    blocks[j] != blocks[i])
                    continue;
                for (int k = 0; k < 6; ++k)
                    indices.push_back(std::uint16_t((j - i) * 4 + quadIndices[k]));
                counts[j] = 0;
            }
        }
        if (p.flags & TEXTURED) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, textures[std::size_t(p.picture)]);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (p.flags & COLOURS) {
            glEnableClientState(GL_COLOR_ARRAY);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
        }
        switch (p.flags & KEEP) {
        case OFF: glDisable(GL_BLEND); break;
        case ALPHA:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case PREMULTIPLIED:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        default: break;
        }
        const unsigned primitive = p.flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK;
        const GLenum mode = primitive == STRIP ? GL_TRIANGLE_STRIP : primitive == LINES ? GL_LINES : GL_TRIANGLES;
        testsupport::drawVertices(&pool[i * 4], mode, GLsizei(indices.size()), indices.data(), p.flags & TEXTURED,
                                  p.flags & COLOURS);
    }
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void queue(CommandBufferGLES& cb, const std::vector<Prim>& prims, const std::vector<GLuint>& textures)
{
    std::vector<CommandVertex*> runs;
    for (const Prim& p : prims) {
        if (p.shares < 0 && p.padding > 0) cb.allocVertices(unsigned(p.padding));
        CommandVertex* run = p.shares >= 0 ? runs[std::size_t(p.shares)] : cb.allocVertices(4);
        runs.push_back(run);
        CommandEntry* e = cb.allocCommandEntry();
        e->flags = p.flags;
        e->texture = p.picture >= 0 ? textures[std::size_t(p.picture)] : 0;
        e->vertices = run;
        e->indexCount = p.indexCount;
        e->indices = const_cast<std::uint16_t*>(p.indices);
        std::copy(p.v.begin(), p.v.end(), run);
    }
}

std::string describe(const std::vector<Prim>& prims)
{
    std::ostringstream out;
    for (const Prim& p : prims) {
        out << "  flags 0x" << std::hex << p.flags << std::dec << " picture " << p.picture << " count " << p.indexCount
            << (p.indices ? " (own list)" : "");
        if (p.shares >= 0) out << " shares " << p.shares;
        if (p.padding > 0) out << " after " << p.padding << " vertices";
        for (const CommandVertex& v : p.v)
            out << " (" << v.x << "," << v.y << " uv " << v.u << "," << v.v << " rgba " << int(v.r) << "," << int(v.g)
                << "," << int(v.b) << "," << int(v.a) << ")";
        out << "\n";
    }
    return out.str();
}

} // namespace

// The pictures, each given to the texture manager and, as it came, to
// plain GL; one command buffer; a screen the title's size.
class CommandBufferDifferential : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        for (const Picture& p : pictures) {
            managed.push_back(manager.addGLES(0x00010040 + 0x20 * std::uint32_t(managed.size()), p.bytes.data(),
                                              std::uint32_t(p.bytes.size()), p.name, p.type, p.width, p.height, 0));
            plain.push_back(rendertest::plainTexture(GLsizei(p.width), GLsizei(p.height), p.type, p.bytes.data()));
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override
    {
        glDeleteTextures(GLsizei(plain.size()), plain.data());
        statecache_InitGLESCache();
    }

    // Draws the frame both ways over a grey screen and counts the pixels
    // that differ; `first` is the first of them.
    int differingPixels(const std::vector<Prim>& prims, int& first)
    {
        gl.setPixelProjection();
        gl.clear(128, 128, 128);
        statecache_InitGLESCache();
        cb.beginCommandBuffer();
        queue(cb, prims, managed);
        cb.endCommandBuffer();
        const testsupport::Image ours = gl.readPixels();
        gl.setPixelProjection();
        gl.clear(128, 128, 128);
        drawPlain(prims, plain, cb.getStaticQuadIndices());
        const testsupport::Image theirs = gl.readPixels();
        const int tolerance = driverRoundsByTile() ? kTileRounding : 0;
        int differing = 0;
        first = -1;
        for (std::size_t i = 0; i < ours.rgba.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(ours.rgba[i + c]) - int(theirs.rgba[i + c])));
            if (worst > tolerance) {
                if (first < 0) first = int(i / 4);
                ++differing;
            }
        }
        return differing;
    }

    GlContext gl{kScreenW, kScreenH};
    const std::vector<Picture> pictures = makePictures();
    dslib::TextureVramManager manager;
    std::vector<GLuint> managed, plain;
    CommandBufferGLES cb;
};

// Every seed's frames, one after another through one command buffer (what
// it keeps from frame to frame, the textures' filters and what it learnt of
// them, carries over), must come out as plain GL draws them.
TEST_F(CommandBufferDifferential, RandomFramesDrawThePixelsOfThePlainPath)
{
    constexpr std::uint32_t kSeeds = 12;
    constexpr int kFrames = 8;
    int wrongFrames = 0;
    // What the frames reach, beside the kinds of primitive (each a way the
    // pass's shortcuts once went or could go wrong).
    int shared = 0, overflowing = 0, ownTriangles = 0, scissored = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        FrameMaker maker(seed, pictures);
        for (int frame = 0; frame < kFrames; ++frame) {
            const std::vector<Prim> prims = maker.frame();
            shared += std::any_of(prims.begin(), prims.end(), [](const Prim& p) { return p.shares >= 0; });
            overflowing += blocksOf(prims).back() > 0;
            ownTriangles += std::any_of(prims.begin(), prims.end(), [](const Prim& p) {
                return p.indices && (p.flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK) != LINES &&
                       (p.flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK) != STRIP;
            });
            gltest::log().reset();
            int first = 0;
            const int differing = differingPixels(prims, first);
            scissored += gltest::log().count("glScissor") > 0;
            if (differing > 0 && ++wrongFrames <= 3)
                ADD_FAILURE() << "seed " << seed << ", frame " << frame << ": " << differing
                              << " pixels differ from plain GL, the first at (" << first % kScreenW << ", "
                              << first / kScreenW << ")\n"
                              << describe(prims);
        }
    }
    EXPECT_EQ(wrongFrames, 0) << "of " << kSeeds * kFrames << " frames";
    EXPECT_GE(shared, 5) << "frames whose commands share vertices";
    EXPECT_GE(overflowing, 5) << "frames that fill a block of vertices";
    EXPECT_GE(ownTriangles, 5) << "frames with triangles of their own index lists";
    EXPECT_GE(scissored, 5) << "frames drawn in part in scissor bands";
}

// Frames that the shortcuts once got wrong.
TEST_F(CommandBufferDifferential, KnownFramesDrawThePixelsOfThePlainPath)
{
    const auto quad = [](std::uint16_t flags, int picture, float x0, float y0, float x1, float y1,
                         std::array<std::uint8_t, 4> colour, std::uint16_t indexCount = 6) {
        Prim p{};
        p.flags = std::uint16_t(flags);
        p.picture = picture;
        p.indexCount = indexCount;
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
        for (std::size_t i = 0; i < 4; ++i)
            p.v[i] = {xs[i], ys[i], 0, us[i], vs[i], colour[0], colour[1], colour[2], colour[3]};
        return p;
    };
    const std::array<std::uint8_t, 4> white = {255, 255, 255, 255};
    constexpr std::uint16_t quadFlags = TEXTURED | COLOURS;
    // The panel laid one texel per pixel over the screen, its corners of
    // different colours: shrunk to the texels that show, with the colours
    // kept at the moved corners, its gradient was squeezed.
    Prim panel = quad(quadFlags | ALPHA, 0, 0, 0, 512, 256, {255, 255, 255, 254});
    panel.v[3].r = 130, panel.v[3].g = 138, panel.v[3].b = 165, panel.v[3].a = 255;
    // A half-clear sheet laid one texel per pixel, keeping the blending
    // before it, over a picture stretched over the screen: an entry that
    // is never drawn, or a mergeable quad drawn earlier with the first of
    // its texture, asking for no blending, made it look like an unblended
    // cover, and the picture was left out under its clear half.
    const Prim stretched = quad(quadFlags | KEEP, 1, 0, 0, kScreenW, kScreenH, white);
    const Prim sheet = quad(quadFlags | KEEP, 2, -8, 134, 248, 262, white);
    struct Frame {
        const char* name;
        std::vector<Prim> prims;
    };
    // A see-through sprite laid one texel per pixel, shrunk to the texels
    // that show, and a stretched picture queued with the same vertices,
    // which the shrinking must leave as they were.
    Prim tiles = quad(quadFlags | ALPHA, 1, 10, 10, 42, 42, white);
    tiles.shares = 0;
    const Frame frames[] = {
        {"a gradient over a trimmed quad", {panel}},
        {"vertices shared with a trimmed quad", {quad(quadFlags | ALPHA, 3, 10, 10, 42, 42, white), tiles}},
        {"blend-keep after an entry never drawn", {quad(quadFlags | OFF, 1, 0, 0, 64, 64, white, 0), stretched, sheet}},
        {"blend-keep after a merged quad",
         {quad(quadFlags | ALPHA | MERGEABLE, 3, 10, 10, 42, 42, white), stretched,
          quad(quadFlags | OFF | MERGEABLE, 3, 50, 10, 82, 42, white), sheet}},
    };
    for (const Frame& frame : frames) {
        int first = 0;
        EXPECT_EQ(differingPixels(frame.prims, first), 0)
            << frame.name << ", the first at (" << first % kScreenW << ", " << first / kScreenW << ")";
    }
}

} // namespace command_buffer_differential_test
