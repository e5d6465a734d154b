#pragma once
// The reference side of the drawing benches: quads laid out as the command
// buffer lays out its vertices, drawn from client arrays in runs of 64 quads.

#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "support/PlainDraw.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace benchsupport {

// Times frames of one side of a drawing bench (a class built from the
// benchmark's size N, with frame()), N items a frame.
template <class Side>
void timeFrames(benchmark::State& state)
{
    const int n = int(state.range(0));
    Side side(n);
    for (auto _ : state)
        side.frame();
    state.SetItemsProcessed(state.iterations() * n);
}

// A side x side texture of one grey, deleted with the object.
class GreyTexture {
public:
    explicit GreyTexture(int side)
    {
        std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4, 0xC0);
        glGenTextures(1, &m_name);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        statecache_forgetTexture(m_name);
    }
    ~GreyTexture() { glDeleteTextures(1, &m_name); }
    GreyTexture(const GreyTexture&) = delete;
    GreyTexture& operator=(const GreyTexture&) = delete;
    GLuint name() const { return m_name; }

private:
    GLuint m_name = 0;
};

// Quads per draw call of the plain side: llvmpipe draws a long index list
// slower than the same quads in runs of the command buffer's batch size
// (64 quads), so the plain side draws in such runs, its fastest plain way.
constexpr int kPlainQuadsPerDraw = 64;

// Sets the GL state of the command buffer's particle and sprite commands:
// textured, vertex-coloured and blended.
inline void setQuadState(const GreyTexture& texture)
{
    statecache_glEnable(GL_TEXTURE_2D);
    statecache_glBindTexture(GL_TEXTURE_2D, texture.name());
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    statecache_glEnableClientState(GL_COLOR_ARRAY);
    statecache_glEnable(GL_BLEND);
    statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Draws `quads` quads whose vertices start at `verts`, with `indices` counting
// from that first vertex, in one glDrawElements (after setQuadState).
inline void drawQuadRun(const dslib::CommandVertex* verts, int quads, const GLushort* indices)
{
    testsupport::drawVertices(verts, GL_TRIANGLES, GLsizei(quads) * 6, indices);
}

// Draws the quads of one array in runs of kPlainQuadsPerDraw.
inline void drawQuadArray(const std::vector<dslib::CommandVertex>& verts, const std::vector<GLushort>& indices,
                          const GreyTexture& texture)
{
    setQuadState(texture);
    const int quads = int(verts.size() / 4);
    for (int at = 0; at < quads; at += kPlainQuadsPerDraw)
        drawQuadRun(&verts[std::size_t(at) * 4], quads - at < kPlainQuadsPerDraw ? quads - at : kPlainQuadsPerDraw,
                    indices.data());
}

// The indices of n quads of four vertices each.
inline std::vector<GLushort> quadIndices(int n)
{
    std::vector<GLushort> indices;
    indices.reserve(std::size_t(n) * 6);
    for (int i = 0; i < n; ++i)
        for (GLushort k : {0, 1, 2, 1, 3, 2})
            indices.push_back(GLushort(i * 4 + k));
    return indices;
}

} // namespace benchsupport
