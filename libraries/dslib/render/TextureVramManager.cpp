#include "dslib/render/TextureVramManager.h"

#include "dslib/render/GLStateCache.h"

#include <GLES/gl.h>

namespace dslib {

TextureVramManager::~TextureVramManager()
{
    for (auto& s : m_slots)
        glDeleteTextures(1, &s.second.name);
}

std::uint32_t TextureVramManager::addGLES(std::uint32_t key, const void* data, std::uint32_t, const char*,
                                          std::uint32_t glType, std::uint32_t width, std::uint32_t height, std::uint32_t)
{
    if (key == 0)
        return 0;
    auto found = m_slots.find(key);
    if (found != m_slots.end() && found->second.data == data)
        return found->second.name;
    GLuint name = 0;
    if (found == m_slots.end()) {
        glGenTextures(1, &name);
        statecache_glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        name = found->second.name;
        statecache_glBindTexture(GL_TEXTURE_2D, name);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, glType, data);
    m_slots[key] = Slot{name, data};
    return name;
}

std::uint32_t TextureVramManager::textureLoadedGLES(std::uint32_t key)
{
    auto found = m_slots.find(key);
    return found == m_slots.end() ? 0 : found->second.name;
}

void TextureVramManager::removeGLES(std::uint32_t key, bool deleteTexture)
{
    auto found = m_slots.find(key);
    if (found == m_slots.end())
        return;
    if (deleteTexture)
        glDeleteTextures(1, &found->second.name);
    m_slots.erase(found);
}

} // namespace dslib
