#pragma once
// Texture keys to GL textures: uploads on first use, re-uploads when a key
// is given new pixels, hands out GL names, and deletes textures that nobody
// asked for in 180 frames.

#include "dslib/render/VramManager.h"

#include <cstdint>

namespace dslib {

class TextureVramManager : public VramManager {
public:
    TextureVramManager();
    ~TextureVramManager() override;

    // What is known of one texture's texels. A caller with several questions
    // about one texture finds it once (facts) and asks each question of it;
    // it stays valid until the texture is uploaded again or deleted.
    struct Facts;

    static std::uint32_t convertToNativeTextureFormat(std::uint32_t code);
    static std::uint32_t bitsPerPixel(std::uint32_t code);
    // The width and height of a texture this manager uploaded, by GL name;
    // false for any other name.
    static bool textureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height);
    // Whether every texel of the rectangle [x0, x1) x [y0, y1) of such a
    // texture is opaque; false when unknown.
    static bool isOpaque(std::uint32_t texture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);
    // The smallest rectangle [x0, x1) x [y0, y1) holding every texel of
    // such a texture whose alpha is not 0 (empty when there is none); false
    // when unknown.
    static bool shownTexels(std::uint32_t texture, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                            std::uint32_t& y1);
    // A large rectangle [x0, x1) x [y0, y1), of whole 8 x 8 blocks of wholly
    // opaque texels, inside the given rectangle of such a texture (the
    // largest such rectangle of blocks); false when there is none or it is
    // unknown.
    static bool opaqueInside(std::uint32_t texture, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                             std::uint32_t& y1);
    // Whether every texel of such a texture is the same colour: any filter
    // then samples that colour wherever the texture is laid; false when
    // unknown.
    static bool isUniform(std::uint32_t texture);
    // The same questions asked of a texture's facts: null (a name this
    // manager did not make) answers false, as above.
    static const Facts* facts(std::uint32_t texture);
    static bool textureSize(const Facts* facts, std::uint32_t& width, std::uint32_t& height);
    static bool isOpaque(const Facts* facts, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);
    static bool shownTexels(const Facts* facts, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                            std::uint32_t& y1);
    static bool opaqueInside(const Facts* facts, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                             std::uint32_t& y1);
    static bool isUniform(const Facts* facts);
    // A texture's texels were replaced behind the manager's back: forget
    // what is known of them.
    static void texelsReplaced(std::uint32_t texture);
    static std::uint32_t calcTexSize(std::uint32_t code, std::uint32_t width, std::uint32_t height);
    // A new GL texture name, bound, sampled as every texture of the manager
    // is: linear filtering, edges clamped.
    static std::uint32_t newBoundTexture();

    // Uploads data for the key when the key is new, its data pointer moved or
    // it was marked changed; returns the GL texture name (0 for key 0 or a
    // full table). The pixels themselves are never looked at otherwise, so
    // asking every frame for an unchanged texture costs only the lookup.
    std::uint32_t addGLES(std::uint32_t key, const void* data, std::uint32_t size, const char* name,
                          std::uint32_t glType, std::uint32_t width, std::uint32_t height, std::uint32_t flag = 0);
    // The GL name of a key, resetting its age; 0 when absent.
    std::uint32_t textureLoadedGLES(std::uint32_t key);
    void removeGLES(std::uint32_t key, bool deleteTexture);
    // For pixels rewritten at the same address: the key's next addGLES
    // uploads them again. An absent key is ignored.
    void markChanged(std::uint32_t key);

    void init(std::uint32_t banks) override;
    void deinit() override;
    void preFrame() override;
    void purgeTexturesFromVRAM();
    void scheduleUploads() {}

private:
    bool upload(VramSlot& slot, const void* data, bool isNew);
};

// Console texture palettes: nothing to do on this device.
class TexturePlttVramManager : public VramManager {
public:
    void init(std::uint32_t banks) override;
    void deinit() override;
    void scheduleUploads() {}
};

} // namespace dslib
