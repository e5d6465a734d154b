/*
 * Steps the frames of animated sprite particles and writes them as textured quads for the GLES
 * command buffer. Each update refreshes the textures, makes room for the whole particle range,
 * then walks the particles: stepFrame picks the frame or ends the particle, and writeQuad adds
 * four vertices and six indices. Vertex blocks are shared by all animations, while each animation
 * has its own index blocks and commands, since a command carries one texture. Commands hold plain
 * pointers into these blocks, so the blocks must stay alive while a command is in use.
 */
#include "dslib/particle/AnimSpriteRenderer.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/MTX.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"

#include <algorithm>
#include <utility>

namespace dslib::particle {

namespace {

constexpr unsigned kMaxFrames = 128;

constexpr std::uint16_t kCommandFlags = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_VERTEX_COLOURS |
                                        CommandBufferGLES::FLAG_BLEND_ALPHA | CommandBufferGLES::FLAG_TRIANGLES;

// A 20.12 channel (4096 = full) as 5 bits.
int fiveBits(std::int32_t value)
{
    return std::clamp(value >> 7, 0, 31);
}
// Repeats the top bits in the low ones so that the full range is reached: 0 stays 0, 16 becomes
// 132 and 31 becomes 255.
std::uint8_t widen(int c)
{
    return std::uint8_t((c << 3) | (c >> 2));
}

} // namespace

// --- animations ---

AnimSpriteRenderer::AnimInfo::AnimInfo(const ResourceRef<SpriteResourceData, 0>& sprite) : resource(sprite)
{
    // Each early return below leaves frames empty, and update passes over the particles of such an
    // animation. It still keeps its index in m_anims.
    ResourceLoader* loader = resource.getLoader();
    if (!loader) {
        OSi_Printf("AnimSpriteRenderer: an animation without a sprite is skipped\n");
        return;
    }
    loader->load();
    // Set before the type check, so the destructor gives the load back even when the resource
    // turns out not to be a sprite.
    m_loaded = true;
    const ResourceData* loaded = loader->getData();
    if (!loaded || loaded->getType() != ResourceData::kSprite) {
        OSi_Printf("AnimSpriteRenderer: %s is not a loadable sprite; its animation is skipped\n",
                   loader->getName().c_str());
        return;
    }
    SpriteResourceData* data = resource.get();

    std::int32_t center[2] = {0, 0};
    std::int32_t cell[2] = {0, 0};
    if (const ParamsResourceData* params = data->getParams()) {
        if (const Param* c = params->find("center", -1, -1)) {
            center[0] = fx::fromPixels(c->getInt(0));
            center[1] = fx::fromPixels(c->getInt(1));
        }
        if (const Param* b = params->find("bounds", -1, -1)) {
            cell[0] = fx::fromPixels(b->getInt(2) - b->getInt(0));
            cell[1] = fx::fromPixels(b->getInt(3) - b->getInt(1));
        }
    }
    cellWidth = cell[0] ? cell[0] : 0x8000;
    cellHeight = cell[1] ? cell[1] : 0x8000;
    texelType = data->getFormat() == 1 ? 0x8034u : data->getFormat() == 2 ? 0x8033u : 0u;

    // Frame numbers are compared as signed bytes: 128 frames is the most an animation can play.
    unsigned count = data->getFrameCount();
    if (count > kMaxFrames) {
        OSi_Printf("AnimSpriteRenderer: sprite %s plays only its first %u of %u frames\n", loader->getName().c_str(),
                   kMaxFrames, count);
        count = kMaxFrames;
    }
    frames.assign(count, FrameInfo{});
    if (count == 0) {
        OSi_Printf("AnimSpriteRenderer: sprite %s has no frames; its animation is skipped\n",
                   loader->getName().c_str());
        return;
    }

    const std::int32_t texW0 = data->getDataSize(0).x.toInt();
    const std::int32_t texH0 = data->getDataSize(0).y.toInt();
    const std::int32_t sx = data->getSize(0).x.toInt();
    const std::int32_t bw = fx::toPixels(cellWidth), bh = fx::toPixels(cellHeight);
    // The share of frame 0's texture that one cell covers: 0.25 for a cell of 16 pixels in a
    // texture of 64.
    const float du = texW0 ? float(bw) / float(texW0) : 0.0f;
    const float dv = texH0 ? float(bh) / float(texH0) : 0.0f;
    // Cells in a row: sx / bw rounded up, or one more when sx is a multiple of bw.
    std::int32_t cols = bw ? (sx + bw - sx % bw) / bw : 1;
    if (cols < 1) cols = 1;

    for (unsigned i = 0; i < count; ++i) {
        FrameInfo& f = frames[i];
        const basic_sVector<int> dataSize = data->getDataSize(i);
        const basic_sVector<int> size = data->getSize(i);
        const basic_sVector<int> offset = data->getDataOffset(i);
        f.texWidth = std::uint32_t(dataSize.x.toInt());
        f.texHeight = std::uint32_t(dataSize.y.toInt());
        f.dataBytes = f.texWidth * 2 * f.texHeight;
        f.frameSize[0] = size.x.raw();
        f.frameSize[1] = size.y.raw();
        // Cells run left to right, then down. With cols = 3 and du = 0.25, frame 5 is column 2 of
        // row 1, so uMin is 0.5 and uMax 0.75.
        f.uMin = float(std::int32_t(i) % cols) * du;
        f.vMin = float(std::int32_t(i) / cols) * dv;
        f.uMax = f.uMin + du;
        f.vMax = f.vMin + dv;
        const std::int32_t o[2] = {offset.x.raw(), offset.y.raw()};
        for (int k = 0; k < 2; ++k) {
            f.drawOffset[k] = o[k] - center[k];
            // The start of the span mirrored about the center. With offset 4, center 10 and size 8
            // the frame covers -6 to 2; mirrored it covers -2 to 6, and 10 - 4 - 8 = -2.
            f.flippedOffset[k] = center[k] - o[k] - f.frameSize[k];
        }
        f.texture = 0;
    }
}

// A copy takes its own load, which its destructor gives back. Index blocks and commands are not
// copied; ensureBlocks supplies them before the copy is drawn.
AnimSpriteRenderer::AnimInfo::AnimInfo(const AnimInfo& other)
    : resource(other.resource), texelType(other.texelType), cellWidth(other.cellWidth), cellHeight(other.cellHeight),
      frames(other.frames)
{
    if (ResourceLoader* loader = resource.getLoader()) {
        loader->load();
        m_loaded = true;
    }
}

AnimSpriteRenderer::AnimInfo::AnimInfo(AnimInfo&& other) noexcept
{
    swap(other);
}

// The parameter is taken by value: after the swap it holds the old contents and releases them when
// it is destroyed. Self-assignment needs no special case.
AnimSpriteRenderer::AnimInfo& AnimSpriteRenderer::AnimInfo::operator=(AnimInfo other) noexcept
{
    swap(other);
    return *this;
}

void AnimSpriteRenderer::AnimInfo::swap(AnimInfo& other) noexcept
{
    // The resource handle has no swap of its own; three copies keep the counts right.
    ResourceRef<SpriteResourceData, 0> held = resource;
    resource = other.resource;
    other.resource = held;
    std::swap(texelType, other.texelType);
    std::swap(cellWidth, other.cellWidth);
    std::swap(cellHeight, other.cellHeight);
    std::swap(indexCount, other.indexCount);
    std::swap(command, other.command);
    frames.swap(other.frames);
    std::swap(m_loaded, other.m_loaded);
    m_indexBlocks.swap(other.m_indexBlocks);
    m_commands.swap(other.m_commands);
}

AnimSpriteRenderer::AnimInfo::~AnimInfo()
{
    if (m_loaded)
        if (ResourceLoader* loader = resource.getLoader()) loader->unload();
}

// --- the renderer ---

AnimSpriteRenderer::AnimSpriteRenderer(std::uint8_t flags) : m_flags(flags)
{
    ensureBlocks(1);
}

AnimSpriteRenderer::AnimSpriteRenderer(const ResourceRef<SpriteResourceData, 0>& sprite, std::uint8_t flags)
    : AnimSpriteRenderer(flags)
{
    addResource(sprite);
}

// The body runs before m_anims is destroyed, while the animations still hold their loads and the
// frames can give their texture keys. Without theDSLib or its texture manager nothing is removed.
AnimSpriteRenderer::~AnimSpriteRenderer()
{
    TextureVramManager* tex = theDSLib ? theDSLib->textureVramManager : nullptr;
    if (tex)
        for (AnimInfo& anim : m_anims)
            if (SpriteResourceData* data = anim.resource.get())
                for (unsigned i = 0; i < anim.frames.size(); ++i)
                    if (const SpriteResourceData::FrameInfo* f = data->getFrame(i))
                        tex->removeGLES(f->textureKey, true);
}

unsigned int AnimSpriteRenderer::addResource(const ResourceRef<SpriteResourceData, 0>& sprite)
{
    m_anims.emplace_back(sprite);
    return unsigned(m_anims.size() - 1);
}

// An index past the end appends instead, so callers need the returned index: 5 with two animations
// gives 2. When replacing, the new sprite is loaded before the old one is unloaded.
unsigned int AnimSpriteRenderer::setResource(const ResourceRef<SpriteResourceData, 0>& sprite, unsigned int index)
{
    if (index >= m_anims.size()) return addResource(sprite);
    m_anims[index] = AnimInfo(sprite);
    return index;
}

// Blocks are added and kept for later updates. The command slots are cleared on each call, which
// makes every update allocate new commands. commandFor indexes m_commands, so this has to run
// before it.
void AnimSpriteRenderer::ensureBlocks(unsigned blocks)
{
    while (m_vertexBlocks.size() < blocks)
        m_vertexBlocks.emplace_back(new CommandVertex[kVerticesPerCommand]());
    for (AnimInfo& anim : m_anims) {
        while (anim.m_indexBlocks.size() < blocks)
            anim.m_indexBlocks.emplace_back(new std::uint16_t[kIndicesPerCommand]());
        anim.m_commands.assign(m_vertexBlocks.size(), nullptr);
    }
}

// Asks for each texture by key on every update and uploads only those the manager answers with 0.
// A frame that cannot be uploaded gets texture 0. The index counts restart here, before any quad
// is written.
void AnimSpriteRenderer::preloadTexPal()
{
    TextureVramManager* tex = theDSLib ? theDSLib->textureVramManager : nullptr;
    for (AnimInfo& anim : m_anims) {
        anim.indexCount = 0;
        SpriteResourceData* data = anim.resource.get();
        if (!data || !tex) continue;
        for (unsigned i = 0; i < anim.frames.size(); ++i) {
            SpriteResourceData::FrameInfo* record = data->getFrame(i);
            if (!record) continue;
            std::uint32_t name = tex->textureLoadedGLES(record->textureKey);
            if (name == 0) {
                std::uint8_t* unpacked = nullptr;
                const void* pixels = record->data;
                // Unpacked pixels belong to this function and are freed after the upload, so
                // addGLES must be done with them when it returns.
                if (record->flags & SpriteResourceData::FRAME_PACKED) pixels = unpacked = data->getDecompressedData(i);
                const basic_sVector<int>& size = data->getDataSize(i);
                const std::uint32_t w = std::uint32_t(size.x.toInt()), h = std::uint32_t(size.y.toInt());
                if (pixels && w && h)
                    name = tex->addGLES(record->textureKey, pixels,
                                        TextureVramManager::calcTexSize(data->getFormat(), w, h), nullptr,
                                        TextureVramManager::convertToNativeTextureFormat(data->getFormat()), w, h, 0);
                delete[] unpacked;
            }
            anim.frames[i].texture = name;
        }
    }
}

// Allocates the command of one animation for one vertex block when first needed in an update. Null
// means no command buffer or no frames, and writeQuad then drops the quad without using up
// vertices.
CommandEntry* AnimSpriteRenderer::commandFor(AnimInfo& anim, unsigned block)
{
    CommandEntry*& slot = anim.m_commands[block];
    if (slot) return slot;
    CommandBufferGLES* cb = theDSLib ? theDSLib->commandBuffer : nullptr;
    if (!cb || anim.frames.empty()) return nullptr;
    slot = cb->allocCommandEntry();
    slot->vertices = m_vertexBlocks[block].get();
    slot->indices = anim.m_indexBlocks[block].get();
    // The whole command draws with the texture of frame 0; other frames are picked by their
    // texture coordinates.
    slot->texture = anim.frames[0].texture;
    slot->flags = kCommandFlags;
    slot->indexCount = 0;
    if (block == 0) anim.command = slot;
    return slot;
}

// Moves to the next frame and returns false when the animation is over and the particle must die.
// Killing is tested before looping, so it wins when both are set; with neither, the particle stays
// on its end frame. The animation must have at least one frame.
bool AnimSpriteRenderer::stepFrame(Particle& p, const AnimInfo& anim) const
{
    const std::uint8_t last = std::uint8_t(anim.frames.size() - 1);
    const bool loop = (m_flags & LOOP_ALL) || (p.flags & Particle::LOOP);
    const bool kill = (m_flags & KILL_ALL_AT_END) || (p.flags & Particle::KILL_AT_END);
    if (p.flags & Particle::BACKWARDS) {
        if (p.frame == Particle::FRAME_NOT_SHOWN)
            p.frame = last; // a backwards animation starts on its last frame
        else {
            p.frame = std::uint8_t(p.frame - 1);
            // Stepping back from frame 0 wraps to 255, whose top bit marks the end.
            if (p.frame & 0x80) {
                if (kill) return false;
                p.frame = loop ? last : 0;
            }
        }
    } else {
        p.frame = std::uint8_t(p.frame + 1);
        if (std::int8_t(p.frame) > std::int8_t(last)) {
            if (kill) return false;
            p.frame = loop ? 0 : last;
        }
    }
    const SpriteResourceData* data = anim.resource.get();
    const SpriteResourceData::FrameInfo* record = data ? data->getFrame(p.frame) : nullptr;
    // update counts the ticks down before the next step, so a duration of 2 shows the frame for
    // three updates: the one that steps to it and two that count.
    p.frameTicks = record ? std::uint8_t(record->duration) : 0;
    return true;
}

void AnimSpriteRenderer::writeQuad(const Particle& p, AnimInfo& anim, const Colour& colour)
{
    const unsigned block = m_quadCount / kQuadsPerCommand;
    CommandEntry* cmd = commandFor(anim, block);
    if (!cmd) return;
    const FrameInfo& f = anim.frames[p.frame];
    const CommandBufferGLES* cb = theDSLib->commandBuffer;
    const std::int32_t* t = cb->getGlobalModelviewTranslate();

    const std::int32_t ox = (p.flags & Particle::FLIP_X) ? f.flippedOffset[0] : f.drawOffset[0];
    const std::int32_t oy = (p.flags & Particle::FLIP_Y) ? f.flippedOffset[1] : f.drawOffset[1];

    // Corners in the order (0, 1), (1, 1), (0, 0), (1, 0).
    static const int kCorners[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    std::int64_t cx[4], cy[4];
    if (!(m_flags & (ROTATE | SCALE))) {
        // The matrix below reduces to this without rotation or scale.
        const std::int64_t x0 = std::int64_t(p.position.x.raw()) + ox;
        const std::int64_t y0 = std::int64_t(p.position.y.raw()) + oy;
        for (int i = 0; i < 4; ++i) {
            cx[i] = std::int32_t(x0 + (kCorners[i][0] ? anim.cellWidth : 0));
            cy[i] = std::int32_t(y0 + (kCorners[i][1] ? anim.cellHeight : 0));
        }
    } else {
        // Each Apply call acts ahead of what the matrix already holds. A unit corner is thus sized
        // to the cell, shifted by the draw offset, scaled, rotated, and last moved to the
        // particle's position.
        Matrix43 m;
        MTX_Identity43(&m);
        if (m_flags & ROTATE) {
            using RotFn = void (*)(Matrix43*, int, int);
            const RotFn rot[3] = {MTX_RotX43, MTX_RotY43, MTX_RotZ43};
            const std::int32_t angles[3] = {p.rotation.x.raw(), p.rotation.y.raw(), p.rotation.z.raw()};
            for (int axis = 0; axis < 3; ++axis) {
                // The mask makes angles repeat every 4096 units and brings negative ones into the
                // table: -1024 becomes 3072.
                const unsigned index = unsigned(angles[axis]) & 0xFFF;
                if (index == 0) continue;
                Matrix43 r;
                rot[axis](&r, SinCosTable16[2 * index], SinCosTable16[2 * index + 1]);
                MTX_Concat43(&m, &r, &m);
            }
        }
        m.m[3][0] = p.position.x;
        m.m[3][1] = p.position.y;
        m.m[3][2] = p.position.z;
        if (m_flags & SCALE) MTX_ScaleApply43(&m, &m, p.scale.x.raw(), p.scale.y.raw(), p.scale.z.raw());
        MTX_TransApply43(&m, &m, ox, oy, 0);
        MTX_ScaleApply43(&m, &m, anim.cellWidth, anim.cellHeight, fx::ONE);
        const std::int32_t(*unit)[3] = CommandBufferGLES::getStaticQuadVertsFx32();
        for (int i = 0; i < 4; ++i) {
            const int q = kCorners[i][1] * 2 + kCorners[i][0]; // unit quad order (0,0), (1,0), (0,1), (1,1)
            const basic_Vector<int> in = basic_Vector<int>::fromRaw(unit[q][0], unit[q][1], unit[q][2]);
            basic_Vector<int> out;
            MTX_MultVec43(&in, &m, &out);
            cx[i] = out.x.raw();
            cy[i] = out.y.raw();
        }
    }

    // Swapping the coordinate ends mirrors the picture, while the flipped offset above mirrors its
    // place; the two go together.
    const bool flipU = p.flags & Particle::FLIP_X, flipV = p.flags & Particle::FLIP_Y;
    const float u0 = flipU ? f.uMax : f.uMin, u1 = flipU ? f.uMin : f.uMax;
    const float v0 = flipV ? f.vMax : f.vMin, v1 = flipV ? f.vMin : f.vMax;
    // Depth is the particle's own z: the z from the matrix is not used, and the global translation
    // is added to x and y only.
    const float z = float(p.position.z.raw()) / float(fx::ONE);
    const std::uint32_t b = m_nextVertex;
    CommandVertex* v = m_vertexBlocks[block].get() + b;
    for (int i = 0; i < 4; ++i) {
        v[i].x = float(t[0] + cx[i]) / float(fx::ONE);
        v[i].y = float(t[1] + cy[i]) / float(fx::ONE);
        v[i].z = z;
        v[i].u = kCorners[i][0] ? u1 : u0;
        v[i].v = kCorners[i][1] ? v1 : v0;
        v[i].r = colour.r;
        v[i].g = colour.g;
        v[i].b = colour.b;
        v[i].a = colour.a;
    }
    std::uint16_t* idx = anim.m_indexBlocks[block].get() + cmd->indexCount;
    // Indices count from the start of the block, as the command's vertices pointer does. Triangles
    // 0, 1, 2 and 1, 3, 2 share the edge between corners 1 and 2 and wind the same way.
    const std::uint16_t base = std::uint16_t(b);
    idx[0] = base;
    idx[1] = std::uint16_t(base + 1);
    idx[2] = std::uint16_t(base + 2);
    idx[3] = std::uint16_t(base + 1);
    idx[4] = std::uint16_t(base + 3);
    idx[5] = std::uint16_t(base + 2);
    cmd->indexCount = std::uint16_t(cmd->indexCount + 6);
    anim.indexCount += 6;
    ++m_quadCount;
    // Wraps to 0 as m_quadCount moves on to the next block, which requires a block to hold exactly
    // four vertices per quad.
    m_nextVertex = (b + 4) % kVerticesPerCommand;
}

int AnimSpriteRenderer::update(unsigned int, ParticleIterator first, ParticleIterator last)
{
    if (m_anims.empty() || first == last) return 0;
    preloadTexPal();

    // Room for every particle of the range to be drawn, 256 quads per block.
    ensureBlocks(unsigned((last - first + kQuadsPerCommand - 1) / kQuadsPerCommand));
    for (AnimInfo& anim : m_anims) {
        anim.command = nullptr;
        commandFor(anim, 0);
    }

    // One colour serves every quad unless particles carry their own.
    int red = fiveBits(first->color.x.raw()), green = fiveBits(first->color.y.raw()),
        blue = fiveBits(first->color.z.raw()), alpha = fiveBits(first->alpha);
    Colour colour{widen(red), widen(green), widen(blue), widen(alpha)};

    int kills = 0;
    ParticleIterator it = first;
    while (it != last) {
        Particle& p = *it;
        if (p.animation >= m_anims.size() || m_anims[p.animation].frames.empty()) {
            ++it;
            continue;
        }
        AnimInfo& anim = m_anims[p.animation];
        if (std::int8_t(p.frameTicks) > 0)
            --p.frameTicks;
        else if (!stepFrame(p, anim)) {
            // The iterator is not advanced here; the loop relies on killParticle to leave it at
            // the next particle.
            Action::killParticle(it, last);
            ++kills;
            continue;
        }
        ++it;

        const std::int32_t a = p.alpha >> 7;
        // An alpha below 128 comes to 0 in five bits: the particle has been stepped but takes no
        // quad.
        if (a <= 0) continue;
        // Read as a signed byte, a frame from 128 up becomes a huge unsigned number and is
        // skipped, as is one past this animation's frames, before writeQuad uses it as an index.
        if (std::uint32_t(std::int32_t(std::int8_t(p.frame))) >= anim.frames.size()) continue;
        bool changed = false;
        const int quadAlpha = std::min(a, 31);
        // Alpha is followed for every drawn particle, the other channels only with
        // PER_PARTICLE_COLOR.
        if (quadAlpha != alpha) {
            alpha = quadAlpha;
            changed = true;
        }
        if (m_flags & PER_PARTICLE_COLOR) {
            const int r = fiveBits(p.color.x.raw()), g = fiveBits(p.color.y.raw()), b = fiveBits(p.color.z.raw());
            if (r != red || g != green || b != blue) {
                red = r;
                green = g;
                blue = b;
                changed = true;
            }
        }
        if (changed) colour = Colour{widen(red), widen(green), widen(blue), widen(alpha)};
        writeQuad(p, anim, colour);
    }
    m_quadCount = 0;
    m_nextVertex = 0;
    return kills;
}

// Holds one load of the sprite for the renderer's lifetime, given back in the destructor; without
// a loader both do nothing.
StaticSpriteRenderer::StaticSpriteRenderer(const ResourceRef<SpriteResourceData, 0>& sprite) : m_sprite(sprite)
{
    if (ResourceLoader* loader = m_sprite.getLoader()) loader->load();
}

StaticSpriteRenderer::~StaticSpriteRenderer()
{
    if (ResourceLoader* loader = m_sprite.getLoader()) loader->unload();
}

} // namespace dslib::particle
