#pragma once
// Placeholder until the texture manager lands; replaced by the real one.

#include <cstdint>
#include <map>

namespace dslib {

class TextureVramManager {
public:
    ~TextureVramManager();
    std::uint32_t addGLES(std::uint32_t key, const void* data, std::uint32_t size, const char* name,
                          std::uint32_t glType, std::uint32_t width, std::uint32_t height, std::uint32_t flag = 0);
    std::uint32_t textureLoadedGLES(std::uint32_t key);
    void removeGLES(std::uint32_t key, bool deleteTexture);

private:
    struct Slot {
        std::uint32_t name;
        const void* data;
    };
    std::map<std::uint32_t, Slot> m_slots;
};

} // namespace dslib
