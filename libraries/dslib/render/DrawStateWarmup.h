#pragma once
// The GL driver (Mesa's software rasteriser) compiles a shader of its own
// the first time each combination of fixed-function state is drawn with: a
// refresh that first meets one waits tens of milliseconds for it, and on a
// first launch (no shader cache yet) every such refresh stutters. The title
// draws with a small, known set of combinations: the queue's draw pass (its
// blend choices, texturing or not, vertex colours or not, the texture
// environment and filtering it picks per quad, scissored bands), the
// background layers, and the flat immediate drawing and fade overlay. This
// lists every one and draws each once, early, where nothing on screen moves,
// with vertices far outside any view and of no area, so no pixel changes.

#include <cstdint>
#include <vector>

namespace dslib {

class TextureVramManager;

// One combination of drawing state, as the drawing code sets it in GL.
struct DrawState {
    // The vertex layout, which the driver compiles into its vertex stage.
    enum Layout : std::uint8_t {
        QUEUE, // CommandVertex: x, y, z, u, v, colour bytes (the draw pass)
        LAYER, // x, y, u, v floats (background layers)
        PLAIN, // x, y, z floats, no texture, no colours (immediate drawing, fade)
    };
    // How the pixels are combined with the screen.
    enum Blend : std::uint8_t {
        OPAQUE,        // blending off
        SOURCE_ALPHA,  // source alpha, one minus source alpha
        PREMULTIPLIED, // one, one minus source alpha
    };
    Layout layout;
    bool textured;
    bool colours; // per-vertex colour array
    Blend blend;
    bool replace;        // texture environment REPLACE (else MODULATE)
    bool nearest;        // nearest filtering (else linear)
    std::uint8_t texels; // the kind of texture upload (DrawStateWarmup::textureKinds)
    std::uint32_t primitive;
    bool scissor;

    bool operator==(const DrawState& o) const
    {
        return layout == o.layout && textured == o.textured && colours == o.colours && blend == o.blend &&
               replace == o.replace && nearest == o.nearest && texels == o.texels && primitive == o.primitive &&
               scissor == o.scissor;
    }
};

// Draws every combination the title's drawing can reach, a few per call.
class DrawStateWarmup {
public:
    // A kind of texture upload: through the texture manager (which may
    // convert the texels) or straight to GL (as the animation player
    // rewrites its layer's texture), with the GL type of the texels given.
    struct TextureKind {
        bool throughManager;
        std::uint32_t glType;
    };
    static const std::vector<TextureKind>& textureKinds();
    // Every combination: the one list the warm-up draws.
    static const std::vector<DrawState>& states();

    // The manager's textures are made through `textures` (none without it).
    explicit DrawStateWarmup(TextureVramManager* textures);
    ~DrawStateWarmup();
    DrawStateWarmup(const DrawStateWarmup&) = delete;
    DrawStateWarmup& operator=(const DrawStateWarmup&) = delete;

    // Draws the next `count` states of the list; its textures are made on the
    // first call and released after the last state. False once all are drawn.
    bool step(unsigned count);
    bool done() const { return m_next >= states().size(); }

private:
    void makeTextures();
    void releaseTextures();
    void draw(const DrawState& state);

    TextureVramManager* m_manager;
    std::vector<std::uint32_t> m_textures; // by kind; 0 where it could not be made
    std::size_t m_next = 0;
    bool m_made = false;
};

} // namespace dslib
