#pragma once
// The platform's shared pictures (system art) as sprites: a resource name
// holding "corvanesys" names a PNG that the platform finds; its loader turns
// the pixels into a one-frame sprite.

#include "dslib/data/ResourceFactory.h"

#include <cstdint>
#include <vector>

namespace dslib {

class CorvaneSystemResourceFactory : public ResourceFactory {
public:
    static constexpr std::uint32_t KEY_RANGE = 0x400000;

    // Takes the lowest key range no live factory holds (see TexKeyBases).
    CorvaneSystemResourceFactory();
    ~CorvaneSystemResourceFactory() override;
    ResourceRef<ResourceData, 0> create(const std::string& name) override;
    // The platform's system art does not change while the title runs.
    bool hasSteadyContents() const override { return true; }

    std::uint32_t getTexKeyBase() const { return m_texKeyBase; }
    // A texture key of this factory's range not used by a live loader of it.
    std::uint32_t nextTextureKey();

    static std::uint32_t ms_lastTexKeyOffset;

private:
    std::uint32_t m_texKeyBase;
    std::uint32_t m_keyCounter = 0;
};

class CorvaneSystemSpriteResourceLoader : public ResourceLoader {
public:
    CorvaneSystemSpriteResourceLoader(CorvaneSystemResourceFactory* factory, std::uint32_t width, std::uint32_t height,
                                      bool fourBytePixels, std::vector<std::uint8_t> pixels);
    ~CorvaneSystemSpriteResourceLoader() override;
    ResourceData* loadData() const override;

    std::uint32_t getTextureKey() const { return m_textureKey; }

private:
    [[maybe_unused]] CorvaneSystemResourceFactory* m_factory;
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_width;
    std::uint32_t m_height;
    bool m_fourBytePixels;
    std::uint32_t m_textureKey;
};

} // namespace dslib
