/*
 * Serves PNG pictures as one-frame sprites. create() takes the picture's file name from the
 * resource name, decodes the file and hands a copy of its pixels to a loader. The loader's
 * loadData() later builds the sprite from that copy, padded to texture size, and registers the
 * texture if its key is not loaded yet. Each loader draws its key from the factory's range once,
 * at construction, so loading again uses the same key.
 */
#include "dslib/data/CorvaneSystemResource.h"

#include "app/CSystemData.h"
#include "app/CTexturePNG.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/TexKeyBases.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"

#include <cstring>

namespace dslib {

// The base most recently taken by a factory; releasing the range does not reset it.
std::uint32_t CorvaneSystemResourceFactory::ms_lastTexKeyOffset = 0;

namespace {

const char kMarker[] = "corvanesys";
// Pictures wider or taller than this cannot become a texture.
constexpr std::uint32_t kMaxSide = 16384;

} // namespace

namespace {

// One key range per live factory, below the archives' keys.
TexKeyBases& systemKeyBases()
{
    // Built on first use, so a factory constructed during static initialisation finds it ready.
    static TexKeyBases bases(CorvaneSystemResourceFactory::KEY_RANGE, CorvaneSystemResourceFactory::KEY_RANGE,
                             RdtResourceFactory::KEY_RANGE);
    return bases;
}

} // namespace

CorvaneSystemResourceFactory::CorvaneSystemResourceFactory() : ResourceFactory("CorvaneSystemResource")
{
    m_texKeyBase = systemKeyBases().take();
    if (m_texKeyBase)
        ms_lastTexKeyOffset = m_texKeyBase;
    else
        OSi_Printf("CorvaneSystemResourceFactory: no texture key range left; system art is not served\n");
}

CorvaneSystemResourceFactory::~CorvaneSystemResourceFactory()
{
    systemKeyBases().release(m_texKeyBase);
}

// The mask acts as a modulo only while KEY_RANGE is a power of two. Offsets run 0x20, 0x40 and so
// on, then wrap to 0x20, skipping 0 so that the bare base is not handed out.
std::uint32_t CorvaneSystemResourceFactory::nextTextureKey()
{
    // Steps of 32 give every key a home slot of its own in the texture table.
    m_keyCounter = (m_keyCounter + 0x20) & (KEY_RANGE - 1);
    if (m_keyCounter == 0) m_keyCounter = 0x20;
    return m_texKeyBase + m_keyCounter;
}

ResourceRef<ResourceData, 0> CorvaneSystemResourceFactory::create(const std::string& name)
{
    const std::size_t at = name.find(kMarker);
    if (at == std::string::npos || !m_texKeyBase) return {};
    // The -1 drops the terminating zero that sizeof counts, so a name ending in "corvanesyslogo"
    // asks for "logo.png".
    const std::string fileName = name.substr(at + sizeof kMarker - 1) + ".png";
    const Glib::ustring path = CSystemData::Instance()->FindArt(fileName);
    if (path.empty()) return {};
    CTexturePNG* picture = new CTexturePNG(path, false, true, true);
    ResourceRef<ResourceData, 0> made;
    const int layout = picture->GetFormat();
    const std::uint32_t w = picture->GetWidth(), h = picture->GetHeight();
    if ((layout == CTexturePNG::kFormatRGBA || layout == CTexturePNG::kFormatRGB) && w > 0 && h > 0 && w <= kMaxSide &&
        h <= kMaxSide && picture->GetData()) {
        const bool rgba = layout == CTexturePNG::kFormatRGBA;
        // Widened before multiplying; the side limit keeps the largest RGBA picture at 16384 *
        // 16384 * 4 bytes, which is 2^30.
        const std::size_t bytes = std::size_t(w) * h * (rgba ? 4 : 3);
        if (picture->GetDataSize() >= bytes) {
            // Copied because the picture is deleted below, while the loader needs the pixels
            // whenever it loads.
            std::vector<std::uint8_t> pixels(picture->GetData(), picture->GetData() + bytes);
            made = ResourceRef<ResourceData, 0>(
                new CorvaneSystemSpriteResourceLoader(this, w, h, rgba, std::move(pixels)));
        }
    } else {
        OSi_Printf("CorvaneSystemResourceFactory: '%s' is not an RGB or RGBA picture\n", fileName.c_str());
    }
    delete picture;
    return made;
}

CorvaneSystemSpriteResourceLoader::CorvaneSystemSpriteResourceLoader(CorvaneSystemResourceFactory* factory,
                                                                     std::uint32_t width, std::uint32_t height,
                                                                     bool fourBytePixels,
                                                                     std::vector<std::uint8_t> pixels)
    : m_factory(factory), m_pixels(std::move(pixels)), m_width(width), m_height(height),
      m_fourBytePixels(fourBytePixels), m_textureKey(factory ? factory->nextTextureKey() : 0)
{}

CorvaneSystemSpriteResourceLoader::~CorvaneSystemSpriteResourceLoader()
{
    if (getLoadCount() > 0) {
        delete m_data;
        dropData();
    }
}

ResourceData* CorvaneSystemSpriteResourceLoader::loadData() const
{
    SpriteResourceData* sprite = new SpriteResourceData();
    // The same 3 goes to calcTexSize and convertToNativeTextureFormat below; the three must agree,
    // as they describe one image.
    sprite->setFormat(3);
    const std::uint32_t W = SpriteResourceData::textureSide(m_width);
    const std::uint32_t H = SpriteResourceData::textureSide(m_height);
    SpriteResourceData::FrameInfo f{};
    f.flags = SpriteResourceData::FRAME_GEOMETRY;
    f.displaySize = basic_sVector<int>::fromRaw(fx::fromPixels(int(m_width)), fx::fromPixels(int(m_height)), 0);
    f.textureSize = basic_sVector<int>::fromRaw(fx::fromPixels(int(W)), fx::fromPixels(int(H)), 0);
    f.textureKey = m_textureKey;
    // The trailing parentheses zero the image, so the area beyond the picture's width and height
    // stays fully transparent.
    f.data = new std::uint8_t[std::size_t(W) * H * 4]();
    const std::size_t srcRow = std::size_t(m_width) * (m_fourBytePixels ? 4 : 3);
    for (std::uint32_t r = 0; r < m_height; ++r) {
        const std::uint8_t* src = m_pixels.data() + r * srcRow;
        // Rows are W pixels apart here but m_width apart in the source. An RGB picture 100 wide in
        // a texture 128 wide reads 300 bytes per row and steps 512.
        std::uint8_t* dst = f.data + std::size_t(r) * W * 4;
        if (m_fourBytePixels) {
            std::memcpy(dst, src, srcRow);
        } else {
            for (std::uint32_t x = 0; x < m_width; ++x) {
                dst[x * 4] = src[x * 3];
                dst[x * 4 + 1] = src[x * 3 + 1];
                dst[x * 4 + 2] = src[x * 3 + 2];
                // RGB pixels carry no alpha, so they are made opaque.
                dst[x * 4 + 3] = 255;
            }
        }
    }
    sprite->setFrames({f});
    sprite->setOwnsFrameData(true); // no block cache holds the image: it goes with the sprite

    TextureVramManager* tex = theDSLib ? theDSLib->textureVramManager : nullptr;
    // The check keeps a repeated load from adding the same key twice. Without a texture manager
    // the sprite is still returned, just not registered.
    if (tex && tex->textureLoadedGLES(f.textureKey) == 0)
        tex->addGLES(f.textureKey, f.data, TextureVramManager::calcTexSize(3, W, H), nullptr,
                     TextureVramManager::convertToNativeTextureFormat(3), W, H);

    // The parameters get the picture's own size, not the padded W and H.
    sprite->setParams(ResourceRef<ParamsResourceData, 0>(
        new CorvaneFakeParamsResourceLoader(std::int32_t(m_width), std::int32_t(m_height))));
    return sprite;
}

} // namespace dslib
