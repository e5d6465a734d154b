#include "dslib/render/TextureVramManager.h"

#include "dslib/render/GLStateCache.h"
#include "port/Print.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstring>

namespace dslib {

namespace {

const std::uint32_t sTEXBPP[8] = {0, 16, 16, 32, 2, 2, 4, 4};
const std::uint32_t sTEXCONVFORMAT[8] = {0, GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_BYTE,
                                         0, 0, 0, 0};

}  // namespace

TextureVramManager::TextureVramManager() { setInitialized(true); }

TextureVramManager::~TextureVramManager() { purgeTexturesFromVRAM(); }

std::uint32_t TextureVramManager::convertToNativeTextureFormat(std::uint32_t code) {
    return code < 8 ? sTEXCONVFORMAT[code] : 0;
}

std::uint32_t TextureVramManager::bitsPerPixel(std::uint32_t code) { return code < 8 ? sTEXBPP[code] : 0; }

std::uint32_t TextureVramManager::calcTexSize(std::uint32_t code, std::uint32_t width, std::uint32_t height) {
    return width * height * bitsPerPixel(code) / 8;
}

void TextureVramManager::init(std::uint32_t) {}

bool TextureVramManager::upload(VramSlot& slot, const void* data, bool isNew) {
    statecache_glBindTexture(GL_TEXTURE_2D, slot.handle);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(slot.width), static_cast<GLsizei>(slot.height), 0,
                 GL_RGBA, slot.format, data);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        OSi_Printf("TextureVramManager: glTexImage2D (%s) failed, gl error 0x%04X (%u), w=%u h=%u fmt=%u "
                   "pData=0x%08X key=0x%08X name=%s\n",
                   isNew ? "new upload" : "data changed", error, error, slot.width, slot.height, slot.format,
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)), slot.handle,
                   slot.name ? slot.name : "");
        print();
        return false;
    }
    return true;
}

std::uint32_t TextureVramManager::addGLES(std::uint32_t key, const void* data, std::uint32_t size, const char* name,
                                          std::uint32_t glType, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t) {
    if (key == 0)
        return 0;
    int index = -1;
    if (findBlock(key, index)) {
        VramSlot& s = m_slots[index];
        s.age = 0;
        if (s.data == data && !s.changed)
            return s.handle;
        s.data = data;
        s.changed = false;
        s.format = glType;
        s.width = width;
        s.height = height;
        upload(s, data, false);
        s.size = (size << 1) | (s.size & 1);
        return s.handle;
    }
    if (index < 0) {
        OSi_Printf("TextureVramManager: texture table full, key=0x%08X refused\n", key);
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    statecache_forgetTexture(texture);
    statecache_glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    VramSlot& s = m_slots[index];
    std::memset(&s, 0, sizeof s);
    s.key = key;
    s.data = data;
    s.handle = texture;
    s.size = size << 1;
    s.format = glType;
    s.width = width;
    s.height = height;
    if (name) {
        s.name = new char[std::strlen(name) + 1];
        std::strcpy(s.name, name);
    }
    ++m_usedSlots;
    occupy(static_cast<unsigned>(index));
    upload(s, data, true);
    return texture;
}

std::uint32_t TextureVramManager::textureLoadedGLES(std::uint32_t key) {
    if (key == 0)
        return 0;
    int index = -1;
    if (!findBlock(key, index))
        return 0;
    m_slots[index].age = 0;
    return m_slots[index].handle;
}

void TextureVramManager::markChanged(std::uint32_t key) {
    int index = -1;
    if (key != 0 && findBlock(key, index))
        m_slots[index].changed = true;
}

void TextureVramManager::removeGLES(std::uint32_t key, bool deleteTexture) {
    if (key == 0)
        return;
    int index = -1;
    if (!findBlock(key, index))
        return;
    VramSlot& s = m_slots[index];
    if (deleteTexture && s.handle != 0) {
        GLuint texture = s.handle;
        glDeleteTextures(1, &texture);
        statecache_forgetTexture(texture);
    }
    s.handle = 0;
    clearSlotAndRepair(index);
    --m_usedSlots;
}

void TextureVramManager::preFrame() {
    // From the end of the occupied list: a removal moves the list's last
    // entry, already looked at, into the place it frees.
    for (unsigned k = m_occupiedCount; k-- > 0;) {
        const VramSlot& s = m_slots[m_occupied[k]];
        if (s.age > static_cast<std::uint32_t>(m_ageLimit))
            removeGLES(s.key, true);
    }
    VramManager::preFrame();
}

void TextureVramManager::purgeTexturesFromVRAM() {
    for (VramSlot& s : m_slots) {
        if (s.key == 0)
            continue;
        if (s.handle != 0) {
            GLuint texture = s.handle;
            glDeleteTextures(1, &texture);
            statecache_forgetTexture(texture);
        }
        freeName(s);
        std::memset(&s, 0, sizeof s);
        --m_usedSlots;
    }
    clearOccupied();
}

void TextureVramManager::deinit() { purgeTexturesFromVRAM(); }

void TexturePlttVramManager::init(std::uint32_t) {}

void TexturePlttVramManager::deinit() {
    if (isInitialized())
        VramManager::deinit();
}

}  // namespace dslib
