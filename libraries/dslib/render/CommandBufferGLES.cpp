#include "dslib/render/CommandBufferGLES.h"

#include "dslib/render/GLStateCache.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

namespace dslib {

namespace {

const std::int32_t kUnitQuad[4][3] = {
    {0, 0, 4096},
    {4096, 0, 4096},
    {0, 4096, 4096},
    {4096, 4096, 4096},
};

const std::uint16_t kQuadPattern[6] = {0, 1, 2, 1, 3, 2};

// The largest vertex index that the first `count` static quad indices use.
unsigned highestStaticIndex(unsigned count) {
    const unsigned quad = (count - 1) / 6;
    unsigned high = 0;
    for (unsigned i = 0; i <= (count - 1) % 6; ++i)
        high = std::max<unsigned>(high, kQuadPattern[i]);
    return quad * 4 + high;
}

GLenum primitiveOf(std::uint16_t flags) {
    switch (flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK) {
    case CommandBufferGLES::FLAG_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case CommandBufferGLES::FLAG_LINES: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

}  // namespace

CommandBufferGLES::CommandBufferGLES()
    : m_modelviewTranslate{0, 0, 0},
      m_textureTranslate{0, 0, 0},
      m_commandCount(0),
      m_vertexTotal(0),
      m_vertexBlock(0),
      m_vertexCount(0),
      m_matrixIndex(0) {
    m_commandBlocks.emplace_back(new CommandEntry[COMMAND_POOL_SIZE]());
    m_vertexBlocks.push_back({std::unique_ptr<CommandVertex[]>(new CommandVertex[VERTEX_POOL_SIZE]()),
                              VERTEX_POOL_SIZE});
    for (unsigned q = 0; q < QUAD_INDEX_COUNT / 6; ++q)
        for (unsigned i = 0; i < 6; ++i)
            m_quadIndices[q * 6 + i] = static_cast<std::uint16_t>(q * 4 + kQuadPattern[i]);
    std::memset(m_batchIndices, 0, sizeof m_batchIndices);
    std::memcpy(m_batchIndices, kQuadPattern, sizeof kQuadPattern);
    std::memset(m_matrices, 0, sizeof m_matrices);
}

CommandBufferGLES::~CommandBufferGLES() = default;

void CommandBufferGLES::beginCommandBuffer() {
    m_commandCount = 0;
    m_vertexTotal = 0;
    m_vertexBlock = 0;
    m_vertexCount = 0;
    m_matrixIndex = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
}

CommandEntry* CommandBufferGLES::getCommandEntry(std::uint32_t index) {
    if (index >= m_commandBlocks.size() * COMMAND_POOL_SIZE)
        return nullptr;
    return &m_commandBlocks[index / COMMAND_POOL_SIZE][index % COMMAND_POOL_SIZE];
}

CommandEntry* CommandBufferGLES::allocCommandEntry() {
    if (m_commandCount >= m_commandBlocks.size() * COMMAND_POOL_SIZE)
        m_commandBlocks.emplace_back(new CommandEntry[COMMAND_POOL_SIZE]());
    CommandEntry* entry = getCommandEntry(m_commandCount++);
    std::memset(entry, 0, sizeof *entry);
    return entry;
}

CommandVertex* CommandBufferGLES::allocVertices(unsigned n) {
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

std::int32_t* CommandBufferGLES::allocMatrix(const void*) {
    std::int32_t* m = m_matrices[m_matrixIndex];
    m_matrixIndex = static_cast<std::uint16_t>((m_matrixIndex + 1) % MATRIX_POOL_SIZE);
    return m;
}

const std::int32_t (*CommandBufferGLES::getStaticQuadVertsFx32())[3] { return kUnitQuad; }

void CommandBufferGLES::setGlobalModelviewTranslate(std::int32_t x, std::int32_t y, std::int32_t z) {
    m_modelviewTranslate[0] = x;
    m_modelviewTranslate[1] = y;
    m_modelviewTranslate[2] = z;
}

void CommandBufferGLES::setGlobalTextureTranslate(std::int32_t x, std::int32_t y, std::int32_t z) {
    m_textureTranslate[0] = x;
    m_textureTranslate[1] = y;
    m_textureTranslate[2] = z;
}

const CommandBufferGLES::VertexBlock* CommandBufferGLES::blockOf(const CommandVertex* v) const {
    for (const VertexBlock& block : m_vertexBlocks) {
        const CommandVertex* begin = block.vertices.get();
        if (v >= begin && v < begin + block.size)
            return &block;
    }
    return nullptr;
}

void CommandBufferGLES::drawEntry(CommandEntry& entry) {
    const CommandVertex* v = entry.vertices;
    glVertexPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->x);

    if (entry.flags & FLAG_TEXTURED) {
        statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(CommandVertex), &v->u);
        statecache_glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, entry.texture);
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

    switch (entry.flags & FLAG_BLEND_MASK) {
    case FLAG_BLEND_OFF:
        statecache_glDisable(GL_BLEND);
        break;
    case FLAG_BLEND_ALPHA:
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case FLAG_BLEND_PREMULTIPLIED:
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:  // as the previous command left it
        break;
    }

    const std::uint16_t* indices = entry.indices ? entry.indices : m_quadIndices;
    glDrawElements(primitiveOf(entry.flags), entry.indexCount, GL_UNSIGNED_SHORT, indices);
}

void CommandBufferGLES::endCommandBuffer() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    for (std::uint32_t i = 0; i < m_commandCount; ++i) {
        CommandEntry& entry = *getCommandEntry(i);
        if (entry.indexCount == 0 || entry.vertices == nullptr)
            continue;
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
                if (!block || other.vertices < entry.vertices || blockOf(other.vertices) != block)
                    continue;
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
            if (count == 0)
                continue;
            entry.indexCount = static_cast<std::uint16_t>(count);
        }
        drawEntry(entry);
    }
}

}  // namespace dslib
